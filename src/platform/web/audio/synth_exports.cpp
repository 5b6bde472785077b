// The terminal edition's tone synthesis behind a few C functions, for an AudioWorklet.
//
// The worklet cannot fetch or load anything, so the module is built without JavaScript glue and
// imports nothing it would need at run time. Everything is allocated by veka_synth_new; after
// that no call allocates, so the memory never grows and the worklet's views on it stay valid.
//
// Numbers cross as doubles: JavaScript has no other number, and ids, units and frame counts stay
// far below 2^53.

#include <cstdint>
#include <new>

#include "platform/sound/tone_synth.h"

namespace {

// A synth and the mono block it renders into, which the worklet reads through a Float32Array.
struct SynthBox {
  SynthBox(int sample_rate, int block_frames)
      : synth(sample_rate), block(new (std::nothrow) float[block_frames]()), block_frames(block_frames) {}
  ~SynthBox() { delete[] block; }
  SynthBox(const SynthBox&) = delete;
  SynthBox& operator=(const SynthBox&) = delete;

  veka::ToneSynth synth;
  float* block;
  int block_frames;
};

// A frame from the page, where a negative one means that its timeline gives none.
std::int64_t FrameOrNone(double frame) { return frame >= 0 ? static_cast<std::int64_t>(frame) : veka::kNoFrame; }

}  // namespace

extern "C" {

// A synth at this rate that renders at most `block_frames` frames a call; null when the rate or
// the block is not sensible or memory ran out.
SynthBox* veka_synth_new(int sample_rate, int block_frames) {
  constexpr int kMostBlockFrames = 1 << 16;
  if (sample_rate <= 0 || block_frames <= 0 || block_frames > kMostBlockFrames) return nullptr;
  auto* box = new (std::nothrow) SynthBox(sample_rate, block_frames);
  if (box != nullptr && box->block == nullptr) {
    delete box;
    return nullptr;
  }
  return box;
}

void veka_synth_delete(SynthBox* box) { delete box; }

// `timeline_frame`: where the page's timeline puts the tone's start (negative: nowhere).
void veka_synth_queue(SynthBox* box, double id, double frequency, double units, double timeline_frame) {
  box->synth.Queue({.id = static_cast<std::uint64_t>(id),
                    .frequency = frequency,
                    .units = static_cast<std::int64_t>(units),
                    .timeline_frame = FrameOrNone(timeline_frame)});
}

// Ends the sounding tone on `frame` of the page's timeline, or now when it gives none.
void veka_synth_cut(SynthBox* box, double frame) {
  if (frame >= 0) {
    box->synth.CutAtOrAfterTheEnd(static_cast<std::int64_t>(frame));
  } else {
    box->synth.Cut();
  }
}

// Renders the next `frames` frames (at most the block's size) and gives where they are.
float* veka_synth_render(SynthBox* box, int frames) {
  const int count = frames < box->block_frames ? frames : box->block_frames;
  box->synth.Render(box->block, count, 1);
  return box->block;
}

double veka_synth_started_id(const SynthBox* box) { return static_cast<double>(box->synth.started_id()); }

double veka_synth_frames_rendered(const SynthBox* box) {
  return static_cast<double>(box->synth.frames_rendered());
}

// The frame on which the tone of veka_synth_started_id began.
double veka_synth_started_frame(const SynthBox* box) { return static_cast<double>(box->synth.started_frame()); }

int veka_synth_has_waiting(const SynthBox* box) { return box->synth.HasWaiting() ? 1 : 0; }

int veka_synth_is_quiet(const SynthBox* box) { return box->synth.IsIdle() ? 1 : 0; }

}  // extern "C"
