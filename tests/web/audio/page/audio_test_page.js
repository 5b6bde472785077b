// A page that plays scripted tones through VekaAudio and hands what was captured to the test
// driver, which calls window.audioTest.
// ?audio=PATH/ loads the module from elsewhere (the driver serves a copy without its wasm file).
const base = new URLSearchParams(location.search).get('audio') ?? '/audio/';
const { VekaAudio } = await import(`${base}veka_audio.js`);
// The tests' probe, which records what the sound module renders; the site has none.
const { probeAudio } = await import('/probe/veka_audio_probe.js');

const state = document.getElementById('state');
let audio = null;
let probe = null;
let openedNow = null;

function open() {
  openedNow ??= VekaAudio.open({ sampleRate: 48000 }).then((opened) => {
    audio = opened;
    return probeAudio(audio);
  }).then((made) => {
    probe = made;
    state.textContent = audio.hasSound ? 'sound' : 'silent';
    // For a driver that must not touch the page before: its calls count as gestures.
    console.info('veka-audio-opened');
  });
  return openedNow;
}

document.getElementById('start').addEventListener('click', open, { once: true });
// ?nogesture opens at once, without a click: a browser that asks for a gesture keeps it silent.
// (The driver's own calls count as gestures, so this cannot wait for one.)
if (new URLSearchParams(location.search).has('nogesture')) open();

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
// tone started), {stopAudio: true} (the context closes, as when the device is lost),
// {holdResumeMs} (the next resume of the context is that slow) or {noteState: true} (the
// context's state goes into the result's `states`).
async function play(steps, tailMs = 150) {
  await probe.startCapture();
  const states = [];
  for (const step of steps) {
    if (step.noteState) {
      states.push(audio.context.state);
    } else if (step.sleepMs !== undefined) {
      await sleep(step.sleepMs);
    } else if (step.cutAfterMs !== undefined) {
      await sleep(step.cutAfterMs);
      audio.cut();
    } else if (step.stopAudio) {
      // As when the device has gone: the context closes.
      await audio.context.close();
    } else if (step.holdResumeMs !== undefined) {
      // As a busy or waking output: the next resume of the context takes this long.
      const context = audio.context;
      const resume = context.resume.bind(context);
      context.resume = () => {
        delete context.resume;
        return sleep(step.holdResumeMs).then(resume);
      };
    } else {
      await audio.tone(step.frequency, step.units);
    }
  }
  await sleep(tailMs);
  const captured = await probe.stopCapture();
  return {
    ...captured,
    states,
    samples: base64OfFloats(captured.samples),
    hasSound: audio.hasSound,
    notice: audio.takeNotice(),
  };
}

window.audioTest = {
  // After the driver's click, or the page's own start without one.
  async opened() {
    if (!openedNow) throw new Error('the page was not clicked');
    await openedNow;
    return { hasSound: audio.hasSound, notice: audio.takeNotice(), sampleRate: audio.sampleRate };
  },
  play,
  measureRendering: (frequency, quanta) => probe.measureRendering(frequency, quanta),
};
