// Starting the browser's sound for the tone generator (veka_audio.js): the audio context, the
// synthesis compiled for its worklet, and the worklet's node. Whatever stands in the way ends the
// start with a StartFailure, whose message says why in plain words.

// How long the context and its worklet may take to start before VEKA goes on without sound.
const START_TIMEOUT_MS = 2000;

export class StartFailure extends Error {}

export function noSoundNotice(why) {
  return `There is no sound: ${why}. VEKA runs silently, with the same timing.`;
}

// `promise`, or a StartFailure for `why` once it has taken longer than a start may.
export function withinStartTime(promise, why) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new StartFailure(why)), START_TIMEOUT_MS);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function fetchAndCompileSynth() {
  const url = new URL('veka_synth.wasm', import.meta.url);
  let response;
  try {
    response = await fetch(url);
  } catch {
    throw new StartFailure('the sound module could not be loaded');
  }
  if (!response.ok) throw new StartFailure(`the sound module could not be loaded (${response.status})`);
  // A static host that does not know the wasm type cannot be streamed from.
  return WebAssembly.compile(await response.arrayBuffer());
}

let synthCompiled = null;

// The synthesis for the worklet, fetched and compiled once. It needs no gesture, so a page may
// begin it as it loads; a start then finds it ready.
export function compileSynth() {
  synthCompiled ??= fetchAndCompileSynth();
  return synthCompiled;
}

// The context, asked to run, at `sampleRate` or, without one, at the output's own. Call it before
// anything is awaited, while the user's gesture still counts.
export function openContext(sampleRate) {
  if (typeof AudioContext !== 'function' || typeof AudioWorkletNode !== 'function') {
    throw new StartFailure('this browser has no audio worklets');
  }
  let context;
  try {
    context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
  } catch {
    context = new AudioContext({ latencyHint: 'interactive' }); // the synthesis takes any rate
  }
  return { context, resumed: context.resume() };
}

// The worklet's node, once the context runs; not yet connected. Each step is bounded: a module
// load that never ends (a stalled request, a browser that does not answer) would otherwise keep
// the program from starting at all.
export async function makeToneNode(context, resumed) {
  const module = await withinStartTime(compileSynth(), 'the sound module could not be loaded in time');
  await withinStartTime(context.audioWorklet.addModule(new URL('veka_tone_worklet.js', import.meta.url)),
    'the browser did not load the sound module');
  await withinStartTime(resumed, 'the browser did not let the sound start');
  if (context.state !== 'running') throw new StartFailure('the browser did not let the sound start');
  return new AudioWorkletNode(context, 'veka-tone', {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [Math.max(1, context.destination.channelCount)],
    processorOptions: { module },
  });
}
