// What a screen reader hears of the text screen. The text layer keeps all 25 rows for find and
// copy; a reader is spared the rows that are only frame and box characters, is told which row
// holds the highlighted entry, and hears each change in a polite live region: a row that grew
// (the echo of a test, a typed answer) gives what was added, a row written anew ("Right",
// "Wrong", a menu drawn) gives its words.

// Code page 437's line, block and shade characters as Unicode: frames, bars, the receiver.
const kFrame = /[\u2500-\u259f]/g;
const kColumns = 80;

export function wordsOf(text) {
  return text.replace(kFrame, ' ').replace(/\s+/g, ' ').trim();
}

// What is new in a row that read `before` and now reads `after`, as a reader should hear it.
export function newWords(before, after) {
  const old = wordsOf(before);
  const now = wordsOf(after);
  if (now === '' || now === old) return '';
  if (old !== '' && now.startsWith(old)) return now.slice(old.length).trim();
  return now;
}

// The row of a highlighted entry: some of its lettered cells stand on a background other than
// the screen's own. `cells(row, column)` gives { code, bg }; `background` is the screen's.
export function isHighlighted(text, cells, row, background) {
  for (let column = 1; column <= kColumns; ++column) {
    if (wordsOf(text[column - 1]) === '') continue;
    if (cells(row, column).bg !== background) return true;
  }
  return false;
}

export class ScreenReader {
  // `rows` are the text layer's row elements, `region` the live region.
  constructor(rows, region) {
    this.rows = rows;
    this.region = region;
    this.texts = rows.map(() => '');
    this.current = 0;
  }

  // Rows `changed` (from 1) now read `texts`; `cells` and `background` tell the highlight.
  update(changed, texts, cells, background) {
    const heard = [];
    let current = 0;
    texts.forEach((text, i) => {
      if (isHighlighted(text, cells, i + 1, background)) current = current || i + 1;
    });
    for (const row of changed) {
      const text = texts[row - 1];
      const element = this.rows[row - 1];
      // Blank rows and rows of frame alone say nothing; find and copy still see them.
      if (wordsOf(text) === '') element.setAttribute('aria-hidden', 'true');
      else element.removeAttribute('aria-hidden');
      const words = newWords(this.texts[row - 1], text);
      this.texts[row - 1] = text;
      if (words !== '') heard.push(row === current ? `${words}, current entry` : words);
    }
    if (current !== this.current) {
      if (this.current) {
        this.rows[this.current - 1].removeAttribute('aria-current');
        this.rows[this.current - 1].removeAttribute('aria-description');
      }
      if (current) {
        this.rows[current - 1].setAttribute('aria-current', 'true');
        this.rows[current - 1].setAttribute('aria-description', 'current entry');
      }
      // A highlight that moved over rows that did not change is news as well.
      if (current && !changed.includes(current)) heard.push(`${wordsOf(texts[current - 1])}, current entry`);
      this.current = current;
    }
    if (heard.length > 0) this.region.textContent = heard.join('. ');
  }
}
