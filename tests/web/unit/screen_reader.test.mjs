// What a screen reader is told when rows of the text screen change: the words that are new, the
// frame left out, and the row of the highlighted entry named as the current one.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { newWords, ScreenReader } from '../../../src/platform/web/page/screen_reader.js';

const row = (text) => text.padEnd(80);

test('a changed row gives the words that are new to it', () => {
  const cases = [
    ['the echo grows by a letter', 'Q R', 'Q R S', 'S'],
    ['a row written anew', '', '║            Right         ║', 'Right'],
    ['a new answer over an old one', 'Wrong', 'Very Good', 'Very Good'],
    ['only the frame', '', '╔════════════╗', ''],
    ['a row cleared', 'Right', '', ''],
    ['the same words in another place', '  Enter Your Selection', 'Enter Your Selection   ', ''],
  ];
  for (const [name, before, after, heard] of cases) assert.equal(newWords(row(before), row(after)), heard, name);
});

// Rows as the page has them: elements whose attributes the reader sets.
function fakeRows() {
  return Array.from({ length: 25 }, () => {
    const attributes = new Map();
    return {
      attributes,
      setAttribute: (name, value) => attributes.set(name, value),
      removeAttribute: (name) => attributes.delete(name),
    };
  });
}

test('the highlighted entry is the current one, and a highlight that moves is heard', () => {
  const rows = fakeRows();
  const region = { textContent: '' };
  const reader = new ScreenReader(rows, region);
  const texts = Array.from({ length: 25 }, () => row(''));
  texts[0] = row('╔══════╗');
  texts[6] = row('     0. To Exit Program');
  texts[8] = row('     1. Introduction');
  // Grey behind the letters of one row: the highlight.
  let highlighted = 7;
  const cells = (r, c) => ({ bg: r === highlighted && c >= 6 && c <= 22 ? 7 : 1 });
  reader.update([1, 7, 9], texts, cells, 1);
  assert.equal(region.textContent, '0. To Exit Program, current entry. 1. Introduction');
  assert.equal(rows[0].attributes.get('aria-hidden'), 'true');
  assert.equal(rows[6].attributes.get('aria-current'), 'true');

  highlighted = 9;
  reader.update([], texts, cells, 1);
  assert.equal(region.textContent, '1. Introduction, current entry');
  assert.equal(rows[6].attributes.has('aria-current'), false);
  assert.equal(rows[8].attributes.get('aria-current'), 'true');
});
