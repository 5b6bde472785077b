// Where the 80x25 screen lies in the window, in whole device pixels. Every cell is a whole
// number of device pixels (the same for all where that costs little room), and the screen's size
// and place are whole css pixels as well: Chromium shows a canvas one backing pixel to one device
// pixel only then (a size of 487.5 css pixels at a ratio of 2 is stretched by a pixel, and every
// line is blended into its neighbours).

export const kColumns = 80;
export const kRows = 25;
// The PC showed its 80x25 cells on a 4:3 monitor.
const kAspect = 4 / 3;
// How much of the surround the screen fills, at most, in either direction.
const kFill = 0.96;
// How far an offset, or a screen's extent per cell, may move to one the layout holds exactly.
const kSearch = 12;
// How much of the room the screen may give up to have all its cells the same size.
const kUniformLoss = 0.02;
const kSmallestCell = 4;

// True when `devicePixels` at `ratio` is a whole number of css pixels.
export function isExactCss(devicePixels, ratio) {
  const length = devicePixels / ratio;
  return Math.abs(length - Math.round(length)) < 1e-6;
}

// The screen's extent along one axis, in device pixels: `count` cells of one size where such an
// extent is exact and gives up at most kUniformLoss of the room; else the largest exact extent,
// its cells differing by a pixel at most.
function exactExtent(room, count, ratio) {
  const largest = Math.max(count * kSmallestCell, Math.floor(room));
  for (let n = Math.floor(largest / count); count * n >= largest * (1 - kUniformLoss); --n) {
    if (isExactCss(count * n, ratio)) return count * n;
  }
  for (let extent = largest; extent > largest - kSearch * count; --extent) if (isExactCss(extent, ratio)) return extent;
  return largest;
}

// Where the edges of `count` cells over `extent` device pixels lie, from 0 to extent.
function edges(count, extent) {
  return Array.from({ length: count + 1 }, (_, i) => Math.round((i * extent) / count));
}

// The position nearest to `wanted` device pixels (an offset inside the room) that is a whole
// number of css pixels as well.
function exactOffset(wanted, ratio) {
  const start = Math.max(0, Math.round(wanted));
  for (let d = 0; d <= kSearch; ++d) {
    if (start - d >= 0 && isExactCss(start - d, ratio)) return start - d;
    if (isExactCss(start + d, ratio)) return start + d;
  }
  return start;
}

// `room` is the surround's size in css pixels; gives the screen's size and offset inside the
// room, in device and in css pixels, and the edges of its columns (xs) and rows (ys).
export function screenGeometry(room, ratio = 1) {
  const roomWidth = room.width * ratio;
  const roomHeight = room.height * ratio;
  const height = exactExtent(Math.min(roomHeight * kFill, (roomWidth * kFill) / kAspect), kRows, ratio);
  const width = exactExtent(Math.min(roomWidth * kFill, height * kAspect), kColumns, ratio);
  const left = exactOffset((roomWidth - width) / 2, ratio);
  const top = exactOffset((roomHeight - height) / 2, ratio);
  return {
    width, height, left, top, xs: edges(kColumns, width), ys: edges(kRows, height),
    css: { width: width / ratio, height: height / ratio, left: left / ratio, top: top / ratio },
  };
}
