// The matrix entry: A and B pasted or typed as rows of numbers, as copied
// from a spreadsheet or a CSV file, turned into the lines a person types at
// the program's prompts.
//
// Numbers on a row are split by blanks, tabs, semicolons or commas. A text
// with a tab or a semicolon in it keeps commas for itself: a spreadsheet of
// a decimal-comma locale copies 1,5 between tabs, and the program reads the
// period only, so such a number is refused by name rather than split in two.

export const MAX_ORDER = 50;
const TOKEN_LIMIT = 64; // the longest number the program reads whole

// The program's real form: an optional sign with something after it,
// digits, a period with digits, an exponent with at least one digit.
const realForm = /^[+-]?(?=.)\d*(?:\.\d*)?(?:[eE][+-]?\d+)?$/;

function rowsOf(text) {
  const splitter = /[\t;]/.test(text) ? /[\s;]+/ : /[\s,]+/;
  const rows = [];
  text.split(/\r\n|\r|\n/).forEach((line, i) => {
    const tokens = line.split(splitter).filter((t) => t !== '');
    if (tokens.length) rows.push({ line: i + 1, tokens });
  });
  return rows;
}

function tokenProblem(token) {
  if (/^[+-]?\d*,\d+$/.test(token)) return `"${token}" has a decimal comma: write ${token.replace(',', '.')}`;
  if (!realForm.test(token)) return `"${token}" is not a number`;
  if (token.length > TOKEN_LIMIT) return `"${token.slice(0, 12)}…" is longer than ${TOKEN_LIMIT} characters`;
  return null;
}

// parseEntry(aText, bText) -> { order, problems, input }: order is the order
// found (0 when none); problems lists { where, message }, empty when the
// entry is whole; input is then the text typed at the prompts: the order,
// A row by row, B, and a 0 for the closing pause.
export function parseEntry(aText, bText = '') {
  const a = rowsOf(aText);
  const separateB = bText.trim() !== '';
  const b = separateB ? rowsOf(bText).flatMap((r) => r.tokens.map((t) => ({ line: r.line, t }))) : [];
  const order = a.length;
  const problems = [];
  const width = separateB ? order : order + 1;
  if (order === 0) problems.push({ where: 'A', message: 'no rows yet' });
  if (order > MAX_ORDER) problems.push({ where: 'A', message: `${order} rows: the order is at most ${MAX_ORDER}` });
  for (const r of a) {
    if (order > 0 && r.tokens.length !== width)
      problems.push({
        where: `A line ${r.line}`,
        message: `${r.tokens.length} numbers, ${width} expected (${separateB ? 'A only' : 'A then B'})`,
      });
    r.tokens.forEach((t, k) => {
      const p = tokenProblem(t);
      if (p) problems.push({ where: `A line ${r.line}, number ${k + 1}`, message: p });
    });
  }
  if (separateB) {
    if (b.length !== order) problems.push({ where: 'B', message: `${b.length} numbers, ${order} expected` });
    b.forEach(({ line, t }) => {
      const p = tokenProblem(t);
      if (p) problems.push({ where: `B line ${line}`, message: p });
    });
  }
  if (problems.length) return { order, problems, input: null };
  const lines = [String(order)];
  for (const r of a) lines.push(...r.tokens.slice(0, order));
  if (separateB) lines.push(...b.map((x) => x.t));
  else for (const r of a) lines.push(r.tokens[order]);
  lines.push('0');
  return { order, problems, input: lines.join('\n') + '\n' };
}
