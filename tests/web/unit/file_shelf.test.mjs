// The files given to the page, found by the name typed at the prompt.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { FileShelf, kFolder, kNoSuchFile, kUnreadable } from '../../../src/platform/web/page/file_shelf.js';

function file(name, text) {
  return { name, arrayBuffer: async () => new TextEncoder().encode(text).buffer };
}

test('a typed name finds its file by the same name, or by the only one that differs in case', async () => {
  let listed = [];
  const shelf = new FileShelf((files) => { listed = files; });
  const broken = { name: 'broken.txt', arrayBuffer: async () => { throw new Error('gone'); } };
  await shelf.add([file('Lesson.TXT', 'CQ CQ'), file('a.txt', 'A'), file('A.TXT', 'B'),
                   file('cafe\u0301.txt', 'E'), file('box', ''), broken], new Set(['box']));
  const cases = [
    ['Lesson.TXT', 5, 'CQ CQ'],
    ['LESSON.TXT', 5, 'CQ CQ'],
    ['lesson.txt', 5, 'CQ CQ'],
    ['a.txt', 1, 'A'],
    ['A.TXT', 1, 'B'],
    // Two names differ from this one in case alone: neither is meant more than the other.
    ['a.Txt', kNoSuchFile, ''],
    // Typed as one character, stored as a letter and an accent: the same name.
    ['caf\u00e9.txt', 1, 'E'],
    ['box', kFolder, ''],
    ['broken.txt', kUnreadable, ''],
    ['missing.txt', kNoSuchFile, ''],
  ];
  for (const [name, size, text] of cases) {
    assert.equal(shelf.size(name), size, name);
    assert.equal(new TextDecoder().decode(shelf.bytes(name)), text, name);
  }
  assert.deepEqual(listed.map((f) => [f.name, f.size, f.problem !== null]), [
    ['Lesson.TXT', 5, false], ['a.txt', 1, false], ['A.TXT', 1, false], ['café.txt', 1, false],
    ['box', null, true], ['broken.txt', null, true],
  ]);
});
