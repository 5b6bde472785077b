// The page around the program: it loads the program, asks for the gesture that lets the browser
// start sound, hands the program the screen, keys, sound and files (Module.vekaPage, used by
// page_bridge.cpp), and offers a new start when the program has ended.

import createVeka from './veka.js';
import { FileShelf } from './file_shelf.js';
import { Keyboard } from './keyboard.js';
import { machineBridge } from './machine_bridge.js';
import { ScreenView } from './screen_view.js';
import { VekaAudio } from './veka_audio.js';

const $ = (id) => document.getElementById(id);
const kModifierKeys = ['Alt', 'AltGraph', 'Control', 'Shift', 'Meta'];

const view = new ScreenView({ canvas: $('canvas'), mirror: $('mirror'), surround: $('surround') });
const keyboard = new Keyboard({ onDropped: showNotice });
const shelf = new FileShelf(showFiles);
// Milliseconds since the page began to load, for the figures a test reads.
const timings = { moduleReady: null, gesture: null, firstScreen: null, runs: 0 };
let audio = null;
let running = false;

const page = machineBridge({
  view,
  keyboard,
  shelf,
  audio: () => audio,
  onPresent: () => {
    if (timings.firstScreen === null) timings.firstScreen = performance.now();
  },
  onTone: showAudioNotice,
});

function showFiles(files) {
  const list = $('file-list');
  if (files.length === 0) return;
  list.textContent = files
    .map((f) => (f.problem ? `${f.name} (${f.problem}, cannot be read)` : `${f.name} (${f.size} bytes)`))
    .join(', ');
}

function showNotice(notice) {
  if (notice === '') return;
  $('notice').textContent = notice;
  $('notice').hidden = false;
}

function showAudioNotice() {
  showNotice(audio?.takeNotice() ?? '');
}

// Shows the curtain until a click or a key (not Escape, which gives a browser no permission to
// start sound, nor a modifier alone); that key goes no further.
function awaitGesture(text, buttonLabel) {
  const curtain = $('curtain');
  const button = $('curtain-button');
  $('curtain-text').textContent = text;
  button.textContent = buttonLabel;
  button.hidden = false;
  curtain.hidden = false;
  button.focus();
  return new Promise((resolve) => {
    const done = (event) => {
      event.preventDefault();
      event.stopPropagation();
      window.removeEventListener('keydown', onKey, true);
      curtain.removeEventListener('pointerdown', done);
      curtain.hidden = true;
      button.blur();
      resolve();
    };
    const onKey = (event) => {
      if (event.key === 'Escape' || kModifierKeys.includes(event.key)) return;
      if (event.ctrlKey || event.metaKey) return;
      done(event);
    };
    window.addEventListener('keydown', onKey, true);
    curtain.addEventListener('pointerdown', done);
  });
}

function listen() {
  window.addEventListener('keydown', (event) => {
    if (running && keyboard.keyDown(event)) event.preventDefault();
  });
  window.addEventListener('keyup', (event) => {
    if (running && keyboard.keyUp(event)) event.preventDefault();
  });
  window.addEventListener('paste', (event) => {
    if (!running) return;
    event.preventDefault();
    keyboard.paste(event.clipboardData?.getData('text/plain') ?? '');
  });
  window.addEventListener('blur', () => keyboard.releaseAll());
  document.addEventListener('visibilitychange', () => keyboard.releaseAll());
  $('file-input').addEventListener('change', (event) => shelf.add(event.target.files));
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const folders = new Set();
    for (const item of event.dataTransfer?.items ?? []) {
      const entry = item.webkitGetAsEntry?.();
      if (entry?.isDirectory) folders.add(entry.name);
    }
    shelf.add(event.dataTransfer?.files ?? [], folders);
  });
}

async function main() {
  window.vekaPage = { view, keyboard, shelf, timings, audio: () => audio };
  listen();
  let module;
  try {
    module = await createVeka({ vekaPage: page });
  } catch (error) {
    $('curtain-text').textContent = `VEKA could not be loaded: ${error?.message ?? error}`;
    return;
  }
  timings.moduleReady = performance.now();
  window.vekaPage.module = module;
  let ended = false;
  for (;;) {
    await awaitGesture(ended ? 'VEKA has ended.' : 'VEKA is ready. Sound starts with your first key or click.',
      ended ? 'Start again' : 'Start');
    if (timings.gesture === null) timings.gesture = performance.now();
    if (audio === null) audio = await VekaAudio.open();
    showAudioNotice();
    keyboard.reset();
    running = true;
    ++timings.runs;
    try {
      await module.ccall('veka_run', 'number', [], [], { async: true });
    } catch (error) {
      running = false;
      $('curtain-text').textContent =
        `VEKA stopped with an error: ${error?.message ?? error}. Reload the page to start again.`;
      $('curtain-button').hidden = true;
      $('curtain').hidden = false;
      return;
    }
    running = false;
    audio.cut();
    view.blank();
    ended = true;
  }
}

main();
