// What the captured sound should be, worked out from the rules rather than from the synthesis:
// where each tone falls on the tick grid, which tones are heard, and where the heard ones begin
// and end in the samples.

export const TICK_SECONDS = 10 / 182;
export const UNITS_PER_TICK = 32;
export const SILENCE = 32767;

// Heard: up to 16 kHz (anything above is past hearing and small speakers) and below Nyquist.
export function isHeard(frequency, rate) {
  return frequency > 0 && frequency <= 16000 && frequency < rate / 2;
}

// The frame `units` after a run's start: the exact tick position, rounded to the nearest frame.
function framesOfUnits(units, rate) {
  // units * rate * (10/182) / 32 = units * rate * 5 / 2912, halves up, in exact integers.
  const numerator = 2n * BigInt(units) * BigInt(rate) * 5n + 2912n;
  return Number(numerator / (2n * 2912n));
}

// The tones as the requests put them on the grid: a request that finds nothing sounding starts a
// run on the frame it took effect; one that waits starts where the one before ends; every
// boundary is the run's start plus the exact length of the units before it. A cut drops a waiting
// request and ends the sounding tone on the frame the page's timeline gave it (`timelineFrame`,
// kept within the tone): when that frame is still to come, the tone ends there as if that were
// its length; when it has passed, or none was given, the tone ends where the cut took effect,
// and a silence asked for next starts back on the cut's frame (its own timeline frame, if that
// lies between the two); so does one after a cut that came when nothing sounded, from the end of
// the last run on. `exact` is the boundary before rounding to a frame.
export function timeline(commands, rate) {
  const tones = [];
  let runStart = 0;
  let runUnits = 0;
  let sounding = null;
  let waiting = null;
  let pastCut = null;
  let lateCut = false;
  const settle = (frame) => {
    while (sounding && sounding.end <= frame) {
      if (!waiting) {
        sounding = null;
        return;
      }
      begin(waiting);
      waiting = null;
    }
  };
  const begin = (command) => {
    const tone = {
      id: command.id,
      frequency: command.frequency,
      units: command.units,
      afterLateCut: command.afterLateCut,
      start: runStart + framesOfUnits(runUnits, rate),
      exactStart: runStart + (runUnits / UNITS_PER_TICK) * TICK_SECONDS * rate,
    };
    runUnits += command.units;
    tone.end = runStart + framesOfUnits(runUnits, rate);
    tone.exactEnd = runStart + (runUnits / UNITS_PER_TICK) * TICK_SECONDS * rate;
    tones.push(tone);
    sounding = tone;
  };
  const cut = (command) => {
    waiting = null;
    pastCut = null;
    const given = command.timelineFrame ?? null;
    if (!sounding) {
      // It came after what it was to cut had ended.
      lateCut = true;
      // Nothing sounds: a silence asked for next may start back on the cut's frame, from the end
      // of the last run on (the whole length of a tone that was cut, which may be still to come).
      const lastEnd = Math.min(runStart + framesOfUnits(runUnits, rate), command.frame);
      pastCut = given === null ? null : Math.min(Math.max(given, lastEnd), command.frame);
      return;
    }
    const at = given === null ? null : Math.min(Math.max(given, sounding.start), sounding.end);
    if (at !== null && at > command.frame) {
      sounding.end = at;
      sounding.exactEnd = at;
      runStart = at;
      runUnits = 0;
      return;
    }
    sounding.end = command.frame;
    sounding.exactEnd = command.frame;
    sounding.cut = true;
    sounding = null;
    pastCut = at;
  };
  for (const arrived of commands) {
    settle(arrived.frame);
    if (arrived.type === 'cut') {
      cut(arrived);
      continue;
    }
    // A heard tone after a cut that came late: the silence between grew by that lateness.
    const command = { ...arrived, afterLateCut: lateCut && isHeard(arrived.frequency, rate) };
    if (command.afterLateCut) lateCut = false;
    if (sounding) {
      waiting = command;
    } else {
      const backTo = command.timelineFrame ?? null;
      runStart = pastCut !== null && backTo !== null && !isHeard(command.frequency, rate)
        ? Math.min(Math.max(backTo, pastCut), command.frame) : command.frame;
      const startsBack = runStart !== command.frame;
      pastCut = null;
      runUnits = 0;
      begin(command);
      // Nothing sounded when it came: it starts as it arrives, however late its request was.
      tones.at(-1).startedOnArrival = !startsBack;
    }

  }
  settle(Infinity);
  return tones;
}

// Runs of heard tones that follow each other without a gap: the voice stays keyed across them,
// so the level rises at the first one's start and falls at the last one's end.
export function keyedSpans(tones, rate) {
  const spans = [];
  for (const tone of tones) {
    if (!isHeard(tone.frequency, rate) || tone.end === tone.start) continue;
    const last = spans.at(-1);
    if (last && last.end === tone.start && !last.cut) {
      last.tones.push(tone);
      last.end = tone.end;
      last.exactEnd = tone.exactEnd;
      last.cut = tone.cut;
    } else {
      spans.push({ tones: [tone], start: tone.start, exactStart: tone.exactStart, end: tone.end, exactEnd: tone.exactEnd, cut: tone.cut });
    }
  }
  return spans;
}

// The edges of each span as the samples show them. The level starts rising on the start frame,
// so the first non-zero sample is the start (one later where the sine itself is 0 there, as at the
// very first tone, whose phase begins at 0); it starts falling on the end frame and reaches 0
// `rampFrames` - 1 frames later, so the last non-zero sample is `rampFrames` - 2 after the end.
// Between spans every sample must be exactly 0.
export function measureEdges(samples, firstFrame, spans, rampFrames) {
  const at = (frame) => samples[frame - firstFrame];
  const edges = [];
  let quietFrom = firstFrame;
  for (let i = 0; i < spans.length; ++i) {
    const span = spans[i];
    const next = i + 1 < spans.length ? spans[i + 1].start : firstFrame + samples.length;
    let strayFrame = null;
    for (let f = quietFrom; f < span.start; ++f) {
      if (at(f) !== 0) {
        strayFrame = f;
        break;
      }
    }
    let onset = span.start;
    while (onset < next && at(onset) === 0) ++onset;
    let last = next - 1;
    while (last > onset && at(last) === 0) --last;
    const measuredEnd = last - (rampFrames - 2);
    edges.push({
      span,
      strayFrame,
      onset,
      measuredEnd,
      onsetError: onset - span.start,
      endError: measuredEnd - span.end,
      onsetErrorToTicks: onset - span.exactStart,
      endErrorToTicks: measuredEnd - span.exactEnd,
    });
    quietFrom = last + 1;
  }
  return edges;
}

// The smallest peak over each period of `frequency` in [from, to): a dip at a join shows here.
export function leastPeak(samples, firstFrame, from, to, frequency, rate) {
  const period = Math.ceil(rate / frequency);
  let least = Infinity;
  for (let f = from; f + period <= to; f += period) {
    let peak = 0;
    for (let k = 0; k < period; ++k) peak = Math.max(peak, Math.abs(samples[f + k - firstFrame]));
    least = Math.min(least, peak);
  }
  return least;
}
