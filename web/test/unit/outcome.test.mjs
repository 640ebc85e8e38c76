// What a run came to, read from the native program's own output, report and
// status; and the solution's numbers in ordinary decimal notation.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { decimalOf, outcomeOf, spreadsheetText, statusText, tokenRead, visibleToken } from '../../src/outcome.js';
import { nativeProgram } from '../../chromium.mjs';
import { exactDecimal } from '../exact.mjs';

const bytes = (s) => new TextEncoder().encode(s);
const noNative = !existsSync(nativeProgram) && 'no native program';

test('the program\'s form in decimal notation keeps exactly the digits printed', () => {
  const z = (k) => '0'.repeat(k);
  // [program's form, decimal], worked out by hand.
  const cases = [
    ['-9.99999999999999E-0001', '-0.999999999999999'], // never rounded to -1
    [' 1.00000000000000E+0000', '1'],
    ['-2.50000000000000E+0000', '-2.5'],
    [' 1.00000000000000E-0001', '0.1'],
    [' 3.33333333333333E-0001', '0.333333333333333'],
    [' 1.50000000000000E+0001', '15'],
    [' 0.00000000000000E+0000', '0'],
    ['-0.00000000000000E+0000', '-0'], // the program's negative zero keeps its sign
    [' 1.23456789012345E+0013', '12345678901234.5'],
    [' 1.23456789012345E+0014', '123456789012345'], // the point after the last digit
    [' 1.23456789012345E+0017', '123456789012345000'],
    [' 4.24088452021159E+0015', '4240884520211590'],
    [' 1.00000000000001E-0005', '0.0000100000000000001'],
    [' 1.79769313486232E+0308', '179769313486232' + z(294)],
    [' 2.22507385850720E-0308', '0.' + z(307) + '22250738585072'],
    [' 4.94065645841247E-0324', '0.' + z(323) + '494065645841247'],
    ['-9.99999999999997E-0311', '-0.' + z(310) + '999999999999997'],
    ['                   +Inf', '+Inf'],
    ['                   -Inf', '-Inf'],
    ['                    Nan', 'NaN'],
    ['1.5', null],
    ['', null],
    [' 1.5E+', null],
  ];
  for (const [form, decimal] of cases) assert.equal(decimalOf(form), decimal, form);
});

test('decimal notation is the exact value of the printed digits over every exponent', () => {
  let seed = 7;
  const next = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0);
  for (let e = -324; e <= 308; ++e) {
    for (const sign of [' ', '-']) {
      const digits = String(1 + (next() % 9)) + '.' + String(next() % 1e7).padStart(7, '0') + String(next() % 1e7).padStart(7, '0');
      const form = `${sign}${digits}E${e < 0 ? '-' : '+'}${String(Math.abs(e)).padStart(4, '0')}`;
      const decimal = decimalOf(form);
      assert.equal(decimal, exactDecimal(form), form);
      // Both texts stand for one value, so both name the same double.
      assert.equal(Number(decimal), Number(form.replace(/^ /, '')), form);
    }
  }
});

test('X for a spreadsheet: one number a line, or a row with tabs', () => {
  const x = [{ decimal: '-0.999999999999999' }, { decimal: '15' }, { decimal: '-0' }];
  assert.equal(spreadsheetText(x, 'column'), '-0.999999999999999\n15\n-0\n');
  assert.equal(spreadsheetText(x, 'row'), '-0.999999999999999\t15\t-0\n');
});

test('the token a read took: blanks and empty lines skipped, the rest of its line dropped, 26 ends the input', () => {
  // [input, index of the read, token (null: the input ended first), cut]
  const cases = [
    ['2\n1\nabc\n', 2, 'abc', false],
    ['2\n\n\n  \t1e x\n', 1, '1e', false],
    ['2 junk 3\nq\n', 1, 'q', false],
    ['2\r\n1,5\r\n', 1, '1,5', false],
    ['2\n1\n', 2, null, false],
    ['2\n1\x1aabc\n', 1, '1', false],
    ['2\n1\x1aabc\n', 2, null, false],
    ['2\n\x1a1\n', 1, null, false], // nothing after the mark is read
    ['2\n' + 'a'.repeat(70) + '\n', 1, 'a'.repeat(64), true], // a real's token is at most 64 bytes
    ['1'.repeat(33) + '\n', 0, '1'.repeat(32), true], // the order's at most 32
    ['2\n\x00\x1f\x7f\n', 1, '\x7f', false], // NUL to 31 are blanks, DEL is not
  ];
  for (const [input, index, token, cut] of cases) {
    const r = tokenRead(bytes(input), index);
    assert.deepEqual(r && { token: new TextDecoder('latin1').decode(r.token), cut: r.cut },
      token === null ? null : { token, cut }, JSON.stringify(input));
  }
  assert.equal(visibleToken(bytes('a\x1b[2J\x7f\u009b')), 'a^[[2J^?M-^[');
});

// What the native program makes of an input, read back as English.
function outcomeOfNative(input) {
  const r = spawnSync(nativeProgram, [], { input });
  return outcomeOf({ status: r.status, output: r.stdout, error: r.stderr, input: bytes(input) });
}

test('every outcome of a run in plain English, from the native program\'s output, report and status',
  { skip: noNative }, () => {
    const order12 = (k, bad) => ['12', ...Array.from({ length: k - 1 }, () => '1'), bad].join('\n') + '\n';
    // [input, kind, summary]
    const cases = [
      ['2\n1\n1\n1\n1\n1\n2\n0\n', 'inconsistent', 'No solution: the system is inconsistent.'],
      ['2\n1\n1\n1\n1\n1\n1\n0\n', 'indeterminate', 'Infinitely many solutions: the system is consistent but does not fix X.'],
      ['1\n', 'indeterminate', 'Infinitely many solutions: the system is consistent but does not fix X.'], // the rest read as 0
      ['1\n2\n4\n0\n', 'solution', 'The system has one solution: X has 1 value.'],
      ['0\n', 'failed', 'The order 0 is outside 1 to 50.'],
      ['', 'failed', 'The order 0 is outside 1 to 50.'],
      ['51\n', 'failed', 'The order 51 is outside 1 to 50.'],
      ['-2147483648\n', 'failed', 'The order -2147483648 is outside 1 to 50.'],
      ['x\n', 'failed', 'The answer to the order is not a number: "x" was typed.'],
      ['2.0\n', 'failed', 'The answer to the order is not a number: "2.0" was typed.'],
      ['2\n1\n1,5\n', 'failed', 'The answer to A[1][2] is not a number: "1,5" was typed.'],
      ['2\n1\n2\n3\n4\n5\n\n\n  --6 7\n', 'failed', 'The answer to B[2] is not a number: "--6" was typed.'],
      ['1\n2\n4\nzz\n', 'failed', 'The answer to the closing number (the one the program waits for after the result) is not a number: "zz" was typed.'],
      ['2\n1\n1\n1\n1\n1\n2\nno\n', 'failed', 'The answer to the closing number (the one the program waits for after the result) is not a number: "no" was typed.'],
      // From order 12 on, "Entre com A112" is row 1, column 12 or row 11, column 2.
      [order12(12, 'bad'), 'failed', 'The answer to A[1][12] is not a number: "bad" was typed.'],
      [order12(122, 'bad'), 'failed', 'The answer to A[11][2] is not a number: "bad" was typed.'],
      ['2\n1\n' + 'y'.repeat(80) + '\n', 'failed', `The answer to A[1][2] is not a number: "${'y'.repeat(64)}…" was typed.`],
      // ESC and BEL are blanks to the program; DEL and a C1 control are not.
      ['2\n\x1b]52;c;aGk=\x07\n', 'failed', 'The answer to A[1][1] is not a number: "]52;c;aGk=" was typed.'],
      ['2\n\x1b[2J\u009b\x7f\n', 'failed', 'The answer to A[1][1] is not a number: "[2JM-^[^?" was typed.'],
      ['1\n1e400\n', 'failed', 'The number typed for A[1][1] is beyond the range of a double.'],
      ['1\n1\n-1.2e4932\n', 'failed', 'The number typed for B[1] is beyond the range of a double.'],
      ['1\n2\n4\n1e400\n', 'failed', 'The number typed for the closing number (the one the program waits for after the result) is beyond the range of a double.'],
      ['2\n1e308\n1e308\n-1e308\n1e308\n1\n1\n0\n', 'failed', 'A result computed during elimination is beyond the range of a double.'],
      ['1\n1e-300\n1e300\n0\n', 'failed', 'A result computed during back substitution is beyond the range of a double.'],
      ['2\n1e5120\n1\n1\n1\n1\n1\n0\n', 'failed', 'An infinity met an operation that has no defined result, during elimination.'],
    ];
    for (const [input, kind, summary] of cases) {
      const o = outcomeOfNative(input);
      assert.equal(o.kind, kind, JSON.stringify(input));
      assert.equal(o.summary, summary, JSON.stringify(input));
      if (kind !== 'solution') assert.deepEqual(o.x, [], JSON.stringify(input));
    }
    assert.match(outcomeOfNative('').detail, /an input that ends before it gives 0\.$/);
    assert.match(outcomeOfNative('51\n').detail, /from 1 to 50\.$/);
  });

test('a solution: X named x1 to xn, each value the program\'s digits in decimal notation', { skip: noNative }, () => {
  // 3x = 1 gives the program's third, 1e-300 x = 1 a number of some 300
  // digits before the point; -0 over a pivot of 1 stays negative zero, as
  // does 0 over -1.
  const cases = [
    ['1\n3\n1\n0\n', [' 3.33333333333333E-0001'], ['0.333333333333333']],
    ['1\n1\n-0\n0\n', ['-0.00000000000000E+0000'], ['-0']],
    ['2\n1\n2\n3\n4\n5\n6\n0\n', null, null],
    ['1\n1e-300\n1\n0\n', null, null],
    ['1\n-1\n0\n0\n', ['-0.00000000000000E+0000'], ['-0']],
  ];
  for (const [input, forms, decimals] of cases) {
    const r = spawnSync(nativeProgram, [], { input });
    const printed = r.stdout.toString('latin1').split('\r\nX:\r\n')[1].split('\r\n').slice(0, -1);
    const o = outcomeOfNative(input);
    assert.equal(o.kind, 'solution');
    assert.deepEqual(o.x.map((v) => v.program), forms ?? printed, input);
    assert.deepEqual(o.x.map((v) => v.name), printed.map((_, i) => `x${i + 1}`));
    assert.deepEqual(o.x.map((v) => v.decimal), decimals ?? printed.map(exactDecimal), input);
  }
});

test('every whole-run case file comes to an outcome said in particular, never the general words', { skip: noNative }, () => {
  const dir = join(dirname(fileURLToPath(import.meta.url)), '../../../tests/cases');
  const unescape = (v) => Buffer.from(v.replace(/\\(x[0-9a-fA-F]{2}|.)/g, (_, e) =>
    e[0] === 'x' ? String.fromCharCode(parseInt(e.slice(1), 16)) : { n: '\n', r: '\r', t: '\t', '\\': '\\' }[e]), 'latin1');
  const names = readdirSync(dir).filter((n) => n.endsWith('.case'));
  assert.ok(names.length > 30);
  for (const name of names) {
    const text = readFileSync(join(dir, name), 'latin1');
    const input = unescape(text.split(/\r?\n/).find((l) => l.startsWith('input:')).slice(6).replace(/^ /, ''));
    const r = spawnSync(nativeProgram, [], { input });
    const o = outcomeOf({ status: r.status, output: r.stdout, error: r.stderr, input });
    assert.notEqual(o.kind, 'finished', name);
    assert.doesNotMatch(o.summary, /^The run failed/, name);
    assert.equal(o.kind === 'failed', r.status === 1, name);
    const verdict = /^verdict: (\w+)/m.exec(text)?.[1];
    if (verdict && r.status === 0) assert.equal(o.kind, { none: 'solution', indeterminate: 'indeterminate', inconsistent: 'inconsistent' }[verdict], name);
  }
});

test('the status line names the outcome, never the exit status alone', () => {
  const cases = [
    [{ kind: 'solution', status: 0 }, 'Solved (exit status 0): press Enter or New run for another run'],
    [{ kind: 'inconsistent', status: 0 }, 'No solution: inconsistent (exit status 0): press Enter or New run for another run'],
    [{ kind: 'indeterminate', status: 0 }, 'Infinitely many solutions (exit status 0): press Enter or New run for another run'],
    [{ kind: 'failed', status: 1 }, 'Failed (exit status 1): press Enter or New run for another run'],
  ];
  for (const [outcome, text] of cases) assert.equal(statusText(outcome), text);
  const stopped = outcomeOf({ status: null, output: new Uint8Array(0), fault: 'RuntimeError: unreachable' });
  assert.equal(stopped.kind, 'failed');
  assert.equal(stopped.summary, 'The run stopped: RuntimeError: unreachable.');
  assert.equal(outcomeOf({ status: null, output: bytes('Entre com a ordem da matriz A: \r\n') }).kind, 'waiting');
});
