// The browser edition's tone generator, for the page's main thread.
//
// The tones are rendered by the program's own synthesis in an AudioWorklet (veka_tone_worklet.js
// running veka_synth.wasm), so every edge lands on its frame of the audio clock. The queue rule
// is the terminal edition's: one tone sounds and at most one waits; tone() resolves once its tone
// has started, and the caller awaits it before asking for the next, so a request waits until the
// tone before it has ended.
//
// When the browser will not start the sound, or the audio thread stops answering, the same
// timing goes on silently from performance.now(), computed with the same exact unit arithmetic,
// and the program is told once, in plain words.

import { SilentTones } from './veka_silent_tones.js';

// How long the context and its worklet may take to start before VEKA goes on without sound.
const START_TIMEOUT_MS = 2000;
// A waiting tone that hears nothing from the audio thread for this long counts as lost sound.
const LOST_AFTER_MS = 1000;
const WATCH_EVERY_MS = 250;

const LOST_NOTICE = 'The sound stopped working, so VEKA went on without sound (with the same timing).';

function noSoundNotice(why) {
  return `There is no sound: ${why}. VEKA runs silently, with the same timing.`;
}

class StartFailure extends Error {}

function within(promise, ms, why) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new StartFailure(why)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function compileSynth() {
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

export class VekaAudio {
  // Use open(); this is the silent generator until start() succeeds.
  constructor(sampleRate) {
    this.rate = sampleRate;
    this.context = null;
    this.node = null;
    this.silent = new SilentTones();
    this.notice = '';
    this.nextId = 0;
    this.pending = []; // requests sent to the worklet that have not started, oldest first
    this.lastHeardMs = 0;
    this.lastFrame = 0;
    this.lastStartedMs = 0;
    this.lastStartedUnits = 0;
    this.unitsById = new Map();
    this.watchTimer = null;
    this.paused = false; // suspended by pauseIfIdle, or about to be
    this.capture = null;
    this.waiters = new Map(); // replies from the worklet awaited by type
  }

  // Call from a user gesture: browsers start sound only after one. Never throws; without sound
  // the returned object runs silently and has a notice.
  static async open({ sampleRate = 48000 } = {}) {
    const audio = new VekaAudio(sampleRate);
    try {
      await audio.start(sampleRate);
    } catch (error) {
      const why = error instanceof StartFailure ? error.message : `the browser's audio failed (${error})`;
      audio.goSilent(noSoundNotice(why));
    }
    return audio;
  }

  async start(sampleRate) {
    if (typeof AudioContext !== 'function' || typeof AudioWorkletNode !== 'function') {
      throw new StartFailure('this browser has no audio worklets');
    }
    // Made before anything is awaited, while the gesture still counts.
    let context;
    try {
      context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
    } catch {
      context = new AudioContext({ latencyHint: 'interactive' }); // the synthesis takes any rate
    }
    this.context = context;
    const resumed = context.resume();
    const module = await compileSynth();
    await context.audioWorklet.addModule(new URL('veka_tone_worklet.js', import.meta.url));
    await within(resumed, START_TIMEOUT_MS, 'the browser did not let the sound start');
    if (context.state !== 'running') throw new StartFailure('the browser did not let the sound start');

    const node = new AudioWorkletNode(context, 'veka-tone', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [Math.max(1, context.destination.channelCount)],
      processorOptions: { module },
    });
    this.node = node;
    const ready = this.expect('ready');
    node.port.onmessage = (event) => this.hear(event.data);
    node.onprocessorerror = () => this.fail('the sound module stopped with an error');
    node.connect(context.destination);
    await within(ready, START_TIMEOUT_MS, "the browser's audio thread did not start");
    this.rate = context.sampleRate;
    this.silent = null;
    context.onstatechange = () => {
      if (context.state === 'closed') this.lose();
    };
  }

  get hasSound() {
    return this.silent === null;
  }

  get sampleRate() {
    return this.rate;
  }

  // The notice once, then ''.
  takeNotice() {
    const notice = this.notice;
    this.notice = '';
    return notice;
  }

  // The last frame count the worklet reported.
  framesRendered() {
    return this.lastFrame;
  }

  // Resolves once this tone has started. `units` are whole 1/32 ticks; 0 is a cut.
  tone(frequency, units) {
    if (!(units > 0)) {
      this.cut();
      return Promise.resolve();
    }
    const id = ++this.nextId;
    const request = this.capture ? this.noteRequest(id, frequency, units) : null;
    let started;
    if (this.silent) {
      started = this.silent.tone(units);
    } else {
      started = new Promise((resolve) => {
        this.pending.push({ id, units, resolve, sentMs: performance.now() });
        this.unitsById.set(id, units);
        this.wake();
        this.node.port.postMessage({ type: 'tone', id, frequency, units });
        this.watch();
      });
    }
    return request ? started.then(() => this.noteStart(request)) : started;
  }

  // Ends the sounding tone now (with the synthesis' fade) and drops a waiting one.
  cut() {
    if (this.silent) {
      this.silent.cut();
      return;
    }
    this.node.port.postMessage({ type: 'cut' });
    // A dropped request never starts: its caller goes on at once.
    for (const request of this.pending.splice(0)) request.resolve();
  }

  // For tests: record every sample from the next quantum on. Resolves when recording has begun.
  async startCapture() {
    this.capture = { blocks: [], commands: [], starts: [], requests: [] };
    if (this.silent) return { quiet: true };
    const answer = this.expect('capture');
    this.node.port.postMessage({ type: 'capture', on: true });
    return answer;
  }

  // For tests: what was recorded since startCapture. `samples` begin at frame `firstFrame` of the
  // synthesis; `commands` are the requests with the frame each took effect on, `starts` the
  // frames tones started on, `requests` the main thread's view of each tone() call.
  async stopCapture() {
    const capture = this.capture;
    if (!this.silent) {
      const answer = this.expect('capture');
      this.node.port.postMessage({ type: 'capture', on: false });
      await answer;
    }
    this.capture = null;
    const length = capture.blocks.reduce((sum, block) => sum + block.samples.length, 0);
    const samples = new Float32Array(length);
    let offset = 0;
    for (const block of capture.blocks) {
      if (block.at !== capture.blocks[0].at + offset) throw new Error('capture has a gap');
      samples.set(block.samples, offset);
      offset += block.samples.length;
    }
    return {
      sampleRate: this.rate,
      firstFrame: capture.blocks.length > 0 ? capture.blocks[0].at : null,
      samples,
      commands: capture.commands,
      starts: capture.starts,
      requests: capture.requests,
      baseLatency: this.context ? this.context.baseLatency : null,
      outputLatency: this.context ? this.context.outputLatency : null,
    };
  }

  // For tests: how long the worklet takes to render `quanta` quanta of a tone at `frequency`
  // (it holds up the audio thread meanwhile). Null without sound.
  async measureRendering(frequency, quanta) {
    if (this.silent) return null;
    const answer = this.expect('measure');
    this.node.port.postMessage({ type: 'measure', frequency, quanta });
    return (await answer).result;
  }

  noteRequest(id, frequency, units) {
    const request = { id, frequency, units, calledMs: performance.now() };
    // Where the speaker was at the call: the output's own estimate, moved on to this moment.
    if (this.context && !this.silent) request.outputTimestamp = this.context.getOutputTimestamp();
    this.capture.requests.push(request);
    return request;
  }

  noteStart(request) {
    request.startedMs = performance.now();
  }

  expect(type) {
    return new Promise((resolve, reject) => this.waiters.set(type, { resolve, reject }));
  }

  hear(message) {
    this.lastHeardMs = performance.now();
    this.lastFrame = message.frame ?? this.lastFrame;
    const waiter = this.waiters.get(message.type);
    if (waiter) {
      this.waiters.delete(message.type);
      waiter.resolve(message);
    }
    switch (message.type) {
      case 'started':
        this.started(message);
        break;
      case 'quiet':
        this.pauseIfIdle();
        break;
      case 'block':
        this.capture?.blocks.push(message);
        break;
      case 'command':
        this.capture?.commands.push({ frame: message.frame, ...message.command });
        break;
      case 'failed':
        this.fail(`the sound module did not start (${message.message})`);
        break;
      default:
        break;
    }
  }

  started(message) {
    this.capture?.starts.push({ id: message.id, frame: message.startFrame, contextFrame: message.startContextFrame });
    if (this.unitsById.has(message.id)) {
      this.lastStartedMs = this.lastHeardMs;
      this.lastStartedUnits = this.unitsById.get(message.id);
    }
    for (const id of this.unitsById.keys()) {
      if (id <= message.id) this.unitsById.delete(id);
    }
    while (this.pending.length > 0 && this.pending[0].id <= message.id) this.pending.shift().resolve();
  }

  // A quiet context is suspended (the worklet tells when it has been quiet for a second), so that
  // a waiting screen costs no processor time for sound; starting it again took about 3 ms. A
  // context that will not start again is caught by the watch on the request.
  pauseIfIdle() {
    if (this.silent || this.pending.length > 0 || this.context.state !== 'running') return;
    this.paused = true;
    this.context.suspend().catch(() => {});
  }

  wake() {
    if (!this.paused && this.context.state === 'running') return;
    this.paused = false;
    this.context.resume().catch(() => {});
  }

  // Looks after waiting requests only: an idle program has no timer running.
  watch() {
    if (this.watchTimer !== null) return;
    const look = () => {
      this.watchTimer = null;
      if (this.silent || this.pending.length === 0) return;
      const heard = Math.max(this.lastHeardMs, this.pending[0].sentMs);
      if (performance.now() - heard >= LOST_AFTER_MS) {
        this.lose();
        return;
      }
      this.watchTimer = setTimeout(look, WATCH_EVERY_MS);
    };
    this.watchTimer = setTimeout(look, WATCH_EVERY_MS);
  }

  // The worklet cannot go on: while starting, the start fails for this reason; later the sound
  // is lost.
  fail(why) {
    const ready = this.waiters.get('ready');
    if (!ready) {
      this.lose();
      return;
    }
    this.waiters.delete('ready');
    ready.reject(new StartFailure(why));
  }

  // The sound stopped during the run: the silent timing takes over where it was, the tone that
  // was sounding keeping its length, and the waiting requests follow it as they would have.
  lose() {
    if (this.silent) return;
    this.goSilent(LOST_NOTICE);
    this.silent.continueAfter(this.lastStartedMs, this.lastStartedUnits);
    for (const request of this.pending.splice(0)) this.silent.tone(request.units).then(request.resolve);
    this.unitsById.clear();
  }

  goSilent(notice) {
    this.silent = new SilentTones();
    this.notice = notice;
    for (const waiter of this.waiters.values()) waiter.reject(new StartFailure('the sound stopped'));
    this.waiters.clear();
    if (this.node) {
      this.node.port.postMessage({ type: 'cut' });
      this.node.port.onmessage = null;
      this.node.disconnect();
    }
    if (this.context && this.context.state !== 'closed') {
      this.context.onstatechange = null;
      this.context.close().catch(() => {});
    }
  }
}
