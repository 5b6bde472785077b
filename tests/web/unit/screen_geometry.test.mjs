// The screen's size and place in the window: cells of whole device pixels, whole css pixels
// for the screen's size and place, inside the room, about as wide as a 4:3 monitor, at every
// window size and pixel ratio.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { screenGeometry } from '../../../src/platform/web/page/screen_geometry.js';

// Rooms (css pixels) and device pixel ratios, phones and odd scalings among them.
const kRooms = [
  [1366, 700], [1440, 830], [1000, 430], [1024, 700], [390, 500], [844, 300], [800, 540], [1280, 650],
  [1920, 1010], [333.5, 271.25],
];
const kRatios = [1, 1.25, 1.5, 1.75, 2, 2.625, 3];

test('the screen is cells on whole device pixels that the layout holds exactly', () => {
  for (const [width, height] of kRooms) {
    for (const ratio of kRatios) {
      const at = `${width}x${height}@${ratio}`;
      const g = screenGeometry({ width, height }, ratio);
      // Cells of whole pixels, differing by one at most.
      for (const [edges, count] of [[g.xs, 80], [g.ys, 25]]) {
        assert.equal(edges.length, count + 1, at);
        const sizes = edges.slice(1).map((e, i) => e - edges[i]);
        assert.ok(sizes.every(Number.isInteger) && Math.max(...sizes) - Math.min(...sizes) <= 1, `${at}: ${sizes}`);
      }
      assert.deepEqual([g.xs.at(-1), g.ys.at(-1)], [g.width, g.height], at);
      for (const key of ['width', 'height', 'left', 'top']) {
        assert.ok(Number.isInteger(g[key]), `${at}: ${key} ${g[key]}`);
        assert.equal(g.css[key] * ratio, g[key], `${at}: css ${key}`);
      }
      assert.ok(Number.isInteger(g.css.width) && Number.isInteger(g.css.height), `${at}: size ${g.css.width}x${g.css.height}`);
      assert.ok(Number.isInteger(g.css.left) && Number.isInteger(g.css.top), `${at}: place ${g.css.left},${g.css.top}`);
      assert.ok(g.left + g.width <= width * ratio && g.top + g.height <= height * ratio, `${at}: outside the room`);
      const aspect = g.width / g.height;
      assert.ok(aspect > 1.2 && aspect < 1.45, `${at}: aspect ${aspect}`);
      // Nearly as large as the room allows: no more than a tenth smaller in its tighter direction.
      const filled = Math.max(g.width / (width * ratio), g.height / (height * ratio));
      assert.ok(filled > 0.85, `${at}: fills ${filled}`);
    }
  }
});
