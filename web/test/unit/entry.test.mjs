// The matrix entry and the link's fragment.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { test } from 'node:test';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { numberCheck, parseEntry } from '../../src/matrix.js';
import { isTable } from '../../src/table.js';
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
    // Decimal commas between tabs or semicolons: only the comma becomes a
    // period, every digit kept.
    ['1\t2,5\t3\r\n4\t-0,000001\t6,0\r\n', '', '2\n1\n2.5\n4\n-0.000001\n3\n6.0\n0\n'],
    ['1;2,50;3e-2\n4;5;6,125E+3', '', '2\n1\n2.50\n4\n5\n3e-2\n6.125E+3\n0\n'],
    ['1\t,5\n', '', '1\n1\n.5\n0\n'], // no digit before the comma, as the program reads .5
    ['1\t-,5\n', '', '1\n1\n-.5\n0\n'],
    ['1\t5,\n', '', '1\n1\n5.\n0\n'],
    ['1,5\t2\n3\t4,5', '6,5\n7', '2\n1.5\n2\n3\n4.5\n6.5\n7\n0\n'], // B from one column: A's decimal commas
    ['1,5;2,5', '', '1\n1.5\n2.5\n0\n'],
    // A spreadsheet's export: a byte-order mark, quoted cells, empty cells
    // at the ends of rows, a minus sign, CR LF.
    ['\ufeff"1,5";"2";3;;\r\n4;\u22125;"6";\r\n;;;\r\n', '', '2\n1.5\n2\n4\n-5\n3\n6\n0\n'],
    ['\ufeff"1.5","-2",3,,\n4,5e\u22123,6', '', '2\n1.5\n-2\n4\n5e-3\n3\n6\n0\n'],
    ['"1 ""2""'.slice(0, 0) + '"7"\t"8"\t\t', '', '1\n7\n8\n0\n'],
    ['1 2 3\n4 5 6', '  \n \t\n', '2\n1\n2\n4\n5\n3\n6\n0\n'], // a B box of blanks only is empty
    ['1 ' + '9'.repeat(64), '', '1\n1\n' + '9'.repeat(64) + '\n0\n'], // 64 characters: read whole
    ['1.7976931348623157e308 1', '', '1\n1.7976931348623157e308\n1\n0\n'], // the largest double
    ['1 4.9e-324 1e-5119 -1e-99999', '', null], // below the range: a row of 4 for order 1, refused for its width only
  ];
  for (const [a, b, input] of cases) {
    const r = parseEntry(a, b);
    if (input === null) {
      assert.deepEqual(r.problems.map((p) => p.message), ['4 numbers, 2 expected (A, then B)'], JSON.stringify(a));
      continue;
    }
    assert.deepEqual(r.problems, [], JSON.stringify(a));
    assert.deepEqual(r.notes, [], JSON.stringify(a));
    assert.equal(r.input, input, JSON.stringify(a));
  }
});

test('the entry says where a row is short or a token is not a number', () => {
  // [A, B, order found, the problems, each "where: message"]
  const cases = [
    ['1 2 3\n4 5', '', 2, ['A line 2: 2 numbers, 3 expected (A, then B)']],
    ['1 2 3\n4 5 6 7', '', 2, ['A line 2: 4 numbers, 3 expected (A, then B)']], // too many
    ['1 2 3\n4 5 6', '7', 2, ['A line 1: 3 numbers, 2 expected (A only, as B has its own box)',
      'A line 2: 3 numbers, 2 expected (A only, as B has its own box)', 'B: 1 number, 2 expected']],
    ['1 2\n3 4', '5', 2, ['B: 1 number, 2 expected']],
    ['1 2\n3 4', '5 6\n7', 2, ['B: 3 numbers, 2 expected']], // too many in B
    ['1 2\n3 4', '  \n\t', 2, ['A line 1: 2 numbers, 3 expected (A, then B)', 'A line 2: 2 numbers, 3 expected (A, then B)']],
    ['1 x 3\n4 5 1e', '', 2, ['A line 1, number 2: "x" is not a number', 'A line 2, number 3: "1e" is not a number']],
    ['+ 1', '', 1, ['A line 1, number 1: "+" is not a number']],
    ['1 ' + '9'.repeat(65), '', 1,
      ['A line 1, number 2: "999999999999…" is longer than 64 characters, the most the program reads as one number']],
    ['1\t' + '9'.repeat(63) + ',', '', 1, // 65 with its comma, 64 as the program reads it
      []],
    ['', '', 0, ['A: no rows yet']],
    // Fractions and thousands separators, by name, with what to write.
    ['1/3 2', '', 1, ['A line 1, number 1: "1/3" is a fraction: write it as a decimal number, such as 0.25 for 1/4']],
    ['1\t\u22121/3', '', 1, ['A line 1, number 2: "\u22121/3" is a fraction: write it as a decimal number, such as 0.25 for 1/4']],
    ['1\t1,234.5', '', 1, ['A line 1, number 2: "1,234.5" has a thousands separator: write 1234.5']],
    ['1;1.234,5', '', 1, ['A line 1, number 2: "1.234,5" has a thousands separator: write 1234.5']],
    ['1\t1,234,567', '', 1, ['A line 1, number 2: "1,234,567" has a thousands separator: write 1234567']],
    ['1\t-1 234 567,5', '', 1, ['A line 1, number 2: "-1 234 567,5" has a thousands separator: write -1234567.5']],
    ['1 1\u00a0000', '', 1, ['A line 1, number 2: "1\u00a0000" has a thousands separator: write 1000']],
    ["1 1'000.5", '', 1, ['A line 1, number 2: "1\'000.5" has a thousands separator: write 1000.5']],
    ['"1,500",2', '', 1, ['A line 1, number 1: "1,500" has a comma, but commas separate the columns here: ' +
      'write a decimal point (1.5), or separate the columns with semicolons or tabs']],
    // Commas as both separators and decimals.
    ['1,5 2,5 3', '', 1, ['A line 1: commas here could be decimal commas or separators: separate the numbers with ' +
      'semicolons or tabs, or write decimals with a point (1.5)', 'A line 1: 5 numbers, 2 expected (A, then B)']],
    ['1\t2,5\t3.5\n4\t5\t6', '', 2, ['A line 1, number 3: some numbers have a decimal comma and some a point: ' +
      'write every decimal with the same one']],
    ['1;;2', '', 1, ['A line 1, number 2: an empty cell: fill it in or delete it']],
    ['1;"2;3', '', 1, ['A line 1: a double quote is not closed', 'A line 1: 1 number, 2 expected (A, then B)']],
    // Beyond the double range once rounded to a double, or beyond the
    // extended range inside the read.
    ['1 1e4000', '', 1, ['A line 1, number 2: "1e4000" is beyond the range of a double (about 1.8e308 at most)']],
    ['1 -1.2e4932', '', 1, ['A line 1, number 2: "-1.2e4932" is beyond the range of a double (about 1.8e308 at most)']],
    ['1e309 1', '', 1, ['A line 1, number 1: "1e309" is beyond the range of a double (about 1.8e308 at most)']],
    ['1', '1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302700698555713669596228429148198608349364752927190741684443655107043427115596995080930428801779041744977920', 1, ['B line 1: "179769313486…" is longer than 64 characters, the most the program reads as one number']],
    ['1 17976931348623158079372897140531e277', '', 1, []], // the edge exactly: pointed out only (below)
    ['1 17976931348623160e292', '', 1, ['A line 1, number 2: "179769313486…" is beyond the range of a double (about 1.8e308 at most)']],
  ];
  for (const [a, b, order, problems] of cases) {
    const r = parseEntry(a, b);
    assert.equal(r.order, order, JSON.stringify(a));
    assert.deepEqual(r.problems.map((p) => `${p.where}: ${p.message}`), problems, JSON.stringify(a));
    assert.equal(r.input === null, problems.length > 0, JSON.stringify(a));
  }
  const big = Array.from({ length: 51 }, () => '1 '.repeat(52)).join('\n');
  assert.deepEqual(parseEntry(big).problems.map((p) => p.message), ['51 rows: the order is at most 50']);
});

test('what the program reads as an infinity, or may refuse at the edge of the range, is pointed out', () => {
  // [token, note]; each still runs.
  const cases = [
    ['1e5120', '"1e5120" is read as an infinity (its exponent is too large for any number)'],
    ['-0e5120', '"-0e5120" is read as an infinity (its exponent is too large for any number)'],
    ['10.0e5121', '"10.0e5121" is read as an infinity (its exponent is too large for any number)'],
    ['1.797693134862315807937289714053e308', '"1.7976931348…" is at the very edge of the range of a double: the program may refuse it'],
    ['-1.7976931348623158e308', '"-1.797693134…" is at the very edge of the range of a double: the program may refuse it'],
  ];
  for (const [token, note] of cases) {
    const r = parseEntry(`1 ${token}`);
    assert.deepEqual(r.problems, [], token);
    assert.deepEqual(r.notes.map((n) => n.message), [note], token);
    assert.equal(r.input, `1\n1\n${token}\n0\n`);
  }
  // Not an infinity: the digits after the point lower the scale below 5120.
  assert.equal(numberCheck('1.0e5120').blocking, true);
  assert.equal(numberCheck('0.0e5120'), null);
  assert.equal(numberCheck('1e-5119'), null);
});

test('the double range ends where the native program says', { skip: !existsSync(nativeProgram) && 'no native program' }, () => {
  // Tokens on both sides of the edge, from far to the last digits; each as
  // B of an order-1 system. A token refused here must fault natively with
  // overflow, one let through must run to the end; one pointed out at the
  // edge may do either.
  const edge = '179769313486231580793728971405303415079934132710037826936173778980444968292764750946649';
  const tokens = ['1e308', '1e309', '-1e309', '1.7976931348623157e308', '1.797693134862316e308', '1.79769313486232e308',
    '1.7976931348623159e308', '1.797693134862315e308', '0.00017976931348623157e312', '179769313486231570e291',
    '1e4932', '1.1e4932', '1.2e4932', '1e4933', '-1e5119', '4.9e-324', '1e-400', `${edge.slice(0, 1)}.${edge.slice(1, 30)}e308`,
    `${edge.slice(0, 1)}.${edge.slice(1, 16)}e308`, `0.${edge.slice(0, 20)}e309`];
  for (const token of tokens) {
    const check = numberCheck(token);
    const n = spawnSync(nativeProgram, [], { input: `1\n1\n${token}\n0\n` });
    const overflow = n.status === 1 && n.stderr.toString().includes('Floating point overflow');
    if (check && !check.blocking) continue;
    assert.equal(overflow, check !== null, `${token}: ${check?.message}`);
    if (!check) assert.equal(n.status, 0, token);
  }
});

test('an opened file fills the matrix entry when it is a table, and goes to the program otherwise', () => {
  // [content, a table]
  const cases = [
    ['1 2 3\n4 5 6\n', true],
    ['1,2,3\r\n4,5,6\r\n', true],
    ['1\t2,5\n', true],
    ['1;2;3\n4;5;6;7\n', true], // semicolons: a table, if a faulty one
    ['3 4\n', true], // order 1 with B
    ['2\n1\n2\n3\n4\n5\n6\n0\n', false],
    ['2 junk\n1 2\n', false],
    ['1 2 3\n4 5\n', false],
    ['', false],
    ['\x00\x01binary\xff', false],
  ];
  for (const [text, table] of cases) assert.equal(isTable(text), table, JSON.stringify(text));
  // No whole-run case file, all of them input typed at the prompts, is one.
  const dir = join(dirname(fileURLToPath(import.meta.url)), '../../../tests/cases');
  for (const name of readdirSync(dir).filter((n) => n.endsWith('.case'))) {
    const line = readFileSync(join(dir, name), 'latin1').split(/\r?\n/).find((l) => l.startsWith('input:'));
    const text = line.slice(6).trim().replace(/\\n/g, '\n').replace(/\\r/g, '\r').replace(/\\t/g, '\t');
    assert.equal(isTable(text), false, name);
  }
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
  for (const [asFile, ended] of [[false, false], [true, false], [false, true]]) {
    const back = decodeFragment(encodeFragment(all, asFile, ended));
    assert.deepEqual(back, { bytes: all, asFile, ended });
  }
  assert.equal(decodeFragment(''), null);
  assert.equal(decodeFragment('#top'), null);
  assert.deepEqual(decodeFragment('#input=%4'), { error: 'the link is damaged (a broken %-escape)' });
  assert.deepEqual(decodeFragment('#file=%zz'), { error: 'the link is damaged (a broken %-escape)' });
  assert.deepEqual(decodeFragment('#input=é'), { error: 'the link is damaged (a character that is not percent-encoded)' });
});
