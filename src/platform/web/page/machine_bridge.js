// What the web machine calls (page_bridge.cpp, through Module.vekaPage): the page's screen, keys,
// sound and files, each kept by a module of its own. `audio` gives the sound module once it is
// open; `onPresent`, `onTone` and `onWaitForUser` (a wait for a key with no end) let the page
// look on.

import { sleepFor } from './veka_clock.js';

export function machineBridge({
  view, keyboard, shelf, audio, onPresent = () => {}, onTone = () => {}, onWaitForUser = () => {},
}) {
  return {
    setLook(palette, characters) {
      view.setPalette(palette);
      view.setCharacters(characters);
    },
    present(video, border, row, column, shown) {
      view.present(video, border, row, column, shown);
      onPresent();
    },
    takeKeys: (records) => keyboard.take(records),
    waitForKey(milliseconds) {
      if (milliseconds < 0) onWaitForUser();
      return keyboard.waitForKey(milliseconds);
    },
    async waitForShiftChange(from, milliseconds) {
      audio().holdAwake(true);
      try {
        await keyboard.waitForShiftChange(from, milliseconds);
      } finally {
        audio().holdAwake(false);
      }
    },
    // Never early, and on time in a hidden tab too.
    sleep: (milliseconds) => sleepFor(milliseconds),
    async tone(frequency, units) {
      await audio().tone(frequency, units);
      onTone();
    },
    cutTone() {
      audio().cut();
    },
    shiftBits: () => keyboard.shiftBits(),
    fileSize: (name) => shelf.size(name),
    fileBytes: (name) => shelf.bytes(name),
  };
}
