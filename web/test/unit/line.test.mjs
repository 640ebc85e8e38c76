// The line discipline: what each run of keys hands to the program, and the
// echo that keeps the terminal equal to the line.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { beginLine, newLine, resize, takeKeys } from '../../src/line.js';

test('keys make lines as a terminal line discipline does', () => {
  // [keys, lines handed over, ended, the line left being typed]
  const cases = [
    ['12\r', ['12\n'], false, ''],
    ['1\r2\r3', ['1\n', '2\n'], false, '3'],
    ['a\r\nb\n', ['a\n', 'b\n'], false, ''], // CR LF is one line end
    ['\r\r', ['\n', '\n'], false, ''],
    ['123\x7f\x7f4\r', ['14\n'], false, ''],
    ['\x7f\x7fx', [], false, 'x'], // Backspace on an empty line does nothing
    ['55\x152\r', ['2\n'], false, ''], // Ctrl+U
    ['1 22  \x17\x17x', [], false, 'x'], // Ctrl+W: blanks, then the word
    ['1 22  \x17', [], false, '1 '],
    ['7\x04', ['7'], false, ''], // Ctrl+D hands over the line so far
    ['\x04rest', [], true, ''], // ...and on an empty line ends the input
    ['1\x1b[A\x1b[D\x1bOP\x1bx\x1b[3~2\r', ['12\n'], false, ''], // escape sequences put nothing
    ['\x03\x01a\tb', [], false, 'a\tb'], // other controls are dropped, Tab kept
    ['é\u{1F600}\x7f\x7fz', [], false, 'z'], // Backspace takes a whole character
  ];
  for (const [keys, lines, ended, edit] of cases) {
    const s = newLine(100);
    const r = takeKeys(s, keys);
    assert.deepEqual(r.lines, lines, JSON.stringify(keys));
    assert.equal(r.ended, ended, JSON.stringify(keys));
    assert.equal(s.edit, edit, JSON.stringify(keys));
  }
});

test('only the keys before the first line end handed over are echoed', () => {
  const s = newLine(100);
  assert.equal(takeKeys(s, '12').echo, '12');
  const r = takeKeys(s, '3\r4\r56');
  assert.equal(r.echo, '3');
  assert.deepEqual(r.lines, ['123\n', '4\n']);
  // Once the program waits again, the page shows what is left of the line.
  assert.equal(beginLine(s, 15), '56');
});

test('an erase moves back across the rows a long line wraps over', () => {
  // The cursor positions below are worked out by hand on a 100-column
  // terminal, the line starting after a 31-cell prompt.
  const cases = [
    // [typed, erase keys, echo of the erase]
    ['ab', '\x7f', '\r\x1b[32C\x1b[J'], // back to cell 32 of the same row
    [' '.repeat(98) + '5' + '1111', '\x7f'.repeat(4), '\r\x1b[30C\x1b[J'], // cell 30 of the second row
    ['x'.repeat(69), '\x7f', '\r\x1b[99C\x1b[J'], // the cursor on the last cell, its wrap pending
    ['x'.repeat(70), '\x7f', '\r\x1b[J'], // the one character on the second row
    ['x'.repeat(169), '\x15', '\x1b[1A\r\x1b[31C\x1b[J'], // two full rows, the wrap pending
    ['x'.repeat(170), '\x15', '\x1b[2A\r\x1b[31C\x1b[J'],
    ['\t\t', '\x7f', '\r\x1b[32C\x1b[J'], // tab stops at 32, then 40
    // A tab on a row's last cell, the wrap pending, moves the cursor nowhere:
    // its erase clears from that cell and writes the x there again.
    ['x'.repeat(69) + '\t', '\x7f', '\r\x1b[99C\x1b[Jx'],
    ['x'.repeat(169) + '\t', '\x7f', '\r\x1b[99C\x1b[Jx'],
    ['x'.repeat(68) + '\t', '\x7f', '\r\x1b[99C\x1b[J'], // the tab to the last cell
    ['x'.repeat(61) + '\t', '\x7f', '\r\x1b[92C\x1b[J'], // to the last tab stop, 96
  ];
  for (const [typedText, keys, echo] of cases) {
    const s = newLine(100);
    beginLine(s, 31);
    takeKeys(s, typedText);
    // Each erase key is one batch here, so the echo is the last one's.
    let last = '';
    for (const k of keys) last = takeKeys(s, k).echo;
    assert.equal(JSON.stringify(last), JSON.stringify(echo), `${typedText.length} typed`);
  }
});

test('after a resize an erase counts rows on the new width', () => {
  const s = newLine(100);
  beginLine(s, 31);
  takeKeys(s, 'x'.repeat(100)); // 131 cells: two rows of 100, or three of 50
  resize(s, 50);
  assert.equal(takeKeys(s, '\x15').echo, '\x1b[2A\r\x1b[31C\x1b[J');
});
