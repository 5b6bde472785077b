// The page's keyboard: key events turned into the records the web machine reads (page_keys.h),
// the Escape-digit aliases for F1..F10, pastes, and the PC shift state from the presses and
// releases of the modifier keys.

export const kCharacter = 1;
export const kFunctionKey = 2;
export const kCursorKey = 3;
export const kShift = 1;
export const kCtrl = 2;
export const kAlt = 4;

// Escape and then a digit within this time is F1..F10 (Escape 1 is F1, Escape 0 is F10), for the
// keys a browser keeps for itself. A lone Escape is given once the time is up.
export const kAliasWindowMs = 1000;

const kEnter = 13;
const kBackspace = 8;
const kTab = 9;
const kEscape = 27;
const kShiftTabScan = 15;

// PC scan codes of the cursor and editing keys.
const kCursorScans = {
  ArrowUp: 72, ArrowLeft: 75, ArrowRight: 77, ArrowDown: 80, Home: 71, PageUp: 73, End: 79,
  PageDown: 81, Insert: 82, Delete: 83,
};

// The PC shift-state bits of the modifier keys, by the key's place on the keyboard.
const kModifierBits = {
  ShiftRight: 0x01, ShiftLeft: 0x02, ControlLeft: 0x04, ControlRight: 0x04, AltLeft: 0x08,
  AltRight: 0x08,
};
const kLockBits = [['ScrollLock', 0x10], ['NumLock', 0x20], ['CapsLock', 0x40]];

function modifiersOf(event) {
  return (event.shiftKey ? kShift : 0) | (event.ctrlKey ? kCtrl : 0) | (event.altKey ? kAlt : 0);
}

function digitOf(event) {
  const match = /^(?:Digit|Numpad)([0-9])$/.exec(event.code ?? '');
  if (match) return Number(match[1]);
  return /^[0-9]$/.test(event.key) ? Number(event.key) : null;
}

function functionKeyOfDigit(digit) {
  return digit === 0 ? 10 : digit;
}

// What one keydown means to the program, or null for a key it does not get (a modifier alone, a
// shortcut of the browser such as Ctrl+C, a dead key). `escape` marks the Escape key, which the
// alias layer holds back; `altDigit` a digit with Alt, which gives F1..F10 at once.
export function describeKeyDown(event) {
  if (event.isComposing) return null;
  const modifiers = modifiersOf(event);
  const key = event.key;
  const functionKey = /^F([1-9]|1[0-2])$/.exec(key);
  if (functionKey) return { record: [kFunctionKey, Number(functionKey[1]), modifiers, 0] };
  if (key in kCursorScans) return { record: [kCursorKey, kCursorScans[key], modifiers, 0] };
  switch (key) {
    case 'Enter': return { record: [kCharacter, kEnter, 0, 0] };
    case 'Backspace': return { record: [kCharacter, kBackspace, 0, 0] };
    case 'Tab':
      return { record: event.shiftKey ? [kCursorKey, kShiftTabScan, 0, 0] : [kCharacter, kTab, 0, 0] };
    case 'Escape': return { escape: true };
    default: break;
  }
  // AltGr, which some systems report as Ctrl with Alt, types characters.
  const altGraph = event.getModifierState?.('AltGraph') ?? false;
  if ((event.ctrlKey || event.metaKey) && !altGraph) return null;
  const digit = digitOf(event);
  if (event.altKey && !altGraph && digit !== null) {
    return { record: [kFunctionKey, functionKeyOfDigit(digit), 0, 0] };
  }
  if ([...key].length !== 1) return null;
  const codePoint = key.codePointAt(0);
  // Alt with a letter is no character on the PC; Option on a Mac types letters beyond ASCII.
  if (event.altKey && !altGraph && codePoint < 0x80) return null;
  return { record: [kCharacter, codePoint, 0, 0] };
}

// The records of a pasted text: one character each, line ends as Enter.
export function pasteRecords(text) {
  const records = [];
  const normalised = text.replace(/\r\n?/g, '\n');
  for (const character of normalised) {
    const code = character.codePointAt(0);
    if (character === '\n') records.push([kCharacter, kEnter, 0, 1]);
    else if (character === '\t') records.push([kCharacter, kTab, 0, 1]);
    else if (code >= 0x20 && code !== 0x7f) records.push([kCharacter, code, 0, 1]);
  }
  return records;
}

export class Keyboard {
  // `clock` gives milliseconds (performance.now); `timers` are setTimeout and clearTimeout.
  constructor({
    clock = () => performance.now(),
    timers = { setTimeout: (f, ms) => setTimeout(f, ms), clearTimeout: (t) => clearTimeout(t) },
  } = {}) {
    this.clock = clock;
    this.timers = timers;
    this.records = [];
    this.waiter = null;
    this.held = new Set();
    this.lockBits = 0;
    this.pendingEscape = null;
  }

  // Handles a keydown; true when the page should keep it from the browser.
  keyDown(event) {
    this.noteModifiers(event);
    if (event.code in kModifierBits) {
      this.held.add(event.code);
      // Alt alone would move the focus to the browser's menu.
      return event.key === 'Alt' || event.key === 'AltGraph';
    }
    const meaning = describeKeyDown(event);
    if (meaning === null) {
      this.deliverPendingEscape();
      return false;
    }
    if (meaning.escape) {
      if (!event.repeat) this.holdEscape();
      return true;
    }
    // The alias takes the digit as typed, as the terminal edition does, whatever the layout.
    const typedDigit = /^[0-9]$/.test(event.key) && !event.ctrlKey && !event.altKey && !event.metaKey;
    if (this.pendingEscape !== null && typedDigit) {
      const digit = Number(event.key);
      const within = this.clock() - this.pendingEscape.at <= kAliasWindowMs;
      this.cancelEscapeTimer();
      this.pendingEscape = null;
      if (within) {
        this.push([kFunctionKey, functionKeyOfDigit(digit), 0, 0]);
        return true;
      }
      this.push([kCharacter, kEscape, 0, 0]);
    }
    this.deliverPendingEscape();
    this.push(meaning.record);
    // The program has no use for F11 and F12; full screen and the developer tools stay.
    return !(meaning.record[0] === kFunctionKey && meaning.record[1] > 10);
  }

  // Handles a keyup; true when the page should keep it from the browser.
  keyUp(event) {
    this.noteModifiers(event);
    if (!(event.code in kModifierBits)) return false;
    this.held.delete(event.code);
    return event.key === 'Alt' || event.key === 'AltGraph';
  }

  paste(text) {
    this.deliverPendingEscape();
    for (const record of pasteRecords(text)) this.push(record);
  }

  // The window lost the keyboard: no release will come for what is held.
  releaseAll() {
    this.held.clear();
  }

  shiftBits() {
    let bits = this.lockBits;
    for (const code of this.held) bits |= kModifierBits[code];
    return bits;
  }

  // Moves up to view.length / 4 records into `view` (an Int32Array); gives how many.
  take(view) {
    const count = Math.min(this.records.length, Math.floor(view.length / 4));
    for (let i = 0; i < count; ++i) view.set(this.records[i], 4 * i);
    this.records.splice(0, count);
    return count;
  }

  // Settles at the next record (at once if one waits) or after `milliseconds` (negative: never).
  waitForKey(milliseconds) {
    if (this.records.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      // Whole milliseconds, rounded up: a browser drops the fraction, and a wait that ended a
      // moment early would only be asked for again.
      const timer =
        milliseconds >= 0 ? this.timers.setTimeout(() => this.wake(), Math.ceil(milliseconds)) : null;
      this.waiter = { resolve, timer };
    });
  }

  // Forgets everything waiting (between two runs of the program).
  reset() {
    this.records = [];
    this.cancelEscapeTimer();
    this.pendingEscape = null;
    this.wake();
  }

  push(record) {
    this.records.push(record);
    this.wake();
  }

  wake() {
    const waiter = this.waiter;
    if (waiter === null) return;
    this.waiter = null;
    if (waiter.timer !== null) this.timers.clearTimeout(waiter.timer);
    waiter.resolve();
  }

  holdEscape() {
    this.deliverPendingEscape();
    const timer = this.timers.setTimeout(() => this.deliverPendingEscape(), kAliasWindowMs + 1);
    this.pendingEscape = { at: this.clock(), timer };
  }

  deliverPendingEscape() {
    if (this.pendingEscape === null) return;
    this.cancelEscapeTimer();
    this.pendingEscape = null;
    this.push([kCharacter, kEscape, 0, 0]);
  }

  cancelEscapeTimer() {
    if (this.pendingEscape !== null) this.timers.clearTimeout(this.pendingEscape.timer);
  }

  noteModifiers(event) {
    if (typeof event.getModifierState !== 'function') return;
    this.lockBits = 0;
    for (const [name, bit] of kLockBits) if (event.getModifierState(name)) this.lockBits |= bit;
  }
}
