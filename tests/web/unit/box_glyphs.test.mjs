// The line characters must join their neighbours without a gap and leave no loose ends, at every
// cell size a window can give.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { lineRectangles } from '../../../src/platform/web/page/box_glyphs.js';

const kLineCodes = Array.from({ length: 0xda - 0xb3 + 1 }, (_, i) => 0xb3 + i);
// Cells of tiny, PC-like, odd and large windows (width, height in device pixels).
const kCellSizes = [[5, 12], [9, 16], [10, 26], [13, 31], [16, 40], [24, 57]];

// The arms each character has, from its Unicode name's shape: up, down, left, right.
const kUnicodeArms = {
  '│': '1100', '┤': '1110', '╡': '1120', '╢': '2210', '╖': '0210', '╕': '0120', '╣': '2220',
  '║': '2200', '╗': '0220', '╝': '2020', '╜': '2010', '╛': '1020', '┐': '0110', '└': '1001',
  '┴': '1011', '┬': '0111', '├': '1101', '─': '0011', '┼': '1111', '╞': '1102', '╟': '2201',
  '╚': '2002', '╔': '0202', '╩': '2022', '╦': '0222', '╠': '2202', '═': '0022', '╬': '2222',
  '╧': '1022', '╨': '2011', '╤': '0122', '╥': '0211', '╙': '2001', '╘': '1002', '╒': '0102',
  '╓': '0201', '╫': '2211', '╪': '1122', '┘': '1010', '┌': '0101',
};
// Code page 437 0xB3..0xDA in order.
const kCharacters = '│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌';

function armsOf(code) {
  return [...kUnicodeArms[kCharacters[code - 0xb3]]].map(Number);
}

// The intervals where a character's lines meet one edge of its cell.
function edgeIntervals(rects, edge, width, height) {
  const touching = rects.filter(([x, y, w, h]) =>
    edge === 'left' ? x === 0 : edge === 'right' ? x + w === width : edge === 'top' ? y === 0 : y + h === height);
  const along = edge === 'left' || edge === 'right' ? ([, y, , h]) => [y, y + h] : ([x, , w]) => [x, x + w];
  return touching.map(along).sort((a, b) => a[0] - b[0]);
}

test('each line character meets exactly the edges of its arms, with one line or two', () => {
  for (const [width, height] of kCellSizes) {
    for (const code of kLineCodes) {
      const [up, down, left, right] = armsOf(code);
      const rects = lineRectangles(code, width, height);
      for (const [edge, style] of [['top', up], ['bottom', down], ['left', left], ['right', right]]) {
        const lines = edgeIntervals(rects, edge, width, height);
        // A line that runs straight through is drawn for both arms; count distinct intervals.
        const distinct = new Set(lines.map((l) => l.join(','))).size;
        assert.equal(distinct, style, `0x${code.toString(16)} ${edge} edge in a ${width}x${height} cell`);
      }
    }
  }
});

test('neighbouring cells join: lines of the same style meet at the same place', () => {
  for (const [width, height] of kCellSizes) {
    for (const a of kLineCodes) {
      for (const b of kLineCodes) {
        const [, downA, , rightA] = armsOf(a);
        const [upB, , leftB] = armsOf(b);
        const ra = lineRectangles(a, width, height);
        const rb = lineRectangles(b, width, height);
        const key = (lines) => [...new Set(lines.map((l) => l.join(',')))].join(' ');
        if (rightA !== 0 && rightA === leftB) {
          assert.equal(key(edgeIntervals(ra, 'right', width, height)), key(edgeIntervals(rb, 'left', width, height)),
                       `0x${a.toString(16)} beside 0x${b.toString(16)}`);
        }
        if (downA !== 0 && downA === upB) {
          assert.equal(key(edgeIntervals(ra, 'bottom', width, height)), key(edgeIntervals(rb, 'top', width, height)),
                       `0x${a.toString(16)} above 0x${b.toString(16)}`);
        }
      }
    }
  }
});

test('every line that ends inside its cell ends on a crossing line, and stays in the cell', () => {
  for (const [width, height] of kCellSizes) {
    for (const code of kLineCodes) {
      const rects = lineRectangles(code, width, height);
      const horizontal = (r) => r[0] === 0 || r[0] + r[2] === width;
      const vertical = (r) => r[1] === 0 || r[1] + r[3] === height;
      for (const r of rects) {
        const [x, y, w, h] = r;
        assert.ok(w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= width && y + h <= height,
                  `0x${code.toString(16)}: ${r} outside a ${width}x${height} cell`);
        const runsAcross = horizontal(r) && !(x === 0 && x + w === width);
        const runsDown = vertical(r) && !(y === 0 && y + h === height);
        if (runsAcross && !vertical(r)) {
          const end = x === 0 ? x + w - 1 : x;
          const crossing = rects.some((v) => v !== r && vertical(v) && v[0] <= end && end < v[0] + v[2] &&
                                             v[1] <= y && y + h <= v[1] + v[3]);
          assert.ok(crossing, `0x${code.toString(16)}: ${r} ends in the air in a ${width}x${height} cell`);
        }
        if (runsDown && !horizontal(r)) {
          const end = y === 0 ? y + h - 1 : y;
          const crossing = rects.some((v) => v !== r && horizontal(v) && v[1] <= end && end < v[1] + v[3] &&
                                             v[0] <= x && x + w <= v[0] + v[2]);
          assert.ok(crossing, `0x${code.toString(16)}: ${r} ends in the air in a ${width}x${height} cell`);
        }
      }
    }
  }
});
