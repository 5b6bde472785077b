// A page that plays scripted tones through VekaAudio and hands what was captured to the test
// driver, which calls window.audioTest.
import { VekaAudio } from '/audio/veka_audio.js';

const state = document.getElementById('state');
let audio = null;
let openedNow = null;

function open() {
  openedNow ??= VekaAudio.open({ sampleRate: 48000 }).then((opened) => {
    audio = opened;
    state.textContent = audio.hasSound ? 'sound' : 'silent';
  });
  return openedNow;
}

document.getElementById('start').addEventListener('click', open, { once: true });

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Float32 samples as base64, far smaller than a JSON list of numbers.
function base64OfFloats(samples) {
  const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  let text = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
  }
  return btoa(text);
}

// Each step is one of {frequency, units} (a tone, awaited as the web machine awaits it),
// {sleepMs} (real time with nothing requested), {cutAfterMs} (a cut that long after the last
// tone started) or {suspend: true} (the context stops, as a lost device would).
async function play(steps, tailMs = 150) {
  await audio.startCapture();
  for (const step of steps) {
    if (step.sleepMs !== undefined) {
      await sleep(step.sleepMs);
    } else if (step.cutAfterMs !== undefined) {
      await sleep(step.cutAfterMs);
      audio.cut();
    } else if (step.suspend) {
      await audio.context.suspend();
    } else {
      await audio.tone(step.frequency, step.units);
    }
  }
  await sleep(tailMs);
  const captured = await audio.stopCapture();
  return {
    ...captured,
    samples: base64OfFloats(captured.samples),
    hasSound: audio.hasSound,
    notice: audio.takeNotice(),
  };
}

window.audioTest = {
  // After the driver's click (or at once, without a gesture, when `now` is true).
  async opened(now = false) {
    if (now) open();
    if (!openedNow) throw new Error('the page was not clicked');
    await openedNow;
    return { hasSound: audio.hasSound, notice: audio.takeNotice(), sampleRate: audio.sampleRate };
  },
  play,
};
