// How a font's glyph is placed in a cell so that all of its ink lies inside the cell. The PC's
// font drew every character inside its 9x16 box; a browser's font puts some of them (the
// underscore, descenders, accents, symbols from a fallback font) past the box of its own
// ascent and descent, where the cell's edge would cut them off or the next cell paint over them.

// Ink is kept this far inside the cell's edges, in device pixels, for the glyph's smoothing.
const kMargin = 0.5;
export const kFontFamily = '"DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace';
const kProbeSize = 100;

// The font size whose ascent and descent fill the cell's height, the baseline within the cell,
// and how much to squeeze the letters to the cell's width as the PC's tall, narrow letters were.
export function fitFont(ctx, cellWidth, cellHeight) {
  ctx.font = `${kProbeSize}px ${kFontFamily}`;
  const probe = ctx.measureText('M');
  const ascent = probe.fontBoundingBoxAscent ?? 0.8 * kProbeSize;
  const descent = probe.fontBoundingBoxDescent ?? 0.2 * kProbeSize;
  const size = (kProbeSize * cellHeight) / (ascent + descent);
  return {
    font: `${size}px ${kFontFamily}`,
    size,
    baseline: (ascent * size) / kProbeSize,
    squeeze: Math.min(1, cellWidth / ((probe.width * size) / kProbeSize)),
  };
}

// Fits one interval [low, high] (ink relative to its origin, already scaled) into [0, room]
// around the place `natural` the origin would have: shifted in if it sticks out, shrunk if it is
// too long. Gives the origin and the scale factor.
export function fitSpan(low, high, natural, room) {
  const free = room - 2 * kMargin;
  const length = high - low;
  const scale = length > free && length > 0 ? free / length : 1;
  let origin = natural;
  const first = origin + low * scale;
  const last = origin + high * scale;
  if (first < kMargin) origin += kMargin - first;
  else if (last > room - kMargin) origin -= last - (room - kMargin);
  return { origin, scale };
}

// The transform that draws `character` (with textAlign 'left', textBaseline 'alphabetic') wholly
// inside a cell of the given size: [scaleX, scaleY, x, y] relative to the cell's corner.
export function placeGlyph(ctx, character, cellWidth, cellHeight, fit) {
  ctx.font = fit.font;
  const m = ctx.measureText(character);
  const advance = m.width * fit.squeeze;
  const horizontal = fitSpan(-m.actualBoundingBoxLeft * fit.squeeze, m.actualBoundingBoxRight * fit.squeeze,
                             (cellWidth - advance) / 2, cellWidth);
  const vertical = fitSpan(-m.actualBoundingBoxAscent, m.actualBoundingBoxDescent, fit.baseline, cellHeight);
  return [fit.squeeze * horizontal.scale, vertical.scale, horizontal.origin, vertical.origin];
}
