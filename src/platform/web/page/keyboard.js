// The page's keyboard: key events turned into the records the web machine reads (page_keys.h),
// the Escape-digit aliases for F1..F10, pastes, and the PC shift state from the presses and
// releases of the modifier keys. What waits for the program is held in one fixed block, so a
// paste of any size costs the page time in proportion to what it keeps, and no more memory.
import {
  kBackTabScanCode, kBackspace, kCursorScanCodes, kEnter, kEscape, kEscapeDigitWindowMs, kKeptKeys, kLockBits,
  kModifierBits, kRecordAlt, kRecordCharacter, kRecordCtrl, kRecordCursorKey, kRecordFunctionKey, kRecordShift,
  kTab, kTypedKeys,
} from './veka_rules.js';
import { steadyTimers } from './veka_clock.js';

export const kCharacter = kRecordCharacter;
export const kFunctionKey = kRecordFunctionKey;
export const kCursorKey = kRecordCursorKey;
export const kShift = kRecordShift;
export const kCtrl = kRecordCtrl;
export const kAlt = kRecordAlt;

// Escape and then a digit within this time is F1..F10, for the keys a browser keeps for itself.
export const kAliasWindowMs = kEscapeDigitWindowMs;

// The records waiting for the program: a paste fills at most what the keyboard buffer keeps of
// one, and typed keys have room beyond that, so a key typed after a huge paste (F1 above all)
// still reaches the buffer, which then drops what is left of the paste.
const kRecordInts = 4;
const kWaitingCapacity = kKeptKeys + kTypedKeys + 1;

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
  if (key in kCursorScanCodes) return { record: [kCursorKey, kCursorScanCodes[key], modifiers, 0] };
  switch (key) {
    case 'Enter': return { record: [kCharacter, kEnter, 0, 0] };
    case 'Backspace': return { record: [kCharacter, kBackspace, 0, 0] };
    case 'Tab':
      return { record: event.shiftKey ? [kCursorKey, kBackTabScanCode, 0, 0] : [kCharacter, kTab, 0, 0] };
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

// The record of one pasted character, or null for one that is no key: line ends are Enter (a
// CR LF pair once), other controls are dropped. `previous` is the character before it.
function pastedRecord(character, previous) {
  if (character === '\n' && previous === '\r') return null;
  if (character === '\n' || character === '\r') return [kCharacter, kEnter, 0, 1];
  if (character === '\t') return [kCharacter, kTab, 0, 1];
  const code = character.codePointAt(0);
  return code >= 0x20 && code !== 0x7f ? [kCharacter, code, 0, 1] : null;
}

// The records of a pasted text, in order, as a generator: a caller takes only what it can keep.
export function* pasteRecords(text) {
  let previous = '';
  for (const character of text) {
    const record = pastedRecord(character, previous);
    previous = character;
    if (record !== null) yield record;
  }
}

// What the page says when a paste is cut short.
export function pasteDroppedNotice(kept) {
  return `The paste was too long to keep whole: VEKA took its first ${kept} keys and dropped the rest.`;
}

// Records in order in a ring of fixed size: pushing and taking cost the same however many wait.
class RecordRing {
  constructor(capacity) {
    this.ints = new Int32Array(capacity * kRecordInts);
    this.capacity = capacity;
    this.head = 0;
    this.size = 0;
  }

  // False when it is full.
  push(record) {
    if (this.size === this.capacity) return false;
    this.ints.set(record, ((this.head + this.size) % this.capacity) * kRecordInts);
    ++this.size;
    return true;
  }

  // Moves up to view.length / 4 records into `view`, oldest first; gives how many.
  takeInto(view) {
    const count = Math.min(this.size, Math.floor(view.length / kRecordInts));
    for (let i = 0; i < count; ++i) {
      const at = ((this.head + i) % this.capacity) * kRecordInts;
      view.set(this.ints.subarray(at, at + kRecordInts), kRecordInts * i);
    }
    this.head = (this.head + count) % this.capacity;
    this.size -= count;
    return count;
  }

  clear() {
    this.head = 0;
    this.size = 0;
  }
}

export class Keyboard {
  // `clock` gives milliseconds (performance.now); `timers` are setTimeout and clearTimeout (a
  // worker's, which keep their time in a hidden tab);
  // `onDropped` is told, in plain words, when a paste did not fit.
  constructor({
    clock = () => performance.now(),
    timers = steadyTimers,
    onDropped = () => {},
  } = {}) {
    this.clock = clock;
    this.timers = timers;
    this.onDropped = onDropped;
    this.records = new RecordRing(kWaitingCapacity);
    this.waiter = null;
    this.held = new Set();
    this.lockBits = 0;
    this.pendingEscape = null;
  }

  // Handles a keydown; true when the page should keep it from the browser.
  keyDown(event) {
    this.noteModifiers(event);
    const modifier = event.code in kModifierBits;
    if (modifier) this.held.add(event.code);
    this.wakeAtAShiftChange();
    // Alt alone would move the focus to the browser's menu.
    if (modifier) return event.key === 'Alt' || event.key === 'AltGraph';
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
    const modifier = event.code in kModifierBits;
    if (modifier) this.held.delete(event.code);
    this.wakeAtAShiftChange();
    return modifier && (event.key === 'Alt' || event.key === 'AltGraph');
  }

  // A paste is kept up to what the keyboard buffer keeps of one; the rest is dropped, and said.
  paste(text) {
    this.deliverPendingEscape();
    let room = Math.max(0, kKeptKeys - this.records.size);
    let kept = 0;
    for (const record of pasteRecords(text)) {
      if (room === 0) {
        this.onDropped(pasteDroppedNotice(kept));
        break;
      }
      this.records.push(record);
      --room;
      ++kept;
    }
    if (kept > 0) this.wake();
  }

  // The window lost the keyboard: no release will come for what is held.
  releaseAll() {
    this.held.clear();
    this.wakeAtAShiftChange();
  }

  shiftBits() {
    let bits = this.lockBits;
    for (const code of this.held) bits |= kModifierBits[code];
    return bits;
  }

  // Moves up to view.length / 4 records into `view` (an Int32Array); gives how many.
  take(view) {
    return this.records.takeInto(view);
  }

  // Settles at the next record (at once if one waits) or after `milliseconds` (negative: never).
  waitForKey(milliseconds) {
    return this.waitFor(milliseconds, null);
  }

  // The same, and settles too once the shift bits are other than `from`.
  waitForShiftChange(from, milliseconds) {
    return this.shiftBits() === from ? this.waitFor(milliseconds, from) : Promise.resolve();
  }

  waitFor(milliseconds, shiftFrom) {
    if (this.records.size > 0) return Promise.resolve();
    return new Promise((resolve) => {
      // Whole milliseconds, rounded up: a browser drops the fraction, and a wait that ended a
      // moment early would only be asked for again.
      const timer =
        milliseconds >= 0 ? this.timers.setTimeout(() => this.wake(), Math.ceil(milliseconds)) : null;
      this.waiter = { resolve, timer, shiftFrom };
    });
  }

  // Forgets everything waiting (between two runs of the program).
  reset() {
    this.records.clear();
    this.cancelEscapeTimer();
    this.pendingEscape = null;
    this.wake();
  }

  // A typed key; one that finds no room is lost, as on a PC whose buffer is full.
  push(record) {
    if (this.records.push(record)) this.wake();
  }

  wake() {
    const waiter = this.waiter;
    if (waiter === null) return;
    this.waiter = null;
    if (waiter.timer !== null) this.timers.clearTimeout(waiter.timer);
    waiter.resolve();
  }

  wakeAtAShiftChange() {
    const from = this.waiter?.shiftFrom ?? null;
    if (from !== null && this.shiftBits() !== from) this.wake();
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
    for (const [name, bit] of Object.entries(kLockBits)) if (event.getModifierState(name)) this.lockBits |= bit;
  }
}
