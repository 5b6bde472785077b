// The tone generator on the browser's audio thread: the program's own synthesis (veka_synth.wasm,
// the same C++ as the terminal edition) renders every quantum, so edges fall on the exact frame
// the tick grid gives and joins, envelope and harmonics are the terminal's.
//
// Nothing can be fetched here: the page compiles the module and hands it over in
// processorOptions.module. The port carries requests in and reports out:
//   in:  {type: 'tone', id, frequency, units, timelineFrame} | {type: 'cut', timelineFrame}
//        | {type: 'reports', seconds}: after every start, report each quantum for so long
//   out: {type: 'ready'}, {type: 'started', id, startFrame}, {type: 'alive'} while a tone waits,
//        {type: 'rendered'} for the quanta of that time after a start,
//        {type: 'quiet'} each time nothing has sounded for a while more,
//        {type: 'failed', message} when the module cannot run.
// Every report carries `frame`, the synth's frames rendered so far, and `contextFrame`, the same
// moment on the context's clock. `timelineFrame` is the synth's frame where the page's timeline
// puts a cut, or the start of the tone after it (null: none): a cut ends the tone there even if
// its message arrives after that frame was rendered, and a silence after it starts back there, so
// the gaps of sending do not grow by the messages' way across.

// While a tone waits for the one before to end, the page hears from us this often, so that it
// can tell a stopped audio thread from a long tone.
const ALIVE_SECONDS = 0.1;
// After this much silence with nothing to play the page is told, so that it can suspend the
// context: a waiting menu then costs no processor time for sound. It is told again after each
// such time, for a page that kept the context running the first time (while a key might sound).
const QUIET_SECONDS = 1.0;

// Any import the module names (a standalone build asks for proc_exit on its abort path) is a
// stub: reaching one means the synthesis failed, and the throw lets the page know.
function stubImports(module) {
  const imports = {};
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    imports[name] ??= {};
    imports[name][field] = () => {
      throw new Error(`veka_synth called ${name}.${field}`);
    };
  }
  return imports;
}

// A test's probe, added to this scope as a module of its own, watches the messages and the
// rendered blocks through this; the site has none.
const probe = () => globalThis.vekaToneProbe;

class VekaToneProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.synth = 0;
    this.contextOffset = 0;
    this.port.onmessage = (event) => this.take(event.data);
    try {
      const { module } = options.processorOptions;
      this.wasm = new WebAssembly.Instance(module, stubImports(module)).exports;
      this.wasm._initialize?.();
      this.blockFrames = 128;
      this.synth = this.wasm.veka_synth_new(sampleRate, this.blockFrames);
      if (this.synth === 0) throw new Error('veka_synth_new failed');
    } catch (error) {
      this.synth = 0;
      this.port.postMessage({ type: 'failed', message: String(error && error.message) });
      return;
    }
    this.aliveQuanta = Math.ceil((ALIVE_SECONDS * sampleRate) / this.blockFrames);
    this.quantaSinceReport = 0;
    this.quietQuanta = Math.ceil((QUIET_SECONDS * sampleRate) / this.blockFrames);
    this.quietSoFar = 0;
    this.ready = false;
    this.lastStarted = 0;
    this.reportQuanta = 0;
    this.reportsLeft = 0;
  }

  frame() {
    return this.wasm.veka_synth_frames_rendered(this.synth);
  }

  post(message, transfer) {
    const frame = this.frame();
    message.frame = frame;
    message.contextFrame = frame + this.contextOffset;
    this.port.postMessage(message, transfer || []);
    this.quantaSinceReport = 0;
  }

  take(message) {
    if (this.synth === 0) return;
    switch (message.type) {
      case 'tone':
        this.wasm.veka_synth_queue(this.synth, message.id, message.frequency, message.units, message.timelineFrame ?? -1);
        probe()?.command(this, message);
        break;
      case 'cut':
        this.wasm.veka_synth_cut(this.synth, message.timelineFrame ?? -1);
        probe()?.command(this, message);
        break;
      case 'reports':
        this.reportQuanta = Math.ceil((message.seconds * sampleRate) / this.blockFrames);
        break;
      default:
        probe()?.take(this, message);
        break;
    }
  }

  process(_inputs, outputs) {
    if (this.synth === 0) return false;
    const output = outputs[0];
    const frames = output.length > 0 ? output[0].length : this.blockFrames;
    if (!this.ready) {
      this.ready = true;
      this.contextOffset = currentFrame - this.frame();
      this.post({ type: 'ready' });
    }
    const firstFrame = this.frame();
    for (let done = 0; done < frames; done += this.blockFrames) {
      const count = Math.min(this.blockFrames, frames - done);
      const at = this.wasm.veka_synth_render(this.synth, count);
      // Memory never grows after construction, but a fresh view costs nothing and cannot go stale.
      const samples = new Float32Array(this.wasm.memory.buffer, at, count);
      for (const channel of output) channel.set(samples, done);
      probe()?.rendered(this, samples, firstFrame + done);
    }

    const started = this.wasm.veka_synth_started_id(this.synth);
    if (started !== this.lastStarted) {
      this.lastStarted = started;
      const frame = this.wasm.veka_synth_started_frame(this.synth);
      this.post({ type: 'started', id: started, startFrame: frame, startContextFrame: frame + this.contextOffset });
      this.reportsLeft = this.reportQuanta;
    } else if (this.reportsLeft > 0) {
      --this.reportsLeft;
      this.post({ type: 'rendered' });
    } else if (this.wasm.veka_synth_has_waiting(this.synth) === 1 && ++this.quantaSinceReport >= this.aliveQuanta) {
      this.post({ type: 'alive' });
    }
    if (this.wasm.veka_synth_is_quiet(this.synth) === 0) {
      this.quietSoFar = 0;
    } else if (++this.quietSoFar === this.quietQuanta) {
      this.quietSoFar = 0;
      this.post({ type: 'quiet' });
    }
    return true;
  }
}

registerProcessor('veka-tone', VekaToneProcessor);
