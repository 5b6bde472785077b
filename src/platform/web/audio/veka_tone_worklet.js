// The tone generator on the browser's audio thread: the program's own synthesis (veka_synth.wasm,
// the same C++ as the terminal edition) renders every quantum, so edges fall on the exact frame
// the tick grid gives and joins, envelope and harmonics are the terminal's.
//
// Nothing can be fetched here: the page compiles the module and hands it over in
// processorOptions.module. The port carries requests in and reports out:
//   in:  {type: 'tone', id, frequency, units} | {type: 'cut'} | {type: 'capture', on}
//   out: {type: 'ready'}, {type: 'started', id, startFrame}, {type: 'alive'} while a tone waits,
//        {type: 'failed', message} when the module cannot run, the answer to each 'capture' (with
//        the processing time of the quanta since capturing began), and while capturing,
//        {type: 'block', at, samples} for every quantum and {type: 'command', command} for every
//        request, at the frame it took effect.
// Every report carries `frame`, the synth's frames rendered so far, and `contextFrame`, the same
// moment on the context's clock.

// While a tone waits for the one before to end, the page hears from us this often, so that it
// can tell a stopped audio thread from a long tone.
const ALIVE_SECONDS = 0.1;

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

// Processing time per quantum, where the scope has a clock fine enough to measure it.
class QuantumClock {
  constructor() {
    this.now = typeof performance === 'object' && performance.now ? () => performance.now() : null;
    this.count = 0;
    this.totalMs = 0;
    this.mostMs = 0;
  }

  start() {
    return this.now ? this.now() : 0;
  }

  stop(startMs) {
    if (!this.now) return;
    const ms = this.now() - startMs;
    this.count += 1;
    this.totalMs += ms;
    if (ms > this.mostMs) this.mostMs = ms;
  }

  report() {
    return { measured: this.now !== null, quanta: this.count, totalMs: this.totalMs, mostMs: this.mostMs };
  }
}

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
    this.ready = false;
    this.lastStarted = 0;
    this.startedNow = -1; // the frame a tone started on when its request found nothing sounding
    this.capturing = false;
    this.clock = new QuantumClock();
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
        this.wasm.veka_synth_queue(this.synth, message.id, message.frequency, message.units);
        if (this.wasm.veka_synth_started_id(this.synth) === message.id) this.startedNow = this.frame();
        if (this.capturing) this.post({ type: 'command', command: message });
        break;
      case 'cut':
        this.wasm.veka_synth_cut(this.synth);
        this.startedNow = -1;
        if (this.capturing) this.post({ type: 'command', command: message });
        break;
      case 'capture':
        this.capturing = Boolean(message.on);
        if (this.capturing) this.clock = new QuantumClock();
        this.post({
          type: 'capture',
          on: this.capturing,
          quiet: this.wasm.veka_synth_is_quiet(this.synth) === 1,
          quanta: this.clock.report(),
        });
        break;
      default:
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
    const began = this.clock.start();
    // A waiting tone starts where the sounding one ends; look before rendering moves past it.
    const waitingStart =
      this.wasm.veka_synth_has_waiting(this.synth) === 1 ? this.wasm.veka_synth_current_end_frame(this.synth) : -1;
    const firstFrame = this.frame();
    for (let done = 0; done < frames; done += this.blockFrames) {
      const count = Math.min(this.blockFrames, frames - done);
      const at = this.wasm.veka_synth_render(this.synth, count);
      // Memory never grows after construction, but a fresh view costs nothing and cannot go stale.
      const samples = new Float32Array(this.wasm.memory.buffer, at, count);
      for (const channel of output) channel.set(samples, done);
      if (this.capturing) {
        const copy = samples.slice();
        this.post({ type: 'block', samples: copy, at: firstFrame + done }, [copy.buffer]);
      }
    }
    this.clock.stop(began);

    const started = this.wasm.veka_synth_started_id(this.synth);
    if (started !== this.lastStarted) {
      this.lastStarted = started;
      const frame = this.startedNow >= 0 ? this.startedNow : waitingStart;
      this.startedNow = -1;
      const known = frame >= 0;
      this.post({
        type: 'started',
        id: started,
        startFrame: known ? frame : null,
        startContextFrame: known ? frame + this.contextOffset : null,
      });
    } else if (this.wasm.veka_synth_has_waiting(this.synth) === 1 && ++this.quantaSinceReport >= this.aliveQuanta) {
      this.post({ type: 'alive' });
    }
    return true;
  }
}

registerProcessor('veka-tone', VekaToneProcessor);
