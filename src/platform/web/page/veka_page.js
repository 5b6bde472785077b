// The page around the program: it loads the program, asks for the gesture that lets the browser
// start sound, hands the program the screen, keys, sound and files (Module.vekaPage, used by
// page_bridge.cpp), and offers a new start when the program has ended. Keys go to the program
// while the screen has the focus; Ctrl+M moves the focus to the page's own controls and back.

import createVeka from './veka.js';
import { FileShelf } from './file_shelf.js';
import { Keyboard } from './keyboard.js';
import { machineBridge } from './machine_bridge.js';
import { ScreenReader } from './screen_reader.js';
import { ScreenView } from './screen_view.js';
import { SoftKeys } from './soft_keys.js';
import { VekaAudio } from './veka_audio.js';

const $ = (id) => document.getElementById(id);
const kModifierKeys = ['Alt', 'AltGraph', 'Control', 'Shift', 'Meta'];
const kInsecureNotice = 'Sound needs a secure page (https or localhost); VEKA runs silently with the same timing.';

let reader = null;
const view = new ScreenView({
  canvas: $('canvas'), mirror: $('mirror'), surround: $('surround'),
  onRows: (changed) => reader?.update(changed, view.mirrorText, (r, c) => view.cellAt(r, c), view.background()),
});
reader = new ScreenReader(view.rows, $('announce'));
const keyboard = new Keyboard({ onDropped: showNotice });
const shelf = new FileShelf(showFiles);
// Milliseconds since the page began to load, for the figures a test reads.
const timings = { moduleReady: null, gesture: null, firstScreen: null, runs: 0 };
let audio = null;
let running = false;
// A tone since the program last waited for the learner: a test or a sending is under way.
let sounding = false;

const page = machineBridge({
  view,
  keyboard,
  shelf,
  audio: () => audio,
  onPresent: () => {
    if (timings.firstScreen === null) timings.firstScreen = performance.now();
  },
  onTone: () => {
    sounding = true;
    showAudioNotice();
  },
  onWaitForUser: () => { sounding = false; },
});
new SoftKeys({ keyboard, panel: $('soft-keys'), screen: $('screen'), running: () => running });

// The one place that says which files the page holds.
function showFiles(files) {
  if (files.length === 0) return;
  const count = files.length === 1 ? 'one text file' : `${files.length} text files`;
  const each = files.map((f) => (f.problem ? `${f.name} (${f.problem}: it cannot be read)` : `${f.name} (${f.size} bytes)`));
  $('file-list').textContent = `The page holds ${count}: ${each.join(', ')}. Type a name at the program's prompt to use it.`;
}

function showAudioNotice() {
  const told = audio?.takeNotice() ?? '';
  // Without a secure page a browser gives no audio worklets at all: say why in plain words.
  showNotice(told !== '' && !window.isSecureContext ? kInsecureNotice : told);
}

function showNotice(notice) {
  if (notice === '') return;
  $('notice').textContent = notice;
  $('notice').hidden = false;
}

function showKeys(shown) {
  document.body.classList.toggle('keys-shown', shown);
  $('show-keys').setAttribute('aria-pressed', String(shown));
}

function showTouchKeys() {
  document.body.classList.add('touch');
  showKeys(true);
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

// The page's own controls (the file picker, the help, the touch keys) keep their keys.
function onPageControl(event) {
  return event.target instanceof Element && event.target.closest('#bar, #soft-keys') !== null;
}

function isFocusKey(event) {
  return event.ctrlKey && !event.altKey && !event.metaKey && event.code === 'KeyM';
}

function toggleFocus() {
  if (document.activeElement?.closest('#bar, #soft-keys')) $('screen').focus();
  else $('file-input').focus();
}

// While a test or sending is under way, closing or reloading the page asks first. A test sends
// tone after tone and only looks for keys in between; every screen that waits for the learner
// (a menu, a prompt, the title's last line) waits without end, and then nothing is lost.
function isBusy() {
  return running && sounding;
}

function listen() {
  window.addEventListener('keydown', (event) => {
    if (isFocusKey(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFocus();
      return;
    }
    if (running && !onPageControl(event) && keyboard.keyDown(event)) event.preventDefault();
  });
  window.addEventListener('keyup', (event) => {
    if (running && keyboard.keyUp(event) && !onPageControl(event)) event.preventDefault();
  });
  window.addEventListener('paste', (event) => {
    if (!running || onPageControl(event)) return;
    event.preventDefault();
    keyboard.paste(event.clipboardData?.getData('text/plain') ?? '');
  });
  window.addEventListener('beforeunload', (event) => {
    if (!isBusy()) return;
    event.preventDefault();
    event.returnValue = '';
  });
  window.addEventListener('touchstart', showTouchKeys, { once: true, passive: true });
  window.addEventListener('blur', () => keyboard.releaseAll());
  document.addEventListener('visibilitychange', () => keyboard.releaseAll());
  $('file-input').addEventListener('change', (event) => shelf.add(event.target.files));
  $('show-keys').addEventListener('click', () => showKeys(!document.body.classList.contains('keys-shown')));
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
  window.vekaPage = { view, keyboard, shelf, timings, audio: () => audio, isBusy };
  if (navigator.maxTouchPoints > 0 || window.matchMedia?.('(pointer: coarse)').matches) showTouchKeys();
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service_worker.js').catch(() => {});
  }
  listen();
  VekaAudio.prepare();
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
    $('screen').focus();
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
    sounding = false;
    audio.cut();
    view.blank();
    ended = true;
  }
}

main();
