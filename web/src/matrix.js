// The matrix entry: A and B pasted or typed as rows of numbers, as copied
// from a spreadsheet or a CSV file (table.js reads the rows), turned into
// the lines a person types at the program's prompts. Every number is
// checked as the program will read it, so that what it would refuse is
// said before the run.

import { rowsOf } from './table.js';

import { MAX_ORDER, TOKEN_LIMIT } from './program.js';


// The program's real form: an optional sign with something after it,
// digits, a period with digits, an exponent with at least one digit.
const realForm = /^([+-]?)(?=.)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/;

// Where the double range ends once a value is rounded to a double: from
// 2^1024 - 2^970, half a unit above the largest double, the nearest double
// (ties to even) is 2^1024, and the store overflows.
const DOUBLE_EDGE = (1n << 1024n) - (1n << 970n);
// The program reads in extended precision, each step rounded, so its value
// can differ from the exact one by far less than this (relative); within
// it of the edge, only the program can tell.
const EDGE_BAND = 1n << 56n;
// From a scale of 5120 on (the exponent less the digits after the point),
// the reader gives an infinity; from -5120 down, zero.
const INFINITE_SCALE = 5120n;

const pow10 = (k) => 10n ** k;
const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;
const shortened = (token) => (token.length > 16 ? `${token.slice(0, 12)}…` : token);

// numberCheck(token) -> null, or { message, blocking }: a token the program
// refuses (not its form, too long, beyond the double range) blocks the
// run; one it reads as an infinity, or one at the very edge of the double
// range, is only pointed out.
export function numberCheck(token) {
  const m = realForm.exec(token);
  if (!m) return { message: `"${shortened(token)}" is not a number`, blocking: true };
  if (token.length > TOKEN_LIMIT)
    return { message: `"${shortened(token)}" is longer than ${TOKEN_LIMIT} characters, the most the program reads as one number`,
      blocking: true };
  const [, , whole = '', fraction = '', exponent = '0'] = m;
  const digits = BigInt((whole + fraction).replace(/^0+/, '') || '0');
  const scale = BigInt(exponent) - BigInt(fraction.length);
  if (scale >= INFINITE_SCALE)
    return { message: `"${shortened(token)}" is read as an infinity (its exponent is too large for any number)`,
      blocking: false };
  if (digits === 0n || scale <= -INFINITE_SCALE) return null;
  // |value| = digits * 10^scale, held against the edge: value / edge
  // against 1 +- 1 / EDGE_BAND, in integers.
  const [value, edge] = scale >= 0n ? [digits * pow10(scale), DOUBLE_EDGE] : [digits, DOUBLE_EDGE * pow10(-scale)];
  if (value * EDGE_BAND >= edge * (EDGE_BAND + 1n))
    return { message: `"${shortened(token)}" is beyond the range of a double (about 1.8e308 at most)`, blocking: true };
  if (value * EDGE_BAND > edge * (EDGE_BAND - 1n))
    return { message: `"${shortened(token)}" is at the very edge of the range of a double: the program may refuse it`,
      blocking: false };
  return null;
}

// parseEntry(aText, bText) -> { order, problems, notes, input }: order is
// the order found (0 when none); problems lists { where, message }, empty
// when the entry is whole; notes lists what is only pointed out, in the
// same form; input is then the text typed at the prompts: the order, A row
// by row, B, and a 0 for the closing pause. A B box of blanks only is
// empty: B is then A's last column.
export function parseEntry(aText, bText = '') {
  const a = rowsOf(aText);
  const separateB = bText.trim() !== '';
  const bRows = separateB ? rowsOf(bText, { sep: a.commas ? a.sep : undefined }) : { rows: [], problems: [] };
  const b = bRows.rows.flatMap((r) => r.tokens.map((t, k) => ({ line: r.line, t, named: r.named.has(k) })));
  const order = a.rows.length;
  const problems = [];
  const notes = [];
  const width = separateB ? order : order + 1;
  const place = (box, line, number) => `${box} line ${line}${number ? `, number ${number}` : ''}`;
  const check = (where, token) => {
    const c = numberCheck(token);
    if (c) (c.blocking ? problems : notes).push({ where, message: c.message });
  };
  if (order === 0) problems.push({ where: 'A', message: 'no rows yet' });
  if (order > MAX_ORDER) problems.push({ where: 'A', message: `${order} rows: the order is at most ${MAX_ORDER}` });
  for (const p of a.problems) problems.push({ where: place('A', p.line, p.number), message: p.message });
  for (const r of a.rows) {
    if (order > 0 && r.tokens.length !== width)
      problems.push({
        where: `A line ${r.line}`,
        message: `${plural(r.tokens.length, 'number')}, ${width} expected (${separateB ? 'A only, as B has its own box' : 'A, then B'})`,
      });
    r.tokens.forEach((t, k) => r.named.has(k) || check(place('A', r.line, k + 1), t));
  }
  if (separateB) {
    for (const p of bRows.problems) problems.push({ where: place('B', p.line, p.number), message: p.message });
    if (b.length !== order) problems.push({ where: 'B', message: `${plural(b.length, 'number')}, ${order} expected` });
    b.forEach(({ line, t, named }) => named || check(`B line ${line}`, t));
  }
  if (problems.length) return { order, problems, notes, input: null };
  const lines = [String(order)];
  for (const r of a.rows) lines.push(...r.tokens.slice(0, order));
  if (separateB) lines.push(...b.map((x) => x.t));
  else for (const r of a.rows) lines.push(r.tokens[order]);
  lines.push('0');
  return { order, problems, notes, input: lines.join('\n') + '\n' };
}
