// The render moments behind the clock of an output whose timestamps only trail the rendering.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { kSiteFolder } from '../lib/harness.mjs';

const { RenderMoments } = await import(pathToFileURL(join(kSiteFolder, 'veka_render_moments.js')).href);

test('the earliest look gives when context time 0 was rendered, a second or two back at most', () => {
  // [page ms, context seconds rendered by then], then the zero expected after it.
  const cases = [
    [[100, 0.05], 50],
    [[103, 0.05], 50], // a later look at the same count is later news
    [[110, 0.0625], 47.5],
    [[900, 0.85], 47.5],
    [[1150, 1.1], 47.5], // a new window: the one before still counts
    [[2160, 2.1], 50], // the window before that has gone
    [[5000, 4.9], 100], // after a long silence nothing old is kept
  ];
  const moments = new RenderMoments();
  assert.equal(moments.zeroMs(), null);
  for (const [[ms, seconds], zero] of cases) {
    moments.note(ms, seconds);
    assert.ok(Math.abs(moments.zeroMs() - zero) < 1e-9, `after ${ms}: ${moments.zeroMs()} for ${zero}`);
  }
  moments.reset();
  assert.equal(moments.zeroMs(), null);
});
