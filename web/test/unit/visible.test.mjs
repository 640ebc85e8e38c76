// The visible form of input: what the terminal is handed for the bytes a
// person typed, pasted or opened from a link, and the line discipline's
// and the screen's use of it. Expected forms are written out by hand.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { visibleBytes, visibleText } from '../../src/visible.js';
import { beginLine, newLine, takeKeys } from '../../src/line.js';
import { screenOf, withoutColour } from '../../src/screen.js';

const latin1 = (b) => Buffer.from(b).toString('latin1');

test('every byte that is not printable text has a visible form, and only those', () => {
  // [bytes, the visible form as bytes (latin1 here)]
  const cases = [
    [[0x31, 0x2e, 0x35, 0x20, 0x09, 0x7e], '1.5 \t~'], // printable ASCII and Tab as they are
    [[0x00, 0x01, 0x07, 0x0d, 0x1b, 0x1f, 0x7f], '^@^A^G^M^[^_^?'],
    [[0x1b, 0x5b, 0x32, 0x4a], '^[[2J'],
    [[0xc2, 0x80, 0xc2, 0x9b, 0xc2, 0x9d, 0xc2, 0x9f], 'M-^@M-^[M-^]M-^_'], // C1 controls as UTF-8
    [[0xc2, 0xa0, 0xc3, 0xa9], '\xc2\xa0\xc3\xa9'], // U+00A0 and é: printable, kept
    [[0xe2, 0x88, 0x92, 0xf0, 0x9f, 0x98, 0x80], '\xe2\x88\x92\xf0\x9f\x98\x80'], // minus sign, an emoji
    [[0x80, 0x9b, 0x9f], 'M-^@M-^[M-^_'], // stray continuation bytes
    [[0xe9, 0x41], 'M-iA'], // a Latin-1 é: not UTF-8
    [[0xff, 0xfe, 0xa0], 'M-^?M-~M- '],
    [[0xc0, 0xaf], 'M-@M-/'], // an overlong form
    [[0xed, 0xa0, 0x80], 'M-mM- M-^@'], // a surrogate
    [[0xf4, 0x90, 0x80, 0x80], 'M-tM-^PM-^@M-^@'], // beyond U+10FFFF
    [[0xe2, 0x82], 'M-bM-^B'], // cut short at the end
    [[0xe2, 0x82, 0x41], 'M-bM-^BA'], // cut short before a letter
    [[0xc2], 'M-B'],
  ];
  for (const [bytes, shown] of cases) {
    assert.equal(latin1(visibleBytes(Uint8Array.from(bytes))), shown, JSON.stringify(bytes));
    // No byte below the space but Tab, no DEL, no C1 code point is left.
    const text = new TextDecoder().decode(visibleBytes(Uint8Array.from(bytes)));
    assert.doesNotMatch(text, /[\x00-\x08\x0a-\x1f\x7f-\x9f]/, JSON.stringify(bytes));
  }
  // A string goes as its UTF-8 bytes; a lone surrogate as U+FFFD.
  assert.equal(visibleText('a\x1b]52;c;?\x07\u009b\ud800'), 'a^[]52;c;?^GM-^[\ufffd');
});

test('the line discipline echoes in visible form, and a paste is text', () => {
  // [data, pasted, lines handed over, echo, line left, its echo on the next prompt]
  const cases = [
    ['1\u009b2J', false, [], '1M-^[2J', '1\u009b2J', '1M-^[2J'], // a C1 control from a key is text shown
    ['\x1b[2J1', false, [], '1', '1', '1'], // a key's escape sequence puts nothing
    ['1 \x1b[2J\x07\r', true, ['1 \x1b[2J\x07\n'], '1 ^[[2J^G', '', ''], // pasted, it is text
    ['a\r\nb\rc\nd', true, ['a\n', 'b\n', 'c\n'], 'a', 'd', 'd'],
    ['x\x7f\x15\x04\x17y', true, [], 'x^?^U^D^Wy', 'x\x7f\x15\x04\x17y', 'x^?^U^D^Wy'], // no edit in a paste
    ['\u009d52;c;?\u009c', true, [], 'M-^]52;c;?M-^\\', '\u009d52;c;?\u009c', 'M-^]52;c;?M-^\\'],
  ];
  for (const [data, pasted, lines, echo, edit, again] of cases) {
    const s = newLine(100);
    const r = takeKeys(s, data, pasted);
    assert.deepEqual(r.lines, lines, JSON.stringify(data));
    assert.equal(r.echo, echo, JSON.stringify(data));
    assert.equal(s.edit, edit, JSON.stringify(data));
    assert.equal(beginLine(s, 0), again, JSON.stringify(data));
  }
});

test('an erase after a control moves back over its visible form', () => {
  // On a 100-column terminal, the line after a 31-cell prompt: ^[ takes two
  // cells and M-^[ four, so the erase of the letter after them lands on
  // cell 31 + 2 + 4 = 37.
  const s = newLine(100);
  beginLine(s, 31);
  takeKeys(s, '\x1b\u009bz', true);
  assert.equal(takeKeys(s, '\x7f').echo, '\r\x1b[37C\x1b[J');
  assert.equal(takeKeys(s, '\x7f').echo, '\r\x1b[33C\x1b[J'); // and over M-^[
});

test('the screen shows lines read in visible form, the output as it is', () => {
  const input = new TextEncoder().encode('1 \x1b]52;c;?\x07\n\u00e9\u009b\n');
  const output = new TextEncoder().encode('P1: \r\nP2: \r\nend\r\n');
  const error = new TextEncoder().encode('Exception\r\n');
  // The second line read in two reads that cut é in two, no output between.
  const reads = [{ outputAt: 6, start: 0, end: 12 }, { outputAt: 12, start: 12, end: 13 }, { outputAt: 12, start: 13, end: 17 }];
  const screen = screenOf({ output, error, reads }, input, true);
  assert.equal(latin1(screen),
    'P1: \r\n1 ^[]52;c;?^G\r\nP2: \r\n\xc3\xa9M-^[\r\nend\r\n\x1b[1;31mException\r\n\x1b[0m');
  assert.equal(latin1(withoutColour(screen, error)), 'P1: \r\n1 ^[]52;c;?^G\r\nP2: \r\n\xc3\xa9M-^[\r\nend\r\nException\r\n');
  assert.equal(latin1(screenOf({ output, error, reads }, input, true, false)), latin1(withoutColour(screen, error)));
});
