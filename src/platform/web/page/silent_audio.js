// A stand-in for the sound module while it is being written: no sound, the same timing.
const kUnitMs = 5000 / 2912;

export class VekaAudio {
  static async open() {
    return new VekaAudio();
  }

  constructor() {
    this.runStart = 0;
    this.runUnits = 0;
    this.notice = 'There is no sound yet: VEKA runs silently, with the same timing.';
  }

  get hasSound() {
    return false;
  }

  get sampleRate() {
    return 48000;
  }

  takeNotice() {
    const notice = this.notice;
    this.notice = '';
    return notice;
  }

  tone(frequency, units) {
    const now = performance.now();
    if (now >= this.runStart + this.runUnits * kUnitMs) {
      this.runStart = now;
      this.runUnits = 0;
    }
    const start = this.runStart + this.runUnits * kUnitMs;
    this.runUnits += units;
    return new Promise((resolve) => setTimeout(resolve, Math.max(0, start - now)));
  }

  cut() {
    this.runStart = performance.now();
    this.runUnits = 0;
  }
}
