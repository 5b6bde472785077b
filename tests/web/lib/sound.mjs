// The page's own sound, captured sample-exact by the tests' probe of the sound module, brought to
// the test, and decoded by an outside Morse decoder.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { keyedSpans, measureEdges, timeline } from '../audio/tone_grid.mjs';

export const kTickSeconds = 10 / 182;
const kRampSeconds = 0.005;

// The heard spans of a capture, each with its edges as the samples show them.
export function edgesOf(run) {
  const spans = keyedSpans(timeline(run.commands, run.sampleRate), run.sampleRate);
  return measureEdges(run.samples, run.firstFrame, spans, Math.round(kRampSeconds * run.sampleRate));
}

// The probe (tests/web/probe) is not in the site: the test server serves it beside the site.
async function probe(page) {
  await page.evaluate(async () => {
    const { probeAudio } = await import('/veka-test-probe/veka_audio_probe.js');
    window.vekaProbe = await probeAudio(window.vekaPage.audio());
  });
}

export async function startCapture(page) {
  if (!(await page.evaluate(() => window.vekaPage.audio().hasSound))) {
    throw new Error(`the page has no sound to capture: ${await page.textContent('#notice')}`);
  }
  await probe(page);
  await page.evaluate(() => window.vekaProbe.startCapture());
}

// Everything captured since startCapture: samples from frame firstFrame on, the requests as the
// synthesis took them (each with its frame), and the rate.
export async function stopCapture(page) {
  const run = await page.evaluate(async () => {
    const capture = await window.vekaProbe.stopCapture();
    const bytes = new Uint8Array(capture.samples.buffer, capture.samples.byteOffset, capture.samples.byteLength);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { ...capture, samples: btoa(binary) };
  });
  const bytes = Buffer.from(run.samples, 'base64');
  run.samples = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  return run;
}

// What multimon-ng hears in the samples: the text with the blanks it heard between words.
export function decodeMorse(samples, rate, { ditTicks = 1, gapTicks = 2 } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'veka-morse-'));
  try {
    const floats = join(folder, 'sound.f32');
    const raw = join(folder, 'sound.raw');
    writeFileSync(floats, Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength));
    // The decoder reads 16-bit mono at its own rate, and prints a character only once the silence
    // after it has lasted: pad the end.
    execFileSync('sox', ['-q', '-t', 'f32', '-r', String(rate), '-c', '1', floats,
                         '-t', 'raw', '-r', '22050', '-e', 'signed', '-b', '16', '-c', '1', raw, 'pad', '0', '3']);
    const out = execFileSync('multimon-ng', ['-c', '-q', '-a', 'MORSE_CW', '-t', 'raw',
                                             '-d', String(Math.round(ditTicks * kTickSeconds * 1000)),
                                             '-g', String(Math.round(gapTicks * kTickSeconds * 1000)), raw],
                             { encoding: 'utf8' });
    return out.split(/\s+/).join(' ').trim();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Keeps every state of the screen's text, so a test can read a screen that is gone.
export async function recordScreens(page) {
  await page.evaluate(() => {
    window.screens = [];
    const rows = document.querySelectorAll('#mirror > div');
    new MutationObserver(() => window.screens.push(Array.from(rows, (r) => r.textContent)))
      .observe(document.getElementById('mirror'), { subtree: true, childList: true, characterData: true });
  });
}

export async function recordedScreens(page) {
  return page.evaluate(() => window.screens);
}
