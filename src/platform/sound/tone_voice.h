#pragma once

#include <array>
#include <vector>

namespace veka {

// One oscillator and its keying envelope. The phase runs on without a jump whatever happens to
// the frequency, and the level only ever moves along a raised-cosine slope of about 5 ms, so
// neither a key-down, a key-up nor a change of pitch clicks. Very low pitches get the odd
// harmonics of a square wave, as the PC speaker gave them, so that small speakers still sound
// them; the harmonics stop well below the Nyquist limit, so nothing aliases.
//
// Everything is allocated in the constructor: Render is safe on a real-time audio thread.
class ToneVoice {
 public:
  explicit ToneVoice(int sample_rate);

  // Key down at this frequency from the next sample on; while already sounding, the pitch changes
  // in phase and the level stays up. A frequency that does not Sound at the rate is the same as
  // Release.
  void Press(double frequency);
  // Key up: the level falls to silence from the next sample on.
  void Release();

  // Writes `frames` samples, the same value to each of `channels` interleaved channels.
  void Render(float* out, int frames, int channels);

  // Samples a rise or a fall takes.
  int ramp_frames() const { return ramp_frames_; }
  // Key up and faded out: silent until the next Press.
  bool StaysSilent() const { return !pressed_ && ramp_position_ == 0; }

  // Loudness of the plain sine at full level, of full scale: a moderate volume.
  static constexpr float kVolume = 0.3f;
  // Odd harmonics 3, 5, ... 81: enough for a 37 Hz square wave up to about 3 kHz.
  static constexpr int kHarmonics = 40;
  // The harmonics of one pitch are summed once, into a table of one period, and each sample
  // reads it: summed afresh at every sample, the receiver's 37 Hz hum cost 20 times what a Morse
  // tone costs. Reading between the table's points stays within -66 dB of the sum (-67 dB
  // measured at 37 Hz); summing a table takes about 0.4 ms, in the render that first plays the
  // pitch, well within one buffer.
  static constexpr int kTableSize = 4096;

 private:
  // The harmonics above the fundamental at one pitch, with a phase of their own.
  struct Overtones {
    int count = 0;      // how many harmonics the pitch carries; none: no table
    int table = 0;      // which of tables_ holds their sum over one period
    double phase = 0;   // of their fundamental, in cycles, 0 <= phase < 1
    double step = 0;    // cycles per sample
  };
  // One period of a pitch's harmonics, and the pitch it was summed for.
  struct Table {
    std::vector<float> values;  // kTableSize + 1 points, the last the first again
    double frequency = 0;
  };

  // The set for a pitch; its sum goes into a table other than `in_use`, unless one holds it.
  Overtones OvertonesFor(double frequency, int in_use);
  static void Fill(Table& table, double frequency, double gain, int count);
  float Sum(const Overtones& overtones) const;
  float NextSample();

  int sample_rate_;
  int ramp_frames_;
  std::vector<float> ramp_;  // level at each ramp position, 0 .. ramp_frames_

  bool pressed_ = false;
  int ramp_position_ = 0;
  double phase_ = 0;       // of the fundamental, in cycles, 0 <= phase_ < 1
  double phase_step_ = 0;  // cycles per sample
  // When the pitch changes while sounding, the old pitch's harmonics fade out at their own
  // frequencies while the new ones fade in: the waveform neither jumps at the join nor carries
  // harmonics the new pitch would push past the Nyquist limit.
  Overtones overtones_;
  Overtones fading_;
  int fade_left_ = 0;  // samples until fading_ is gone and overtones_ are at full weight
  // Two: a set fading out while the next fades in.
  std::array<Table, 2> tables_;
};

}  // namespace veka
