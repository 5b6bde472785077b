// The code page 437 line, block and shade characters drawn as shapes, so that neighbouring cells
// join without a gap whatever font the browser has: a glyph from a font rarely fills its cell
// exactly, and the receiver cabinet, the frames and the bars must look solid.

// The arms of each line character, as the styles of its up, down, left and right arm: 0 none,
// 1 single, 2 double. All horizontal arms of a character share one style, and all vertical ones.
const kArms = {
  0xB3: '1100', 0xB4: '1110', 0xB5: '1120', 0xB6: '2210', 0xB7: '0210', 0xB8: '0120',
  0xB9: '2220', 0xBA: '2200', 0xBB: '0220', 0xBC: '2020', 0xBD: '2010', 0xBE: '1020',
  0xBF: '0110', 0xC0: '1001', 0xC1: '1011', 0xC2: '0111', 0xC3: '1101', 0xC4: '0011',
  0xC5: '1111', 0xC6: '1102', 0xC7: '2201', 0xC8: '2002', 0xC9: '0202', 0xCA: '2022',
  0xCB: '0222', 0xCC: '2202', 0xCD: '0022', 0xCE: '2222', 0xCF: '1022', 0xD0: '2011',
  0xD1: '0122', 0xD2: '0211', 0xD3: '2001', 0xD4: '1002', 0xD5: '0102',
  0xD6: '0201', 0xD7: '2211', 0xD8: '1122', 0xD9: '1010', 0xDA: '0101',
};

// The shades as the PC's font drew them: two rows of eight dots, repeated down the cell.
const kShadeRows = { 0xB0: [0x22, 0x88], 0xB1: [0x55, 0xaa], 0xB2: [0xdd, 0x77] };
const kShadeDotColumns = 8;
const kShadeDotRows = 16;

// The underscore as the PC's font had it: one dot thick on the third dot row from the bottom, so
// that it stands inside its cell, on whole pixels, and a row of them joins into a line.
const kUnderscore = 0x5f;
const kUnderscoreDotRow = 13;

export function isDrawnAsShape(code) {
  return code in kArms || code in kShadeRows || (code >= 0xdb && code <= 0xdf) || code === kUnderscore;
}

// Where the lines of a cell lie along one axis: the single line and the two of a double line,
// each `thickness` wide. `size` is the cell's extent along that axis, in device pixels.
function railPositions(size, thickness, spacingFraction) {
  const single = Math.floor((size - thickness) / 2);
  const spacing = Math.max(thickness + 1, Math.round(size * spacingFraction));
  return { single, low: single - Math.floor(spacing / 2), high: single + Math.ceil(spacing / 2) };
}

// The rectangles (x, y, width, height, relative to the cell) that draw a line character.
export function lineRectangles(code, width, height) {
  const arms = kArms[code];
  if (arms === undefined) return [];
  const [up, down, left, right] = [...arms].map(Number);
  // The PC's font had lines one dot thick, double lines two dots apart, on a 9x16 grid.
  const tx = Math.max(1, Math.round(width / 9));
  const ty = Math.max(1, Math.round(height / 16));
  const xs = railPositions(width, tx, 2 / 9);
  const ys = railPositions(height, ty, 3 / 16);
  const vertical = Math.max(up, down);
  const horizontal = Math.max(left, right);
  const rects = [];

  // One arm: `style` of the arm, `along` its axis ('x' for left and right), `fromStart` when it
  // starts at the cell's top or left edge, `continues` when the opposite arm is there too, and
  // the arms on its two sides (low side first: up for a horizontal arm, left for a vertical one).
  const arm = (style, along, fromStart, continues, lowSide, highSide) => {
    if (style === 0) return;
    const across = along === 'x' ? ys : xs;       // where its rails lie
    const meets = along === 'x' ? xs : ys;        // where the crossing lines lie
    const thick = along === 'x' ? tx : ty;        // thickness of a crossing line
    const railThick = along === 'x' ? ty : tx;
    const size = along === 'x' ? width : height;
    const crossStyle = along === 'x' ? vertical : horizontal;
    const crossThrough = lowSide !== 0 && highSide !== 0;
    const near = fromStart ? meets.low : meets.high;
    const far = fromStart ? meets.high : meets.low;
    // Where the rail ends, as the position of the crossing line it reaches; null: the far edge.
    const endOf = (sidePresent) => {
      if (style === 1) {
        if (continues) return null;
        if (crossStyle <= 1) return meets.single;
        return crossThrough ? near : far;
      }
      if (crossStyle <= 1) return continues ? null : meets.single;
      if (sidePresent) return near;
      return continues ? null : far;
    };
    const rails = style === 1
      ? [[across.single, true]]
      : [[across.low, lowSide !== 0], [across.high, highSide !== 0]];
    for (const [at, sidePresent] of rails) {
      const end = endOf(sidePresent);
      let start = 0;
      let stop = size;
      if (fromStart) stop = end === null ? size : end + thick;
      else start = end === null ? 0 : end;
      if (along === 'x') rects.push([start, at, stop - start, railThick]);
      else rects.push([at, start, railThick, stop - start]);
    }
  };

  arm(left, 'x', true, right !== 0, up, down);
  arm(right, 'x', false, left !== 0, up, down);
  arm(up, 'y', true, down !== 0, left, right);
  arm(down, 'y', false, up !== 0, left, right);
  return rects;
}

// Draws a line, block or shade character in the current fill style over a cell whose
// background is already painted.
export function drawShape(ctx, code, x, y, width, height) {
  if (code in kArms) {
    for (const [rx, ry, rw, rh] of lineRectangles(code, width, height)) ctx.fillRect(x + rx, y + ry, rw, rh);
    return;
  }
  const halfWidth = Math.round(width / 2);
  const halfHeight = Math.round(height / 2);
  switch (code) {
    case 0xdb: ctx.fillRect(x, y, width, height); return;
    case 0xdc: ctx.fillRect(x, y + halfHeight, width, height - halfHeight); return;
    case 0xdd: ctx.fillRect(x, y, halfWidth, height); return;
    case 0xde: ctx.fillRect(x + halfWidth, y, width - halfWidth, height); return;
    case 0xdf: ctx.fillRect(x, y, width, halfHeight); return;
    case kUnderscore: {
      const thickness = Math.max(1, Math.round(height / kShadeDotRows));
      ctx.fillRect(x, y + Math.min(height - thickness, Math.round((kUnderscoreDotRow * height) / kShadeDotRows)),
                   width, thickness);
      return;
    }
    default: break;
  }
  const rows = kShadeRows[code];
  if (rows === undefined) return;
  const edgeX = (i) => Math.round((i * width) / kShadeDotColumns);
  const edgeY = (j) => Math.round((j * height) / kShadeDotRows);
  for (let j = 0; j < kShadeDotRows; ++j) {
    const bits = rows[j % rows.length];
    for (let i = 0; i < kShadeDotColumns; ++i) {
      if (!(bits & (0x80 >> i))) continue;
      ctx.fillRect(x + edgeX(i), y + edgeY(j), edgeX(i + 1) - edgeX(i), edgeY(j + 1) - edgeY(j));
    }
  }
}
