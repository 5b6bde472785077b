// The tests' probe inside the sound module's audio thread, added to the worklet's scope beside
// veka_tone_worklet.js (which it watches through globalThis.vekaToneProbe). Never shipped.
//   in:  {type: 'capture', on} | {type: 'measure', frequency, quanta}
//   out: the answers to both, and while capturing {type: 'block', at, samples} for every
//        quantum and {type: 'command', command} for every request, at the frame it took effect.

// Renders `quanta` quanta of a tone on a synth of its own, with the processor's channel copy,
// and gives the time it took. The scope has no performance clock, so the time is taken over the
// whole run with Date.now(), which is fine enough for thousands of quanta. It holds up the audio
// thread while it runs: tests call it with nothing sounding.
function measureRendering(wasm, frequency, quanta, frames) {
  const synth = wasm.veka_synth_new(sampleRate, frames);
  if (synth === 0) return null;
  const channels = [new Float32Array(frames), new Float32Array(frames)];
  wasm.veka_synth_queue(synth, 1, frequency, 1e9, -1);
  const began = Date.now();
  for (let i = 0; i < quanta; ++i) {
    const at = wasm.veka_synth_render(synth, frames);
    const samples = new Float32Array(wasm.memory.buffer, at, frames);
    for (const channel of channels) channel.set(samples);
  }
  const ms = Date.now() - began;
  wasm.veka_synth_delete(synth);
  return { frequency, quanta, frames, ms };
}

globalThis.vekaToneProbe = {
  capturing: false,

  take(processor, message) {
    switch (message.type) {
      case 'capture':
        this.capturing = Boolean(message.on);
        processor.post({ type: 'capture', on: this.capturing });
        break;
      case 'measure':
        processor.post({
          type: 'measure',
          result: measureRendering(processor.wasm, message.frequency, message.quanta, processor.blockFrames),
        });
        break;
      default:
        break;
    }
  },

  command(processor, message) {
    if (this.capturing) processor.post({ type: 'command', command: message });
  },

  rendered(processor, samples, at) {
    if (!this.capturing) return;
    const copy = samples.slice();
    processor.post({ type: 'block', samples: copy, at }, [copy.buffer]);
  },
};
