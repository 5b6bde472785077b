// The PC's 80x25 text screen on a canvas, with its text kept in the page as well: a transparent
// layer of 25 rows of text lies exactly over the cells, so that screen readers, the browser's find
// and copy, and tests read what the screen shows.

import { drawShape, isDrawnAsShape } from './box_glyphs.js';
import { fitFont, kFontFamily, placeGlyph } from './glyph_fit.js';
import { kColumns, kRows, screenGeometry } from './screen_geometry.js';

export { kColumns, kRows };
const kCells = kColumns * kRows;
// The cursor is the PC's: the two bottom dots of sixteen, blinking.
const kCursorBlinkMs = 267;
const kCursorDots = 2;
const kDotRows = 16;

export class ScreenView {
  // `onRows` hears of the rows whose text changed (their numbers from 1), after the change.
  constructor({ canvas, mirror, surround, onRows = () => {} }) {
    this.onRows = onRows;
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.mirror = mirror;
    this.surround = surround;
    this.colors = Array.from({ length: 16 }, () => '#000000');
    this.characters = Array.from({ length: 256 }, (_, i) => String.fromCodePoint(i));
    this.video = new Uint8Array(kCells * 2);
    this.drawn = new Uint8Array(kCells * 2);
    this.border = 0;
    this.cursor = { row: 1, column: 1, shown: false, visible: false };
    this.blinkTimer = null;
    this.rows = [];
    for (let r = 0; r < kRows; ++r) {
      const row = document.createElement('div');
      row.textContent = ' '.repeat(kColumns);
      mirror.appendChild(row);
      this.rows.push(row);
    }
    this.mirrorText = this.rows.map((row) => row.textContent);
    new ResizeObserver(() => this.resize()).observe(surround);
    this.resize();
  }

  // The 16 colours as 0xRRGGBB, in PC order.
  setPalette(rgb) {
    this.colors = Array.from(rgb, (c) => '#' + c.toString(16).padStart(6, '0'));
    this.redrawAll();
  }

  // The Unicode character each code page 437 byte shows.
  setCharacters(codePoints) {
    this.characters = Array.from(codePoints, (c) => String.fromCodePoint(c));
    this.mirrorText.fill('');
    this.redrawAll();
  }

  // A frame of video memory (character and attribute byte per cell), the border colour and the
  // cursor. Only the cells that changed are drawn again.
  present(video, border, cursorRow, cursorColumn, cursorShown) {
    this.video.set(video);
    if (border !== this.border) {
      this.border = border;
      this.paintSurround();
    }
    this.hideCursor();
    this.cursor.row = cursorRow;
    this.cursor.column = cursorColumn;
    this.cursor.shown = cursorShown;
    this.drawChanged();
    this.updateMirror();
    this.startOrStopBlink();
    if (cursorShown) this.showCursor();
  }

  // Clears the screen in its background colour (the one most of its cells have), as the
  // program's last clearing of the screen would have shown: a program that ends has no wait left
  // at which to show it, and a highlighted entry must not stay behind as a bar.
  blank() {
    const background = this.background();
    const video = new Uint8Array(kCells * 2);
    for (let i = 0; i < kCells; ++i) {
      video[2 * i] = 0x20;
      video[2 * i + 1] = (background << 4) | 0x07;
    }
    this.present(video, this.border, 1, 1, false);
  }

  // The screen's background colour: the one most of its cells have.
  background() {
    const counts = new Array(8).fill(0);
    for (let i = 0; i < kCells; ++i) ++counts[(this.video[2 * i + 1] >> 4) & 0x07];
    return counts.indexOf(Math.max(...counts));
  }

  // What a cell holds: its code page 437 code and colours (row and column from 1).
  cellAt(row, column) {
    const at = ((row - 1) * kColumns + (column - 1)) * 2;
    return { code: this.video[at], fg: this.video[at + 1] & 0x0f, bg: (this.video[at + 1] >> 4) & 0x07 };
  }

  // The device-pixel rectangle of a cell.
  cellBox(row, column) {
    const x = this.xs[column - 1];
    const y = this.ys[row - 1];
    return { x, y, width: this.xs[column] - x, height: this.ys[row] - y };
  }

  // The largest 4:3 screen of whole cells that fits the surround with a rim of border colour
  // round it, on whole device pixels.
  resize() {
    const room = this.surround.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const geometry = screenGeometry(room, ratio);
    const screen = this.canvas.parentElement;
    screen.style.width = `${geometry.css.width}px`;
    screen.style.height = `${geometry.css.height}px`;
    screen.style.left = `${geometry.css.left}px`;
    screen.style.top = `${geometry.css.top}px`;
    const { width, height } = geometry;
    if (width === this.canvas.width && height === this.canvas.height && this.xs) return;
    this.geometry = geometry;
    this.canvas.width = width;
    this.canvas.height = height;
    ({ xs: this.xs, ys: this.ys } = geometry);
    // Cells differ by a pixel at most; the font is fitted to the smallest.
    this.fit = fitFont(this.ctx, Math.floor(width / kColumns), Math.floor(height / kRows));
    this.places = new Map();
    this.fitMirror(geometry.css.width, geometry.css.height);
    this.redrawAll();
  }

  // The text layer's rows over the rows of cells, each stretched to the screen's width as the
  // browser lays its text out (which is not always as its canvas measures it).
  fitMirror(cssWidth, cssHeight) {
    const ratio = this.geometry.height / cssHeight;
    this.mirror.style.fontFamily = kFontFamily;
    this.mirror.style.fontSize = `${this.fit.size / ratio}px`;
    this.rows.forEach((row, r) => {
      const height = (this.ys[r + 1] - this.ys[r]) / ratio;
      row.style.height = `${height}px`;
      row.style.lineHeight = `${height}px`;
      row.style.transform = 'none';
    });
    const range = document.createRange();
    range.selectNodeContents(this.rows[0]);
    const natural = range.getBoundingClientRect().width;
    const scale = natural > 0 ? cssWidth / natural : 1;
    for (const row of this.rows) row.style.transform = `scaleX(${scale})`;
  }

  paintSurround() {
    this.surround.style.backgroundColor = this.colors[this.border & 0x0f];
    this.surround.dataset.border = String(this.border);
  }

  redrawAll() {
    this.forceAll = true;
    this.paintSurround();
    this.drawChanged();
    this.forceAll = false;
    this.updateMirror();
    if (this.cursor.shown && this.cursor.visible) this.drawCursor();
  }

  drawChanged() {
    const ctx = this.ctx;
    for (let i = 0; i < kCells; ++i) {
      const code = this.video[2 * i];
      const attribute = this.video[2 * i + 1];
      if (!this.forceAll && this.drawn[2 * i] === code && this.drawn[2 * i + 1] === attribute) continue;
      this.drawn[2 * i] = code;
      this.drawn[2 * i + 1] = attribute;
      this.drawCell(ctx, Math.floor(i / kColumns) + 1, (i % kColumns) + 1, code, attribute);
    }
  }

  drawCell(ctx, row, column, code, attribute) {
    const { x, y, width, height } = this.cellBox(row, column);
    ctx.fillStyle = this.colors[(attribute >> 4) & 0x07];
    ctx.fillRect(x, y, width, height);
    ctx.fillStyle = this.colors[attribute & 0x0f];
    if (isDrawnAsShape(code)) {
      drawShape(ctx, code, x, y, width, height);
      return;
    }
    const character = this.characters[code];
    if (character.trim() === '') return;
    const key = `${character}${width}x${height}`;
    let place = this.places.get(key);
    if (place === undefined) {
      place = placeGlyph(ctx, character, width, height, this.fit);
      this.places.set(key, place);
    }
    const [scaleX, scaleY, dx, dy] = place;
    ctx.save();
    ctx.font = this.fit.font;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'alphabetic';
    ctx.setTransform(scaleX, 0, 0, scaleY, x + dx, y + dy);
    ctx.fillText(character, 0, 0);
    ctx.restore();
  }

  updateMirror() {
    const changed = [];
    for (let r = 0; r < kRows; ++r) {
      let text = '';
      for (let c = 0; c < kColumns; ++c) text += this.characters[this.video[(r * kColumns + c) * 2]];
      if (text !== this.mirrorText[r]) {
        this.mirrorText[r] = text;
        this.rows[r].textContent = text;
        changed.push(r + 1);
      }
    }
    if (changed.length > 0) this.onRows(changed);
  }

  startOrStopBlink() {
    if (this.cursor.shown && this.blinkTimer === null) {
      this.blinkTimer = setInterval(() => (this.cursor.visible ? this.hideCursor() : this.showCursor()),
                                    kCursorBlinkMs);
    } else if (!this.cursor.shown && this.blinkTimer !== null) {
      clearInterval(this.blinkTimer);
      this.blinkTimer = null;
    }
  }

  showCursor() {
    this.cursor.visible = true;
    this.drawCursor();
  }

  hideCursor() {
    if (!this.cursor.visible) return;
    this.cursor.visible = false;
    const { row, column } = this.cursor;
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    const at = ((row - 1) * kColumns + (column - 1)) * 2;
    this.drawCell(this.ctx, row, column, this.drawn[at], this.drawn[at + 1]);
  }

  drawCursor() {
    const { row, column } = this.cursor;
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    const { x, y, width, height } = this.cellBox(row, column);
    const cell = this.cellAt(row, column);
    const thickness = Math.max(1, Math.round((height * kCursorDots) / kDotRows));
    this.ctx.fillStyle = this.colors[cell.fg];
    this.ctx.fillRect(x, y + height - thickness - Math.round(height / kDotRows), width, thickness);
  }
}
