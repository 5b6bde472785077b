#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/sound/tone_voice.h"

namespace veka {

// No frame given: the tone starts on the next frame rendered when nothing sounds before it.
inline constexpr std::int64_t kNoFrame = std::numeric_limits<std::int64_t>::min();

struct ToneRequest {
  std::uint64_t id = 0;  // increasing, so that a caller can tell when its own tone has started
  double frequency = 0;
  std::int64_t units = 0;  // the duration in 1/32 ticks
  // Where the caller's own timeline puts the start. Only a silence that follows a cut whose frame
  // had already been rendered (or a cut when nothing sounded) uses it: it then starts there, in
  // the past, so that what follows it lies where the caller's timeline says (nothing of a silence
  // is lost by starting early).
  std::int64_t timeline_frame = kNoFrame;
};

// The tone generator as pure arithmetic on a sample count: the tone that sounds and at most one
// waiting. A waiting tone starts on the exact frame the sounding one ends, computed from the first
// frame of the run of back-to-back tones (silences included) and the sum of their units, so
// boundaries never drift. Adjacent audible tones keep the voice keyed: its level rises once from
// the first frame of the first and falls once from the frame the last ends (each slope about
// 5 ms), with no dip at the joins in between.
//
// No allocation after construction and no locks: Render may run on the audio thread.
class ToneSynth {
 public:
  explicit ToneSynth(int sample_rate);

  // Queues a tone. It follows the sounding one without a gap; when nothing sounds, it starts on
  // the next frame rendered. A second call before the waiting tone has started replaces it.
  void Queue(const ToneRequest& request);
  // Ends the sounding tone now (the level falls over a ramp) and forgets the waiting one.
  void Cut();
  // Ends the sounding tone on `frame` (kept between its start and its end) and forgets the
  // waiting one. A frame still to come is where the tone ends, as if that were its length, so a
  // tone queued meanwhile starts exactly there. A frame already rendered ends the tone now, and
  // a silence queued next may start back on that frame (see ToneRequest::timeline_frame).
  void CutAt(std::int64_t frame);
  // The same, and when nothing sounds, a silence queued next may still start back on `frame`,
  // from the end of the last tone on. For a caller whose frames are rendered without a pause (the
  // browser's worklet): the terminal's feed keeps its own timeline while its stream is stopped.
  void CutAtOrAfterTheEnd(std::int64_t frame);

  // Renders `frames` frames of `channels` interleaved channels.
  void Render(float* out, int frames, int channels);
  // Moves time on by `frames` without rendering them, boundaries included: frames that will
  // never be heard. The voice keeps its level, so a tone skipped into rises from where it then
  // stands and one skipped past falls, neither with a click.
  void Skip(std::int64_t frames);

  // The id of the tone sounding at the next frame to be rendered, or of the last one to sound.
  std::uint64_t started_id() const { return started_id_; }
  // The frame on which that tone began.
  std::int64_t started_frame() const { return started_frame_; }
  // True while a tone (perhaps a silence tone) is running.
  bool IsPlaying() const { return current_.has_value(); }
  bool HasWaiting() const { return waiting_.has_value(); }
  // Nothing runs and the last fall has faded out: nothing to do until the next request.
  bool IsIdle() const { return !current_ && voice_.StaysSilent(); }
  // The output is silence and stays so until a tone that Sounds is queued: the voice has faded
  // out and neither the running tone nor the waiting one sounds.
  bool StaysSilent() const;
  // Silence tones begun since the last tone that sounds, in the present run of back-to-back tones.
  std::int64_t silences_in_a_row() const { return silences_in_a_row_; }
  std::int64_t frames_rendered() const { return frame_; }
  // The frame on which the running tone ends; meaningful only while IsPlaying.
  std::int64_t CurrentEndFrame() const;
  int sample_rate() const { return sample_rate_; }
  int ramp_frames() const { return voice_.ramp_frames(); }

 private:
  void Begin(const ToneRequest& request);
  void SettleBoundaries();

  int sample_rate_;
  ToneVoice voice_;
  std::optional<ToneRequest> current_;
  std::optional<ToneRequest> waiting_;
  std::int64_t frame_ = 0;            // frames rendered so far
  std::int64_t run_start_frame_ = 0;  // where the present run of back-to-back tones began
  std::int64_t run_units_ = 0;        // units from the run's start to the running tone's end
  std::uint64_t started_id_ = 0;
  std::int64_t started_frame_ = 0;
  std::int64_t silences_in_a_row_ = 0;
  // The frame of a cut that came after its frame had been rendered, until the next request.
  std::optional<std::int64_t> cut_frame_;
};

}  // namespace veka
