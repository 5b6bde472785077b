// The browser edition's tone generator, for the page's main thread.
//
// The tones are rendered by the program's own synthesis in an AudioWorklet (veka_tone_worklet.js
// running veka_synth.wasm), so every edge lands on its frame of the audio clock. The queue rule
// is the terminal edition's: one tone sounds and at most one waits; tone() resolves once its tone
// is heard (its first frame at the output, by the context's output timestamp), and the caller
// awaits it before asking for the next, so a request waits until the tone before it has ended.
// A cut, and the silence after it, carry the frame where the program's timeline puts them: the
// start of the tone being cut plus the program's own time since it was heard.
//
// A quiet context is suspended. One that is slow to start again is waited for while the same
// timing goes on silently, and the sound joins that timeline once it runs. When the browser will
// not start the sound, or the context closes or fails, the timing goes on silently for good,
// computed with the same exact unit arithmetic, and the program is told once, in plain words.

import { sleepFor } from './veka_clock.js';
import { StartFailure, compileSynth, makeToneNode, noSoundNotice, openContext, withinStartTime } from './veka_audio_start.js';
import { OutputClock } from './veka_output_clock.js';
import { SilentTones } from './veka_silent_tones.js';
import { kSilence } from './veka_rules.js';

// A waiting tone that hears nothing from a running audio thread for this long counts as lost
// sound: the thread stopped though the context says it runs.
const LOST_AFTER_MS = 1000;
const WATCH_EVERY_MS = 250;
// A suspended context takes about 3 ms to start again in Chromium; in Firefox, which starts its
// output stream again, 14 ms alone and 32-56 ms with the other browser's tests running beside
// (with 50 ms here, the first dit after a quiet spell was silent in one run in two). The tone
// that starts it waits this long for it; past that, the timing goes on silently until the sound
// runs.
const RESUME_GRACE_MS = 150;
// On an output whose timestamps only trail the rendering, the worklet reports every quantum for
// so long after a tone starts, to tell when frames are rendered: longer than the stated latency.
const REPORTS_BEYOND_LATENCY_MS = 20;
// Beyond this the page's clock and the audio clock may have drifted apart by more than a sample
// or so: a cut after so long a tone is placed by the context's output timestamp instead.
const TIMELINE_HORIZON_MS = 10000;
// The silence that holds the sound's place until a run taken over from the silent timing ends
// (it is cut there): longer than any run.
const HOLDING_UNITS = 2 ** 40;
// The worklet's own messages, each sent as it rendered (a test's probe sends more).
const kReports = new Set(['started', 'alive', 'rendered', 'quiet']);

const LOST_NOTICE = 'The sound stopped working, so VEKA went on without sound (with the same timing).';

export class VekaAudio {
  // Use open(); this is the silent generator until start() succeeds.
  constructor(sampleRate) {
    this.rate = sampleRate ?? null; // the context's, once it runs
    this.context = null;
    this.node = null;
    this.silent = new SilentTones();
    this.notice = '';
    this.nextId = 0;
    this.pending = []; // requests sent to the worklet that have not started, oldest first
    this.lastHeardMs = 0;
    this.lastFrame = 0;
    // The last tone to start: its frame, its units, and when tone() let its caller go.
    this.lastStart = null;
    this.unitsById = new Map();
    this.watchTimer = null;
    this.paused = false; // suspended by pauseIfIdle, or about to be
    this.resuming = null; // the promise of a resume() under way
    this.clock = null; // when the synth's frames are heard, once the sound runs
    this.interim = null; // the silent timing while a suspended context is slow to start again
    this.observer = null; // a test's probe (see observe)
    this.waiters = new Map(); // replies from the worklet awaited by type
    this.reportsAsked = false;
    this.cutOnTimeline = false; // the last message to the worklet was a cut on the timeline
    this.awakeHeld = false; // see holdAwake
  }

  // Begins what the sound needs that no gesture is needed for, so that the start after the first
  // key has less to wait for. What fails is reported by open().
  static prepare() {
    compileSynth().catch(() => {});
  }

  // Call from a user gesture: browsers start sound only after one. Never throws; without sound
  // the returned object runs silently and has a notice. Without a `sampleRate` the context runs
  // at the output's own: a context at another rate is resampled by the browser, and Chromium's
  // output timestamp then swings by 10 ms and more (on a sound server at 44.1 kHz a 48 kHz
  // context's stamps said a frame is heard 11 ms later, one millisecond a render, and then
  // sooner again), so that a tone let its caller go up to 3 ms early or 30 ms late.
  static async open({ sampleRate } = {}) {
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
    const { context, resumed } = openContext(sampleRate);
    this.context = context; // closed by goSilent, should the start fail from here on
    const node = await makeToneNode(context, resumed);
    this.node = node;
    const ready = this.expect('ready');
    node.port.onmessage = (event) => this.hear(event.data);
    node.onprocessorerror = () => this.fail('the sound module stopped with an error');
    node.connect(context.destination);
    const { frame, contextFrame } = await withinStartTime(ready, "the browser's audio thread did not start");
    this.rate = context.sampleRate;
    this.clock = new OutputClock(context, contextFrame - frame);
    this.silent = null;
    context.onstatechange = () => {
      if (context.state === 'closed') this.lose();
      // Suspended by the browser (another tab took the output, say): time goes on silently.
      else if (context.state !== 'running' && !this.paused && !this.resuming) this.keepTimeSilently();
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

  // Resolves once this tone is heard. `units` are whole 1/32 ticks; 0 is a cut.
  tone(frequency, units) {
    if (!(units > 0)) {
      this.cut();
      return Promise.resolve();
    }
    const id = ++this.nextId;
    const started = this.route(id, frequency, units);
    if (!this.observer) return started;
    const note = this.observer.requested(id, frequency, units);
    return started.then(() => this.observer?.released(note));
  }

  // For tests: `observer` is told of every request (requested(id, frequency, units) gives a note),
  // of when it let its caller go (released(note)), of every message from the worklet (heard) and
  // of the sound's loss (lost).
  observe(observer) {
    this.observer = observer;
  }

  async route(id, frequency, units) {
    if (this.silent) return this.silent.tone(units);
    if (this.interim && !this.canJoin()) return this.interim.tone(units);
    if (this.wake() && !(await this.resumedWithin(RESUME_GRACE_MS))) {
      if (this.silent) return this.silent.tone(units); // the resume failed
      // Slow to start: this tone starts now, when its caller goes on, on the silent timing, as
      // it would have with a resume that ended just now.
      this.interim = this.silentFrom(performance.now(), units);
      return undefined;
    }
    if (this.silent) return this.silent.tone(units);
    return this.play(id, frequency, units);
  }

  // Sends the request to the worklet; resolves when its first frame is heard.
  play(id, frequency, units) {
    // The sound takes over from the silent timing where its run ends.
    const joinFrame = this.interim ? this.joinInterim() : null;
    const afterCut = this.cutOnTimeline;
    this.cutOnTimeline = false;
    return new Promise((resolve) => {
      const timelineFrame = joinFrame ?? this.timelineFrame();
      // A silence right after a cut starts back on its frame of the timeline, which the output
      // plays now: its caller goes on at once. Waiting for the worklet to say so cost the next
      // request the messages' way there and back, while the silence's end was already only a
      // tick less the output's latency away (in Firefox 8 ms: gaps of PAUSE 0 grew by up to
      // 13 ms). Should the cut tone have ended first, the silence starts where the worklet is,
      // and its report puts the timeline right.
      const startsBack = afterCut && timelineFrame !== null && frequency >= kSilence ? timelineFrame : null;
      this.pending.push({ id, units, resolve, sentMs: performance.now(), startsBack });
      this.unitsById.set(id, units);
      this.node.port.postMessage({ type: 'tone', id, frequency, units, timelineFrame });
      if (startsBack !== null) {
        this.lastStart = { frame: startsBack, units, atMs: performance.now() };
        resolve();
      }
      this.watch();
    });
  }

  // Ends the sounding tone where the program's timeline is now and drops a waiting one.
  cut() {
    if (this.silent) {
      this.silent.cut();
      return;
    }
    this.interim?.cut();
    const timelineFrame = this.timelineFrame();
    this.node.port.postMessage({ type: 'cut', timelineFrame });
    this.cutOnTimeline = timelineFrame !== null;
    // A dropped request never starts: its caller goes on at once.
    for (const request of this.pending.splice(0)) request.resolve();
  }

  // The synth's frame where the program is on its timeline: the last start and the program's
  // own time since (as the terminal edition counts it), or the frame the output plays now once
  // that tone is long past. Null when there is no such frame.
  timelineFrame() {
    if (this.lastStart === null) return null;
    const now = performance.now();
    const since = now - this.lastStart.atMs;
    if (since <= TIMELINE_HORIZON_MS) return this.lastStart.frame + Math.floor((since * this.rate) / 1000);
    return this.clock.frameHeardAt(now);
  }

  expect(type) {
    return new Promise((resolve, reject) => this.waiters.set(type, { resolve, reject }));
  }

  hear(message) {
    this.lastHeardMs = performance.now();
    this.lastFrame = message.frame ?? this.lastFrame;
    if (this.clock && kReports.has(message.type)) this.clock.reported(this.lastHeardMs, message.contextFrame);
    this.observer?.heard(message);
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
      case 'failed':
        this.fail(`the sound module did not start (${message.message})`);
        break;
      default:
        break;
    }
  }

  started(message) {
    this.askForReports();
    for (const id of this.unitsById.keys()) {
      if (id < message.id) this.unitsById.delete(id);
    }
    const units = this.unitsById.get(message.id) ?? 0;
    while (this.pending.length > 0 && this.pending[0].id <= message.id) {
      const request = this.pending.shift();
      if (request.id !== message.id) {
        request.resolve(); // replaced before it started
        continue;
      }
      // Started back where its caller was let go: the timeline already has it.
      if (request.startsBack === message.startFrame) continue;
      const report = { frame: message.frame, atMs: this.lastHeardMs };
      this.clock.untilHeard(message.startFrame, report).then(() => {
        this.lastStart = { frame: message.startFrame, units, atMs: performance.now() };
        request.resolve();
      });
    }
  }

  // Once the output's timestamps are known to trail the rendering, the worklet reports the
  // quanta after each start.
  askForReports() {
    if (this.reportsAsked || !this.clock.trailing) return;
    this.reportsAsked = true;
    const ms = this.clock.statedLatencyMs() + REPORTS_BEYOND_LATENCY_MS;
    this.node.port.postMessage({ type: 'reports', seconds: ms / 1000 });
  }

  // A quiet context is suspended (the worklet tells when it has been quiet for a second), so that
  // a waiting screen costs no processor time for sound; starting it again took about 3 ms.
  pauseIfIdle() {
    if (this.silent || this.resuming || this.awakeHeld || this.pending.length > 0 || this.context.state !== 'running') return;
    this.paused = true;
    this.context.suspend().catch(() => {});
  }

  // While the program waits for a key whose tone may be asked for at any moment (the straight
  // key's), the context is kept running, and started again if it was suspended: Firefox takes tens
  // of milliseconds to start one again, and the tone would lose its first tick to that.
  holdAwake(held) {
    this.awakeHeld = held;
    if (held && !this.silent) this.wake();
  }

  // Starts a suspended context again; true while that is under way. Only a resume that fails
  // loses the sound: a slow one is waited for, however long it takes.
  wake() {
    if (this.resuming) return true;
    if (!this.paused && this.context.state === 'running') return false;
    this.paused = false;
    const resuming = this.context.resume().then(
      () => {
        if (this.resuming !== resuming) return;
        this.resuming = null;
        this.clock.ranAgain();
      },
      () => this.lose(),
    );
    this.resuming = resuming;
    return true;
  }

  // Whether the resume under way ends within `ms`.
  async resumedWithin(ms) {
    const resuming = this.resuming;
    if (!resuming) return true;
    await Promise.race([resuming, sleepFor(ms)]);
    return this.resuming !== resuming;
  }

  // The silent timing of a sound that is slow to start again, from a tone asked for at `startMs`.
  silentFrom(startMs, units) {
    const interim = new SilentTones();
    interim.continueAfter(startMs, units);
    return interim;
  }

  // Whether the sound may take over from the silent timing: it runs, and the output can say
  // which frame the silent run ends on (or that run is over).
  canJoin() {
    return !this.resuming && (this.interim.runEnd() === null || this.clock.outputStamp() !== null);
  }

  // The sound takes over the silent timing's run at the frame where that ends (a silence holds
  // the place until then), or from the next frame when that run is over. Gives the frame, or
  // null.
  joinInterim() {
    const end = this.interim.runEnd();
    this.interim = null;
    const frame = end === null ? null : this.clock.frameHeardAt(end);
    if (frame === null) return null;
    // Id 0 is no request's: its start lets no caller go.
    this.node.port.postMessage({ type: 'tone', id: 0, frequency: kSilence, units: HOLDING_UNITS, timelineFrame: null });
    this.node.port.postMessage({ type: 'cut', timelineFrame: frame });
    return frame;
  }

  // Looks after waiting requests only: an idle program has no timer running.
  watch() {
    if (this.watchTimer !== null) return;
    const look = () => {
      this.watchTimer = null;
      if (this.silent || this.pending.length === 0) return;
      const heard = Math.max(this.lastHeardMs, this.pending[0].sentMs);
      if (this.context.state === 'running' && performance.now() - heard >= LOST_AFTER_MS) {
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
    this.silent = this.interim ?? this.silentTakeOver();
    this.interim = null;
  }

  // The context stopped without being asked to: the silent timing keeps time until the next
  // tone starts it again, and the sound then joins it.
  keepTimeSilently() {
    if (this.silent || this.interim) return;
    this.node.port.postMessage({ type: 'cut', timelineFrame: null });
    this.clock.ranAgain(); // its timestamps speak of a run that is over
    this.interim = this.silentTakeOver();
  }

  // A silent timing that goes on where the sound was: the tone that was sounding keeps its
  // length, and the waiting requests follow it as they would have.
  silentTakeOver() {
    const tones = new SilentTones();
    if (this.lastStart) tones.continueAfter(this.lastStart.atMs, this.lastStart.units);
    for (const request of this.pending.splice(0)) tones.tone(request.units).then(request.resolve);
    this.unitsById.clear();
    return tones;
  }

  goSilent(notice) {
    this.silent = new SilentTones();
    this.notice = notice;
    for (const waiter of this.waiters.values()) waiter.reject(new StartFailure('the sound stopped'));
    this.waiters.clear();
    this.observer?.lost();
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
