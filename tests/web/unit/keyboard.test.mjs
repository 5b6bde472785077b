// Key events as the program receives them: the PC's tokens (made in C++ from these records), the
// Escape-digit aliases with their one-second window, pastes, and the shift state.
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

// The page's scripts as built: keyboard.js takes the program's rules from a module made at build
// time beside it.
const site = resolve(process.env.VEKA_SITE ?? join(fileURLToPath(new URL('.', import.meta.url)), '../../../build-web/site'));
const {
  Keyboard, describeKeyDown, kAliasWindowMs, pasteDroppedNotice, pasteRecords,
} = await import(pathToFileURL(join(site, 'keyboard.js')).href);
const { kKeptKeys } = await import(pathToFileURL(join(site, 'veka_rules.js')).href);

const kCharacter = 1;
const kFunctionKey = 2;
const kCursorKey = 3;

function event(key, { code = '', shift = false, ctrl = false, alt = false, meta = false, altGraph = false,
                      repeat = false, composing = false, locks = [] } = {}) {
  return {
    key, code, shiftKey: shift, ctrlKey: ctrl, altKey: alt, metaKey: meta, repeat, isComposing: composing,
    getModifierState: (name) => (name === 'AltGraph' ? altGraph : locks.includes(name)),
  };
}

test('each key event gives the record of its PC key, or none', () => {
  const cases = [
    [event('F1'), [kFunctionKey, 1, 0, 0]],
    [event('F10'), [kFunctionKey, 10, 0, 0]],
    [event('F12', { shift: true }), [kFunctionKey, 12, 1, 0]],
    [event('F3', { ctrl: true, alt: true }), [kFunctionKey, 3, 6, 0]],
    [event('ArrowUp'), [kCursorKey, 72, 0, 0]],
    [event('ArrowLeft', { ctrl: true }), [kCursorKey, 75, 2, 0]],
    [event('PageDown'), [kCursorKey, 81, 0, 0]],
    [event('Insert'), [kCursorKey, 82, 0, 0]],
    [event('Enter'), [kCharacter, 13, 0, 0]],
    [event('Backspace'), [kCharacter, 8, 0, 0]],
    [event('Tab'), [kCharacter, 9, 0, 0]],
    [event('Tab', { shift: true }), [kCursorKey, 15, 0, 0]],
    [event(' '), [kCharacter, 32, 0, 0]],
    [event('a'), [kCharacter, 97, 0, 0]],
    [event('Q', { shift: true }), [kCharacter, 81, 0, 0]],
    [event('é'), [kCharacter, 0xe9, 0, 0]],
    // Option on a Mac types letters beyond ASCII; AltGr types them elsewhere.
    [event('å', { alt: true }), [kCharacter, 0xe5, 0, 0]],
    [event('€', { ctrl: true, alt: true, altGraph: true }), [kCharacter, 0x20ac, 0, 0]],
    // Alt with a digit is F1..F10 at once, as in the terminal edition.
    [event('1', { code: 'Digit1', alt: true }), [kFunctionKey, 1, 0, 0]],
    [event('&', { code: 'Digit1', alt: true }), [kFunctionKey, 1, 0, 0]],
    [event('0', { code: 'Digit0', alt: true }), [kFunctionKey, 10, 0, 0]],
    // The browser's own shortcuts, Alt with a letter, dead keys and compositions are not keys.
    [event('c', { ctrl: true }), null],
    [event('f', { meta: true }), null],
    [event('x', { alt: true }), null],
    [event('Dead'), null],
    [event('a', { composing: true }), null],
    [event('Unidentified'), null],
  ];
  for (const [e, record] of cases) {
    const meaning = describeKeyDown(e);
    assert.deepEqual(meaning === null ? null : meaning.record, record, `${e.key} ${JSON.stringify(e)}`);
  }
  assert.deepEqual(describeKeyDown(event('Escape')), { escape: true });
});

// A keyboard on a clock the test moves by hand.
function manualKeyboard() {
  let now = 0;
  const timers = new Map();
  let nextTimer = 1;
  const notices = [];
  const keyboard = new Keyboard({
    onDropped: (notice) => notices.push(notice),
    clock: () => now,
    timers: {
      setTimeout: (f, ms) => { timers.set(nextTimer, { at: now + ms, f }); return nextTimer++; },
      clearTimeout: (id) => timers.delete(id),
    },
  });
  const advance = (ms) => {
    const until = now + ms;
    for (;;) {
      const due = [...timers].filter(([, t]) => t.at <= until).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      timers.delete(due[0]);
      now = due[1].at;
      due[1].f();
    }
    now = until;
  };
  const taken = () => {
    const view = new Int32Array(4 * 64);
    const count = keyboard.take(view);
    return Array.from({ length: count }, (_, i) => Array.from(view.subarray(4 * i, 4 * i + 4)));
  };
  return { keyboard, advance, taken, notices };
}

const escape = [kCharacter, 27, 0, 0];
const digit = (d) => [kCharacter, 48 + d, 0, 0];

test('Escape and a digit within a second is a function key; otherwise both are themselves', () => {
  const cases = [
    // [keys with the wait before each, records expected after all of them and a final wait]
    [[[0, '1']], [[kFunctionKey, 1, 0, 0]]],
    [[[kAliasWindowMs, '0']], [[kFunctionKey, 10, 0, 0]]],
    [[[kAliasWindowMs + 2, '5']], [escape, digit(5)]],
    [[[10, 'a']], [escape, [kCharacter, 97, 0, 0]]],
    [[[10, 'F2']], [escape, [kFunctionKey, 2, 0, 0]]],
    [[[10, 'Escape'], [10, '3']], [escape, [kFunctionKey, 3, 0, 0]]],
    [[], [escape]],
  ];
  for (const [keys, expected] of cases) {
    const { keyboard, advance, taken } = manualKeyboard();
    keyboard.keyDown(event('Escape'));
    for (const [wait, key] of keys) {
      advance(wait);
      keyboard.keyDown(event(key));
    }
    advance(kAliasWindowMs + 5);
    assert.deepEqual(taken(), expected, JSON.stringify(keys));
  }
});

test('a lone Escape is held back for the alias window, then given', () => {
  const { keyboard, advance, taken } = manualKeyboard();
  keyboard.keyDown(event('Escape'));
  advance(kAliasWindowMs - 1);
  assert.deepEqual(taken(), []);
  advance(5);
  assert.deepEqual(taken(), [escape]);
});

test('a paste arrives whole and marked, its line ends as Enter, after a held Escape', () => {
  assert.deepEqual([...pasteRecords('a\r\nb\rc\n\td\u0001é')], [
    [kCharacter, 97, 0, 1], [kCharacter, 13, 0, 1], [kCharacter, 98, 0, 1], [kCharacter, 13, 0, 1],
    [kCharacter, 99, 0, 1], [kCharacter, 13, 0, 1], [kCharacter, 9, 0, 1], [kCharacter, 100, 0, 1],
    [kCharacter, 0xe9, 0, 1],
  ]);
  const { keyboard, taken } = manualKeyboard();
  keyboard.keyDown(event('Escape'));
  keyboard.paste('12');
  assert.deepEqual(taken(), [escape, [kCharacter, 49, 0, 1], [kCharacter, 50, 0, 1]]);
});

// Everything waiting, taken as the web machine takes it, 64 records at a time.
function takeAll(keyboard) {
  const view = new Int32Array(4 * 64);
  const codes = [];
  for (let count = keyboard.take(view); count > 0; count = keyboard.take(view)) {
    for (let i = 0; i < count; ++i) codes.push(view[4 * i + 1]);
  }
  return codes;
}

test('a paste keeps what the keyboard buffer keeps, in order, and says that it dropped the rest', () => {
  const letters = (n, from = 0) => Array.from({ length: n }, (_, i) => String.fromCharCode(65 + ((from + i) % 26))).join('');
  const cases = [
    // [what waits before, paste length, keys kept from the paste, notice]
    [0, kKeptKeys, kKeptKeys, []],
    [0, kKeptKeys + 1, kKeptKeys, [pasteDroppedNotice(kKeptKeys)]],
    [10, kKeptKeys, kKeptKeys - 10, [pasteDroppedNotice(kKeptKeys - 10)]],
    [kKeptKeys, 5, 0, [pasteDroppedNotice(0)]],
  ];
  for (const [before, length, kept, notices] of cases) {
    const { keyboard, notices: said } = manualKeyboard();
    keyboard.paste(letters(before, 7));
    const text = letters(length);
    keyboard.paste(text);
    // A key typed after the paste still finds room: F1 must reach the buffer to end it.
    keyboard.keyDown(event('F1'));
    const codes = takeAll(keyboard);
    const expected = [...letters(before, 7), ...text.slice(0, kept)].map((c) => c.codePointAt(0));
    assert.deepEqual(codes.slice(0, -1), expected, `${before} waiting, a paste of ${length}`);
    assert.equal(codes.at(-1), 1, 'F1 last');
    assert.deepEqual(said, notices);
  }
});

test('a paste of 10 MB costs the page time for what it keeps only', () => {
  const { keyboard } = manualKeyboard();
  const text = 'PARIS '.repeat((10 << 20) / 6);
  const began = performance.now();
  keyboard.paste(text);
  const kept = takeAll(keyboard).length;
  const ms = performance.now() - began;
  console.log(`# figure: a 10 MB paste, kept and taken (ms): ${ms.toFixed(1)}`);
  assert.equal(kept, kKeptKeys);
  // Quadratic handling of every pasted character took minutes; what is kept takes milliseconds.
  assert.ok(ms < 1000, `${ms} ms`);
});

test('the shift state follows presses and releases of each modifier, and the locks', () => {
  const { keyboard } = manualKeyboard();
  const steps = [
    ['down', 'Alt', 'AltLeft', [], 0x08],
    ['down', 'Shift', 'ShiftRight', [], 0x09],
    ['down', 'Shift', 'ShiftLeft', [], 0x0b],
    ['up', 'Shift', 'ShiftRight', [], 0x0a],
    ['down', 'Control', 'ControlRight', ['CapsLock'], 0x4e],
    ['up', 'Alt', 'AltLeft', ['CapsLock', 'NumLock'], 0x66],
    ['down', 'a', 'KeyA', ['ScrollLock'], 0x16],
  ];
  for (const [kind, key, code, locks, bits] of steps) {
    const e = event(key, { code, locks });
    if (kind === 'down') keyboard.keyDown(e); else keyboard.keyUp(e);
    assert.equal(keyboard.shiftBits(), bits, `${kind} ${code}`);
  }
  keyboard.releaseAll();
  assert.equal(keyboard.shiftBits(), 0x10);
});

test('Alt, F1..F10 and Backspace are kept from the browser; its shortcuts, F11 and F12 are not', () => {
  const { keyboard } = manualKeyboard();
  assert.equal(keyboard.keyDown(event('Alt', { code: 'AltLeft' })), true);
  assert.equal(keyboard.keyUp(event('Alt', { code: 'AltLeft' })), true);
  assert.equal(keyboard.keyDown(event('Shift', { code: 'ShiftLeft' })), false);
  assert.equal(keyboard.keyDown(event('c', { ctrl: true })), false);
  assert.equal(keyboard.keyDown(event('F5')), true);
  assert.equal(keyboard.keyDown(event('Backspace')), true);
  assert.equal(keyboard.keyDown(event('F11')), false);
});

test('a wait for keys settles at the next key, at its time, or at once when one waits', async () => {
  const { keyboard, advance } = manualKeyboard();
  let settled = false;
  const byKey = keyboard.waitForKey(-1).then(() => { settled = true; });
  advance(60000);
  await Promise.resolve();
  assert.equal(settled, false);
  keyboard.keyDown(event('x'));
  await byKey;

  let timedOut = false;
  keyboard.take(new Int32Array(4));
  const byTime = keyboard.waitForKey(250).then(() => { timedOut = true; });
  advance(249);
  await Promise.resolve();
  assert.equal(timedOut, false);
  advance(1);
  await byTime;

  keyboard.keyDown(event('y'));
  await keyboard.waitForKey(-1);
});

test('a wait for the shift state settles when a modifier goes down or up, a lock changes, or a key comes', async () => {
  const { keyboard, advance } = manualKeyboard();
  const settles = async (from, act) => {
    let settled = false;
    const wait = keyboard.waitForShiftChange(from, 1000).then(() => { settled = true; });
    await Promise.resolve();
    assert.equal(settled, false, 'not before');
    act();
    await Promise.resolve();
    await Promise.resolve();
    const now = settled;
    advance(1000);
    await wait;
    return now;
  };
  assert.equal(await settles(0, () => keyboard.keyDown(event('Alt', { code: 'AltLeft' }))), true, 'Alt down');
  assert.equal(await settles(0x08, () => keyboard.keyUp(event('Alt', { code: 'AltLeft' }))), true, 'Alt up');
  assert.equal(await settles(0, () => keyboard.keyDown(event('CapsLock', { code: 'CapsLock', locks: ['CapsLock'] }))),
               true, 'Caps Lock');
  assert.equal(await settles(0x40, () => keyboard.keyDown(event('x', { locks: ['CapsLock'] }))), true, 'a key');
  keyboard.take(new Int32Array(4 * 8));
  keyboard.keyDown(event('Shift', { code: 'ShiftLeft', locks: ['CapsLock'] }));
  assert.equal(await settles(0x42, () => keyboard.releaseAll()), true, 'the window losing the keyboard');
  assert.equal(await settles(0x40, () => keyboard.keyDown(event('Dead', { locks: ['CapsLock'] }))), false,
               'a key that is no key and changes no bit');
  // A state other than `from` already: at once.
  await keyboard.waitForShiftChange(0, -1);
});
