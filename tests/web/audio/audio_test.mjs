// The browser edition's sound in headless Chromium: tones played through VekaAudio as the web
// machine plays them, captured to the sample, checked against the tick grid and against the
// terminal edition's synthesis rendering the same requests natively.
//
// Needs VEKA_WEB_AUDIO_OUT (the folder with veka_audio.js, veka_tone_worklet.js, veka_synth.wasm)
// and VEKA_REFERENCE_RENDER (the native reference_render program); run.sh sets both.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { serve } from './static_server.mjs';
import { SILENCE, UNITS_PER_TICK, keyedSpans, leastPeak, measureEdges, timeline } from './tone_grid.mjs';

const audioFolder = process.env.VEKA_WEB_AUDIO_OUT;
const referenceRender = process.env.VEKA_REFERENCE_RENDER;
if (!audioFolder || !referenceRender) throw new Error('set VEKA_WEB_AUDIO_OUT and VEKA_REFERENCE_RENDER (see run.sh)');
// As built: the silent timing takes its tick from a module made at build time.
const { scaleUnits } = await import(pathToFileURL(join(audioFolder, 'veka_silent_tones.js')).href);

const RATE = 48000;
const RAMP_FRAMES = Math.round(0.005 * RATE);
const PITCH = 1000;

const tone = (frequency, ticks) => ({ frequency, units: Math.round(ticks * UNITS_PER_TICK) });
const dit = [tone(PITCH, 1), tone(SILENCE, 1)];
const dah = [tone(PITCH, 3), tone(SILENCE, 1)];
const endOfSymbol = [tone(SILENCE, 3), tone(SILENCE, 1)];
const letter = (code) => [...[...code].flatMap((element) => (element === '.' ? dit : dah)), ...endOfSymbol];
const PARIS = ['.--.', '.-', '.-.', '..', '...'].flatMap(letter);

// PARIS at the default lengths, then what the other screens ask of the sound: the straight key's
// 1-tick pieces of one pitch (no dip at their joins), the hum and a chirp (harmonics, pitch
// changes inside one keyed span), a tone above hearing (silence), a cut in the middle of a tone,
// tones that start from nothing sounding (for the time from request to sound), and one after the
// context was suspended for being quiet.
const SEQUENCE = [
  ...PARIS,
  tone(PITCH, 1), tone(PITCH, 1), tone(PITCH, 1), tone(SILENCE, 2),
  tone(37, 4), tone(60, 2), tone(80, 1), tone(SILENCE, 2),
  tone(20000, 1), tone(SILENCE, 1),
  tone(700, 20), { cutAfterMs: 120 },
  ...Array.from({ length: 4 }, () => [{ sleepMs: 60 }, { ...tone(PITCH, 1), after: 'pause' }]).flat(),
  { noteState: true }, { sleepMs: 1400 }, { noteState: true },
  { ...tone(PITCH, 1), after: 'suspension' }, { noteState: true },
];

function floatsOfBase64(text) {
  const bytes = Buffer.from(text, 'base64');
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}

function nativeRendering(commands, endFrame) {
  const lines = [`rate ${RATE}`];
  for (const c of commands) {
    const timeline = c.timelineFrame ?? -1;
    lines.push(c.type === 'cut' ? `cut ${c.frame} ${timeline}` : `tone ${c.frame} ${c.id} ${c.frequency} ${c.units} ${timeline}`);
  }
  lines.push(`end ${endFrame}`);
  const bytes = execFileSync(referenceRender, { input: `${lines.join('\n')}\n`, maxBuffer: 1 << 28 });
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const most = (values) => Math.max(...values.map(Math.abs));
const report = (name, value) => console.log(`# figure: ${name}: ${value}`);

const NO_SOUND_NOTICE = (why) => `There is no sound: ${why}. VEKA runs silently, with the same timing.`;
const LOST_NOTICE = 'The sound stopped working, so VEKA went on without sound (with the same timing).';
const exactMs = (units) => (units / UNITS_PER_TICK) * (10 / 182) * 1000;

let server;
let soundBrowser;
let baseUrl;
let soundRun; // the first test's capture, which the silent test compares with
let silentRun;

async function launch(extraArgs) {
  return chromium.launch({
    executablePath: process.env.VEKA_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    // The drivers mute the sound by default, which would make it silence.
    ignoreDefaultArgs: ['--mute-audio'],
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', ...extraArgs],
  });
}

// `gesture` false: the page opens the sound by itself, as a browser would see a page that
// did not wait for a click.
async function openPage(browser, { query = '', gesture = true } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  const search = new URLSearchParams(query);
  if (!gesture) search.set('nogesture', '');
  // Without a gesture, nothing of the driver's reaches the page until the sound has tried to
  // start: the driver's calls count as gestures, and a slow load would let one come first.
  const openedByItself = gesture ? null : page.waitForEvent('console', (m) => m.text() === 'veka-audio-opened');
  await page.goto(`${baseUrl}/index.html?${search}`);
  await openedByItself;
  await page.waitForFunction(() => window.audioTest !== undefined);
  if (gesture) await page.click('#start');
  const opened = await page.evaluate(() => window.audioTest.opened());
  return { page, opened, problems };
}

before(async () => {
  server = await serve({
    '/audio/': audioFolder, '/audio-without-wasm/': audioFolder, '/audio-stalled-worklet/': audioFolder,
    '/probe/': fileURLToPath(new URL('../probe/', import.meta.url)),
  },
  new URL('page/', import.meta.url),
  (path) => path.startsWith('/audio-without-wasm/') && path.endsWith('.wasm'),
  (path) => path === '/audio-stalled-worklet/veka_tone_worklet.js');
  baseUrl = `http://127.0.0.1:${server.address().port}`;
  soundBrowser = await launch(['--autoplay-policy=no-user-gesture-required']);
  silentRun = playWithoutGesture();
  silentRun.catch(() => {}); // the test that awaits it reports a failure
});

after(async () => {
  await soundBrowser?.close();
  server?.closeAllConnections(); // the stalled ones too
  server?.close();
});

test('tones in the browser', async (t) => {
  const { page, opened, problems } = await openPage(soundBrowser);
  assert.deepEqual(opened, { hasSound: true, notice: '', sampleRate: RATE });
  const run = await page.evaluate((steps) => window.audioTest.play(steps), SEQUENCE);
  soundRun = run;
  const samples = floatsOfBase64(run.samples);
  const tones = timeline(run.commands, RATE);
  const spans = keyedSpans(tones, RATE);
  assert.equal(run.hasSound, true);
  assert.deepEqual(problems, []);

  await t.test('every tone starts on its frame of the tick grid', () => {
    const requested = SEQUENCE.filter((step) => step.units !== undefined).length;
    assert.equal(tones.length, requested, 'every request became a tone');
    const reported = new Map(run.starts.map((start) => [start.id, start.frame]));
    for (const expected of tones) {
      assert.equal(reported.get(expected.id), expected.start, `tone ${expected.id} starts on its frame`);
      assert.ok(Math.abs(expected.start - expected.exactStart) <= 0.5, `tone ${expected.id} is the grid rounded`);
    }
    // Everything up to the cut is one run of back-to-back tones: each request arrived while the
    // tone before it still sounded, so none waited for a late request.
    const cutTone = tones.findIndex((x) => x.frequency === 700);
    for (let i = 1; i <= cutTone; ++i) assert.equal(tones[i].start, tones[i - 1].end, `tone ${tones[i].id} follows at once`);
    // The page's silent timing computes boundaries with the same arithmetic as the synthesis.
    let units = 0;
    for (let i = 0; i <= cutTone; ++i) {
      assert.equal(Number(scaleUnits(units, RATE)), tones[i].start - tones[0].start);
      units += tones[i].units;
    }
  });

  await t.test('the samples rise and fall on the grid, silence between', () => {
    const edges = measureEdges(samples, run.firstFrame, spans, RAMP_FRAMES);
    assert.equal(spans.length, 14 + 1 + 1 + 1 + 4 + 1, 'keyed spans: the elements of PARIS, the key, the hum, the cut tone, the last five');
    for (const edge of edges) {
      const where = `span at ${edge.span.start}`;
      assert.equal(edge.strayFrame, null, `${where}: silence before it`);
      assert.ok(edge.onsetError >= 0 && edge.onsetError <= 1, `${where}: rises on its frame (${edge.onsetError})`);
      assert.equal(edge.endError, 0, `${where}: falls on its frame`);
      assert.ok(Math.abs(edge.onsetErrorToTicks) <= 1 && Math.abs(edge.endErrorToTicks) <= 1, `${where}: within a sample of the ticks`);
    }
    // A rise whose first sample is the sine at phase 0 (the program's very first tone) shows one
    // sample late in the samples, though its level rose on time.
    const [atZero, others] = [edges.filter((e) => e.onsetError === 1), edges.filter((e) => e.onsetError === 0)];
    report('edge error against the tick grid, rises (samples, most)', `${most(others.map((e) => e.onsetErrorToTicks)).toFixed(3)}` +
      `, and ${atZero.length} rise(s) starting on a zero sample: ${most(atZero.map((e) => e.onsetErrorToTicks)).toFixed(3)}`);
    report('edge error against the tick grid, falls (samples, most)', most(edges.filter((e) => !e.span.cut).map((e) => e.endErrorToTicks)).toFixed(3));
    report('edges checked', 2 * edges.length);
  });

  await t.test('tones of one pitch join without a dip', () => {
    const key = spans.find((span) => span.tones.length === 3 && span.tones.every((x) => x.frequency === PITCH));
    assert.ok(key, 'the three key pieces sound as one span');
    for (const join of [key.tones[1].start, key.tones[2].start]) {
      const peak = leastPeak(samples, run.firstFrame, join - 96, join + 96, PITCH, RATE);
      assert.ok(peak > 0.299, `full level across the join at ${join} (${peak})`);
    }
  });

  await t.test('the samples are the terminal synthesis rendering the same requests', () => {
    const end = run.firstFrame + samples.length;
    const native = nativeRendering(run.commands, end).subarray(run.firstFrame, end);
    assert.equal(native.length, samples.length);
    let worst = 0;
    let same = 0;
    for (let i = 0; i < samples.length; ++i) {
      const difference = Math.abs(samples[i] - native[i]);
      if (difference === 0) ++same;
      worst = Math.max(worst, difference);
    }
    report('largest difference from the native synthesis', worst);
    report('samples equal to the native ones', `${same} of ${samples.length}`);
    assert.ok(worst <= 1e-6, `within float rounding (${worst})`);
  });

  await t.test('figures: request to sound, and the worklet\'s time per quantum', async () => {
    const startOf = new Map(run.starts.map((start) => [start.id, start]));
    const commandOf = new Map(run.commands.filter((c) => c.type === 'tone').map((c) => [c.id, c]));
    // The first tone and those after a pause in the script find nothing sounding.
    const requestsAfter = (what) =>
      SEQUENCE.filter((step) => step.units !== undefined)
        .map((step, i) => (what.includes(i === 0 ? 'start' : step.after) ? run.requests[i] : null))
        .filter((request) => request !== null);
    const fromIdle = requestsAfter(['start', 'pause']);
    const [afterSuspension] = requestsAfter(['suspension']);
    assert.equal(fromIdle.length, 5);
    const framesToStart = fromIdle.map((r) => startOf.get(r.id).frame - commandOf.get(r.id).frame);
    const resolveMs = fromIdle.map((r) => r.startedMs - r.calledMs);
    const heardMs = fromIdle.map((r) => {
      const stamp = r.outputTimestamp;
      return stamp.performanceTime + (startOf.get(r.id).contextFrame / RATE - stamp.contextTime) * 1000 - r.calledMs;
    });
    report('frames from a request reaching the worklet to its first frame, nothing sounding (most)', most(framesToStart));
    report('tone() to its promise, nothing sounding (ms, median / most)', `${median(resolveMs).toFixed(2)} / ${most(resolveMs).toFixed(2)}`);
    report('tone() to its first sample at the output (ms, median / most)', `${median(heardMs).toFixed(2)} / ${most(heardMs).toFixed(2)}`);
    report('context base / output latency (ms)', `${(run.baseLatency * 1000).toFixed(2)} / ${(run.outputLatency * 1000).toFixed(2)}`);
    assert.deepEqual(framesToStart, [0, 0, 0, 0, 0], 'a request finding nothing sounding starts on the next frame');
    assert.ok(median(resolveMs) < 50, 'a tone from nothing sounding starts at once');

    // A second of quiet suspends the context, and the next tone starts it again.
    assert.deepEqual(run.states, ['running', 'suspended', 'running']);
    const wokenMs = afterSuspension.startedMs - afterSuspension.calledMs;
    report('tone() to its promise, context suspended for quiet (ms)', wokenMs.toFixed(2));
    assert.ok(wokenMs < 100, 'a suspended context starts again at once');

    const quantumMs = (128 / RATE) * 1000;
    for (const frequency of [PITCH, 37]) {
      const measured = await page.evaluate(([f, q]) => window.audioTest.measureRendering(f, q), [frequency, 20000]);
      const perQuantumUs = (measured.ms * 1000) / measured.quanta;
      report(`worklet time per quantum at ${frequency} Hz (us, of ${(quantumMs * 1000).toFixed(0)})`, perQuantumUs.toFixed(2));
      assert.ok(perQuantumUs < quantumMs * 1000 * 0.25, 'a quarter of the quantum at most');
    }
  });
  await page.close();
});

// The browser's own autoplay policy keeps a page that did not wait for a gesture silent. This
// run goes on in a browser of its own while the sound is tested.
async function playWithoutGesture() {
  const browser = await launch([]);
  try {
    const { page, opened, problems } = await openPage(browser, { gesture: false });
    const run = opened.hasSound ? null : await page.evaluate((steps) => window.audioTest.play(steps, 0), PARIS);
    return { opened, run, problems };
  } finally {
    await browser.close();
  }
}

test('without sound: the same start times, silently, with the notice', async (t) => {
  await t.test('a page that did not wait for a gesture', async () => {
    const { opened, run, problems } = await silentRun;
    assert.deepEqual(opened, { hasSound: false, notice: NO_SOUND_NOTICE('the browser did not let the sound start'), sampleRate: RATE });
    assert.deepEqual(problems, []);
    assert.equal(run.samples, '', 'nothing rendered');
    assert.equal(run.notice, '', 'the notice is given once');
    // Each start against its exact place after the first, and against where the sound put it.
    const first = run.requests[0];
    const soundFirst = soundRun.starts[0].frame;
    let units = 0;
    const lateness = [];
    run.requests.forEach((request, i) => {
      const ideal = exactMs(units);
      lateness.push(request.startedMs - first.calledMs - ideal);
      const soundMs = ((soundRun.starts[i].frame - soundFirst) / RATE) * 1000;
      assert.ok(Math.abs(soundMs - ideal) <= (0.5 / RATE) * 1000 + 1e-9, `tone ${i + 1}: the sound has the same start`);
      units += request.units;
    });
    report('silent start after its exact time (ms, least / most)', `${Math.min(...lateness).toFixed(2)} / ${Math.max(...lateness).toFixed(2)}`);
    // performance.now() is coarsened to 0.1 ms in a page like this one.
    assert.ok(Math.min(...lateness) >= -0.2, 'no silent tone starts early');
    assert.ok(Math.max(...lateness) <= 20, "nor more than a timer's lateness late");
  });

  await t.test('a module that cannot be loaded', async () => {
    const { page, opened } = await openPage(soundBrowser, { query: 'audio=/audio-without-wasm/' });
    assert.deepEqual(opened, { hasSound: false, notice: NO_SOUND_NOTICE('the sound module could not be loaded (404)'), sampleRate: RATE });
    await page.close();
  });

  // A start that hangs must not keep the program from starting: it goes on silently.
  await t.test('a worklet module whose request is never answered', { timeout: 15000 }, async () => {
    const { page, opened } = await openPage(soundBrowser, { query: 'audio=/audio-stalled-worklet/' });
    assert.deepEqual(opened, { hasSound: false, notice: NO_SOUND_NOTICE('the browser did not load the sound module'), sampleRate: RATE });
    await page.close();
  });
});

test('sound that stops during the run: the silent timing takes over, with the notice', async () => {
  const { page, problems } = await openPage(soundBrowser);
  const steps = [tone(PITCH, 10), { stopAudio: true }, tone(PITCH, 1), tone(SILENCE, 1)];
  const run = await page.evaluate((s) => window.audioTest.play(s), steps);
  assert.deepEqual(problems, []);
  assert.equal(run.hasSound, false);
  assert.equal(run.notice, LOST_NOTICE);
  // The context closed while the first tone sounded: that tone keeps its length on the silent
  // timing, and the next ones follow it on their time.
  const [first, ...later] = run.requests;
  let units = first.units;
  for (const request of later) {
    const after = request.startedMs - first.startedMs - exactMs(units);
    assert.ok(after >= -0.2 && after <= 20, `tone ${request.id} started ${after} ms after its time`);
    units += request.units;
  }
  await page.close();
});

test('a resume held back for 2 s: the timing goes on silently meanwhile and the sound joins it', async () => {
  const { page, problems } = await openPage(soundBrowser);
  const dits = Array.from({ length: 40 }, () => [tone(PITCH, 1), tone(SILENCE, 1)]).flat();
  // A second of quiet suspends the context; the run of dits that starts it again lasts 4.4 s.
  const steps = [tone(PITCH, 1), { sleepMs: 1400 }, { noteState: true }, { holdResumeMs: 2000 }, ...dits,
                 { noteState: true }];
  const run = await page.evaluate((s) => window.audioTest.play(s), steps);
  assert.deepEqual(problems, []);
  assert.equal(run.hasSound, true, 'no sound was lost');
  assert.equal(run.notice, '');
  assert.deepEqual(run.states, ['suspended', 'running']);

  // Every dit and gap of the run starts on its time after the run's first, silent or heard; that
  // one when the wait for the resume ended.
  const requests = run.requests.slice(1);
  let units = 0;
  const lateness = requests.map((request, i) => {
    const late = request.startedMs - (i === 0 ? request.calledMs : requests[0].startedMs + exactMs(units));
    units += request.units;
    return late;
  });
  report('held resume: start after its exact time (ms, least / most)',
         `${Math.min(...lateness).toFixed(2)} / ${Math.max(...lateness).toFixed(2)}`);
  assert.ok(Math.min(...lateness) >= -1, 'none early');
  // The first waited for the resume as long as a quick one takes (150 ms at most), then started
  // on its time.
  assert.ok(lateness[0] <= 150 + 20, `the first ${lateness[0]} ms late`);
  assert.ok(Math.max(...lateness.slice(1)) <= 20, 'none late by more than a timer');

  // The dits after the resume are heard, back to back on the grid from where the sound joined.
  const samples = floatsOfBase64(run.samples);
  const spans = keyedSpans(timeline(run.commands, RATE), RATE);
  const edges = measureEdges(samples, run.firstFrame, spans, RAMP_FRAMES);
  const heardDits = edges.filter((e) => e.span.tones.length === 1 && e.span.tones[0].id > run.requests[0].id);
  report('held resume: dits heard of 40', heardDits.length);
  assert.ok(heardDits.length >= 40 - Math.ceil(2000 / exactMs(64)) - 2, `${heardDits.length} dits heard`);
  for (const edge of heardDits) {
    assert.equal(edge.strayFrame, null);
    assert.ok(Math.abs(edge.onsetErrorToTicks) <= 1 && Math.abs(edge.endErrorToTicks) <= 1, JSON.stringify({ ...edge, span: undefined }));
  }
  const firstHeard = heardDits[0].span.tones[0].id;
  const twoTicks = Number(scaleUnits(64, RATE));
  for (let i = 1; i < heardDits.length; ++i) {
    const apart = heardDits[i].span.start - heardDits[i - 1].span.start;
    assert.ok(Math.abs(apart - twoTicks) <= 1, `dit ${heardDits[i].span.tones[0].id} ${apart} frames after the one before (first heard: ${firstHeard})`);
  }
  await page.close();
});
