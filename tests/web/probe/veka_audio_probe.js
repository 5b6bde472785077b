// The tests' probe of the page's sound (veka_audio.js): it records every sample the worklet
// renders, every request with the frame it took effect on and the frame each tone started on,
// and measures the worklet's time per quantum. Never shipped: a test adds it to a page that has
// opened its sound, with probeAudio(audio).

const kWorkletProbe = new URL('veka_tone_probe.js', import.meta.url);

class AudioProbe {
  constructor(audio) {
    this.audio = audio;
    this.capture = null;
    this.waiters = new Map(); // answers from the worklet awaited by type
  }

  // Resolves when recording has begun, from the next quantum on.
  async startCapture() {
    this.capture = { blocks: [], commands: [], starts: [], requests: [] };
    if (this.audio.silent) return { quiet: true };
    return this.ask({ type: 'capture', on: true });
  }

  // What was recorded since startCapture. `samples` begin at frame `firstFrame` of the synthesis;
  // `commands` are the requests with the frame each took effect on, `starts` the frames tones
  // started on, `requests` the main thread's view of each tone() call, `blockReports` when each
  // block's report reached the page.
  async stopCapture() {
    const { capture } = this;
    if (!this.audio.silent) await this.ask({ type: 'capture', on: false });
    this.capture = null;
    const length = capture.blocks.reduce((sum, block) => sum + block.samples.length, 0);
    const samples = new Float32Array(length);
    let offset = 0;
    for (const block of capture.blocks) {
      if (block.at !== capture.blocks[0].at + offset) throw new Error('capture has a gap');
      samples.set(block.samples, offset);
      offset += block.samples.length;
    }
    const { context } = this.audio;
    return {
      sampleRate: this.audio.rate,
      firstFrame: capture.blocks.length > 0 ? capture.blocks[0].at : null,
      samples,
      commands: capture.commands,
      starts: capture.starts,
      requests: capture.requests,
      // When the page heard of each block: [the synth's frames rendered by its end, ms].
      blockReports: capture.blocks.map((block) => [block.frame, block.receivedMs]),
      baseLatency: context ? context.baseLatency : null,
      outputLatency: context ? context.outputLatency : null,
    };
  }

  // How long the worklet takes to render `quanta` quanta of a tone at `frequency` (it holds up
  // the audio thread meanwhile). Null without sound.
  async measureRendering(frequency, quanta) {
    if (this.audio.silent) return null;
    return (await this.ask({ type: 'measure', frequency, quanta })).result;
  }

  ask(message) {
    const answer = new Promise((resolve, reject) => this.waiters.set(message.type, { resolve, reject }));
    this.audio.node.port.postMessage(message);
    return answer;
  }

  // The sound's observer calls, below.

  requested(id, frequency, units) {
    if (!this.capture) return null;
    const request = { id, frequency, units, calledMs: performance.now() };
    // Where the speaker was at the call: the output's own estimate, moved on to this moment.
    if (!this.audio.silent) request.outputTimestamp = this.audio.context.getOutputTimestamp();
    this.capture.requests.push(request);
    return request;
  }

  // When the promise let the caller go, and when the output says the tone's first frame was heard.
  released(request) {
    if (!request) return;
    request.startedMs = performance.now();
    const start = this.capture?.starts.findLast((s) => s.id === request.id);
    const clock = start && !this.audio.silent ? this.audio.clock : null;
    const stamp = clock?.outputStamp();
    if (stamp) request.heardMs = clock.stampedHeardAt(stamp, start.frame);
  }

  heard(message) {
    const waiter = this.waiters.get(message.type);
    if (waiter) {
      this.waiters.delete(message.type);
      waiter.resolve(message);
    }
    if (!this.capture) return;
    if (message.type === 'block') this.capture.blocks.push({ ...message, receivedMs: performance.now() });
    if (message.type === 'command') this.capture.commands.push({ frame: message.frame, ...message.command });
    if (message.type === 'started') {
      this.capture.starts.push({ id: message.id, frame: message.startFrame, contextFrame: message.startContextFrame });
    }
  }

  lost() {
    for (const waiter of this.waiters.values()) waiter.reject(new Error('the sound stopped'));
    this.waiters.clear();
  }
}

// The probe of `audio`, made once: its worklet half joins the sound module's scope.
export async function probeAudio(audio) {
  if (audio.observer) return audio.observer;
  if (!audio.silent) {
    // Through a blob: a driver that hands the page these files by a route does not see the
    // worklet's own fetches.
    const source = await (await fetch(kWorkletProbe)).text();
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    await audio.context.audioWorklet.addModule(url);
    URL.revokeObjectURL(url);
  }
  const probe = new AudioProbe(audio);
  audio.observe(probe);
  return probe;
}
