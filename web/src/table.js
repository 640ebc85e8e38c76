// A table of numbers as a spreadsheet copies it or a CSV file holds it,
// read into rows of tokens in the program's number form.
//
// The column separator is the text's own: a tab if it has one, else a
// semicolon, else a comma; with none, blanks. Blanks also separate numbers
// within a cell, as a person types them. Where the separator is a tab or a
// semicolon, which is what spreadsheets of decimal-comma locales copy and
// export, a comma is a decimal comma: 1,5 is 1.5, its digits kept as they
// are. Where commas separate the columns, a comma inside a number could be
// either, and the text is refused with what to do instead.
//
// Also taken: a byte-order mark at the start, cells in double quotes, empty
// cells at the end of a row, the minus sign U+2212. Refused by name: a
// fraction such as 1/3, and a thousands separator.

const BOM = '\ufeff';
const BLANKS = /[ \t]+/; // the blanks that part numbers within a cell
const GROUP_SPACES = /[\u00a0\u202f\u2009]/; // spaces that only group digits

// The column separator of a text, outside double-quoted cells.
export function separatorOf(text) {
  let quoted = false;
  let semicolon = false;
  let comma = false;
  for (const ch of text) {
    if (ch === '"') quoted = !quoted;
    else if (ch === '\n') quoted = false; // a cell never spans lines here
    else if (quoted) continue;
    else if (ch === '\t') return '\t';
    else if (ch === ';') semicolon = true;
    else if (ch === ',') comma = true;
  }
  return semicolon ? ';' : comma ? ',' : ' ';
}

// The cells of one line, split at sep ('\t', ';', ','; ' ' for none),
// double quotes honoured ("" inside is a quote). Returns { cells, problem }:
// each cell { text, quoted }.
function cellsOf(line, sep) {
  if (sep === ' ') return { cells: line.length ? [{ text: line, quoted: false }] : [], problem: null };
  const cells = [];
  let i = 0;
  for (;;) {
    while (i < line.length && line[i] === ' ') ++i;
    let text = '';
    let quoted = false;
    if (line[i] === '"') {
      quoted = true;
      for (++i; ; ++i) {
        if (i >= line.length) return { cells, problem: 'a double quote is not closed' };
        if (line[i] === '"') {
          if (line[i + 1] === '"') {
            text += '"';
            ++i;
          } else break;
        } else text += line[i];
      }
      ++i;
      while (i < line.length && line[i] === ' ') ++i;
      if (i < line.length && line[i] !== sep) return { cells, problem: 'text follows a closing double quote' };
    } else {
      const next = line.indexOf(sep, i);
      text = line.slice(i, next < 0 ? line.length : next);
      i = next < 0 ? line.length : next;
    }
    cells.push({ text, quoted });
    if (i >= line.length) break;
    ++i; // the separator
  }
  return { cells, problem: null };
}

// How a cell's text that is not a number of the program's form may still
// be a number a person wrote: a fraction or a thousands separator, named
// with what to write instead; null when it is neither. decimalComma says a
// comma is decimal here; a blank groups digits only where blanks do not
// part numbers (between tabs or semicolons).
function namedForm(cell, decimalComma) {
  const t = cell.replace(/\u2212/g, '-');
  if (/^[+-]?\d+\/\d+$/.test(t)) return `"${cell}" is a fraction: write it as a decimal number, such as 0.25 for 1/4`;
  // Digits in groups of three after the first, apart by one mark, with
  // perhaps a decimal part marked by another.
  const grouped = /^([+-]?)(\d{1,3})((?:([,.'\u00a0\u202f\u2009 ])\d{3})(?:\4\d{3})*)(?:([,.])(\d*))?$/.exec(t);
  if (!grouped) return null;
  const [, sign, first, groups, mark, decimal, fractionDigits] = grouped;
  if (mark === ' ' && !decimalComma) return null;
  // One mark and three digits is a decimal point, or a decimal comma where
  // commas are decimal: 1.500 and (between tabs) 1,500 are 1.5. Between
  // commas, a comma inside a quoted cell is refused as either.
  const single = groups.length === 4 && decimal === undefined;
  if (single && (mark === '.' || mark === ',')) return null;
  if (decimal === mark) return null;
  const plain = sign + first + groups.split(mark).join('') + (decimal ? `.${fractionDigits}` : '');
  return `"${cell}" has a thousands separator: write ${plain}`;
}

// rowsOf(text, { sep }) -> { rows, problems, sep, decimalComma, commas }
// rows: [{ line, tokens, named }] with tokens in the program's form where a
// cell could be read as a number (others as written, for the number check
// to name), named the indices of those refused here by name; problems: [{ line, number, message }] (number is 0 for the line);
// commas: a decimal comma was read. The separator is the text's own, or
// sep when the text has neither a tab nor a semicolon: B's box, copied
// from one column, has no separator and takes A's decimal commas.
export function rowsOf(text, given = {}) {
  if (text.startsWith(BOM)) text = text.slice(1);
  const own = separatorOf(text);
  const sep = (own === ' ' || own === ',') && (given.sep === '\t' || given.sep === ';') ? given.sep : own;
  const decimalComma = sep === '\t' || sep === ';';
  const rows = [];
  const problems = [];
  const commaNumbers = [];
  const periodNumbers = [];
  text.split(/\r\n|\r|\n/).forEach((lineText, i) => {
    const line = i + 1;
    const { cells, problem } = cellsOf(lineText, sep);
    if (problem) problems.push({ line, number: 0, message: problem });
    // Empty cells at the end of a row are a spreadsheet's; one between
    // numbers would shift the columns after it.
    while (cells.length && cells[cells.length - 1].text.trim() === '') cells.pop();
    const tokens = [];
    const named = new Set(); // the tokens already refused by name
    const refuse = (message) => {
      named.add(tokens.length - 1);
      problems.push({ line, number: tokens.length, message });
    };
    for (const cell of cells) {
      const t = cell.text.trim();
      if (t === '') {
        problems.push({ line, number: tokens.length + 1, message: 'an empty cell: fill it in or delete it' });
        continue;
      }
      const whole = namedForm(t, decimalComma);
      if (whole) {
        tokens.push(t);
        refuse(whole);
        continue;
      }
      // A quoted cell is one number; an unquoted one may hold several.
      for (const part of cell.quoted ? [t] : t.split(BLANKS)) {
        const form = namedForm(part, decimalComma);
        let token = part.replace(/\u2212/g, '-');
        if (!form && token.includes(',')) {
          if (decimalComma && /^[^,]*,[^,]*$/.test(token)) {
            token = token.replace(',', '.');
            commaNumbers.push({ line, number: tokens.length + 1 });
          } else if (sep === ',' && cell.quoted) {
            tokens.push(token);
            refuse(`"${part}" has a comma, but commas separate the columns here: write a decimal point (1.5), ` +
              'or separate the columns with semicolons or tabs');
            continue;
          }
        } else if (token.includes('.')) periodNumbers.push({ line, number: tokens.length + 1 });
        tokens.push(token);
        if (form) refuse(form);
      }
    }
    // Blanks between numbers and a comma between digits: a comma could be
    // a separator or a decimal comma.
    if (sep === ',' && cells.some((c) => !c.quoted && BLANKS.test(c.text.trim())) && /\d,\d/.test(lineText))
      problems.push({ line, number: 0,
        message: 'commas here could be decimal commas or separators: separate the numbers with semicolons or ' +
          'tabs, or write decimals with a point (1.5)' });
    if (tokens.length) rows.push({ line, tokens, named });
  });
  // Decimal commas and decimal points in one table: a point could be a
  // thousands separator of the comma's locale (1.000 for a thousand).
  if (commaNumbers.length && periodNumbers.length) {
    const { line, number } = periodNumbers[0];
    problems.push({ line, number,
      message: 'some numbers have a decimal comma and some a point: write every decimal with the same one' });
  }
  return { rows, problems, sep, decimalComma, commas: commaNumbers.length > 0 };
}

// Whether a file's text is a table for the matrix entry rather than input
// typed at the prompts: its first line holds several numbers, and either a
// tab or a semicolon separates them, or every line holds n + 1 numbers for
// its n lines (A with B as its last column).
export function isTable(text) {
  const { rows, sep } = rowsOf(text);
  if (rows.length === 0 || rows[0].tokens.length < 2) return false;
  if (sep === '\t' || sep === ';') return true;
  return rows.every((r) => r.tokens.length === rows.length + 1);
}
