// The matrix entry and the link's fragment.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { test } from 'node:test';
import { parseEntry } from '../../src/matrix.js';
import { decodeFragment, encodeFragment } from '../../src/fragment.js';
import { nativeProgram } from '../../chromium.mjs';

test('rows as copied from a spreadsheet or a CSV file become the typed lines', () => {
  // [A, B, the lines typed]
  const cases = [
    ['1 2 5\n3 4 6\n', '', '2\n1\n2\n3\n4\n5\n6\n0\n'],
    ['1\t2\t5\r\n3\t4\t6\r\n\r\n', '', '2\n1\n2\n3\n4\n5\n6\n0\n'], // a spreadsheet's tabs and CR LF
    ['1,2,5\n3, 4 ,6', '', '2\n1\n2\n3\n4\n5\n6\n0\n'], // CSV
    ['1;-2.5e3;.5\n\n3;4;6\n', '', '2\n1\n-2.5e3\n3\n4\n.5\n6\n0\n'], // a blank row is skipped
    ['1 2\n3 4', '5\n6', '2\n1\n2\n3\n4\n5\n6\n0\n'], // B in its own box, by rows...
    ['1 2\n3 4', '5 6', '2\n1\n2\n3\n4\n5\n6\n0\n'], // ...or on one row
    ['7 8', '', '1\n7\n8\n0\n'],
  ];
  for (const [a, b, input] of cases) {
    const r = parseEntry(a, b);
    assert.deepEqual(r.problems, [], JSON.stringify(a));
    assert.equal(r.input, input, JSON.stringify(a));
  }
});

test('the entry says where a row is short or a token is not a number', () => {
  // [A, B, order found, the problems, each "where: message"]
  const cases = [
    ['1\t2,5\t3\n4\t5\t6', '', 2, ['A line 1, number 2: "2,5" has a decimal comma: write 2.5']],
    ['1 2 3\n4 5', '', 2, ['A line 2: 2 numbers, 3 expected (A then B)']],
    ['1 2\n3 4', '5', 2, ['B: 1 numbers, 2 expected']],
    ['1 x 3\n4 5 1e', '', 2, ['A line 1, number 2: "x" is not a number', 'A line 2, number 3: "1e" is not a number']],
    ['+ 1', '', 1, ['A line 1, number 1: "+" is not a number']],
    ['1 ' + '9'.repeat(65), '', 1, ['A line 1, number 2: "999999999999…" is longer than 64 characters']],
    ['', '', 0, ['A: no rows yet']],
  ];
  for (const [a, b, order, problems] of cases) {
    const r = parseEntry(a, b);
    assert.equal(r.order, order, JSON.stringify(a));
    assert.deepEqual(r.problems.map((p) => `${p.where}: ${p.message}`), problems, JSON.stringify(a));
    assert.equal(r.input, null);
  }
  const big = Array.from({ length: 51 }, () => '1 '.repeat(52)).join('\n');
  assert.deepEqual(parseEntry(big).problems.map((p) => p.message), ['51 rows: the order is at most 50']);
});

test('an order-50 entry runs natively to the end', { skip: !existsSync(nativeProgram) && 'no native program' }, () => {
  const rows = Array.from({ length: 50 }, (_, i) =>
    Array.from({ length: 51 }, (_, j) => (i === j ? '4' : j === 50 ? String(i) : '0.5')).join('\t'));
  const r = parseEntry(rows.join('\r\n'));
  assert.equal(r.order, 50);
  assert.equal(r.input.split('\n').length, 1 + 2550 + 1 + 1);
  const n = spawnSync(nativeProgram, [], { input: r.input });
  assert.equal(n.status, 0);
  assert.match(n.stdout.toString('latin1'), /\r\nX:\r\n/);
});

test('a fragment keeps the input byte for byte and says how it was given', () => {
  assert.equal(encodeFragment(new TextEncoder().encode('2\n1.5e-3\n')), '#input=2%0A1.5e-3%0A');
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  for (const asFile of [false, true]) {
    const back = decodeFragment(encodeFragment(all, asFile));
    assert.deepEqual(back, { bytes: all, asFile });
  }
  assert.equal(decodeFragment(''), null);
  assert.equal(decodeFragment('#top'), null);
  assert.deepEqual(decodeFragment('#input=%4'), { error: 'the link is damaged (a broken %-escape)' });
  assert.deepEqual(decodeFragment('#file=%zz'), { error: 'the link is damaged (a broken %-escape)' });
  assert.deepEqual(decodeFragment('#input=é'), { error: 'the link is damaged (a character that is not percent-encoded)' });
});
