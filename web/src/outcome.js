// What a run came to, in plain English, read from what the program wrote:
// its standard output, its report on standard error and its exit status.
// Nothing here solves or checks the system again; the solution is the
// program's own digits, shown in ordinary decimal notation beside its form.

import {
  A_PROMPT, B_PROMPT, INCONSISTENT, INDETERMINATE, INTEGER_TOKEN_LIMIT, LINE_END, MAX_ORDER, ORDER_PROMPT, PROMPT_END, PROMPT_START,
  SOLUTION_HEAD, TOKEN_LIMIT,
} from './program.js';
import { visibleBytes } from './visible.js';

const PROMPT = new RegExp(`^${PROMPT_START}(A|B)(\\d+)${PROMPT_END}$`);
const SOLUTION_HEADING = `${LINE_END}${SOLUTION_HEAD}${LINE_END}`;
const latin1 = new TextDecoder('latin1');

// ---- Numbers as the program writes them, in ordinary decimal notation ----

// The program's real form: a sign (blank or "-"), one digit, a period,
// fourteen digits, E, the exponent's sign and four digits; infinities and
// NaN as words right-aligned in the field.
const REAL = /^ *([ +-]?)(\d)\.(\d+)E([+-])(\d+)$/;

// decimalOf(text) -> the same number in ordinary decimal notation, made
// from exactly the digits printed by moving the decimal point: no digit is
// rounded, added or lost, but zeros that carry no value (leading zeros, and
// trailing zeros after the point) are left out. A negative zero keeps its
// sign. Infinities and NaN are given as the words "+Inf", "-Inf", "NaN";
// any other text gives null.
export function decimalOf(text) {
  const t = text.trim();
  if (t === '+Inf' || t === '-Inf') return t;
  if (t === 'Nan') return 'NaN';
  const m = REAL.exec(text);
  if (!m) return null;
  const [, sign, lead, rest, expSign, expDigits] = m;
  const digits = lead + rest;
  // The decimal point stands after `point` digits of `digits`.
  const exponent = Number(expDigits) * (expSign === '-' ? -1 : 1);
  const point = 1 + exponent;
  let whole;
  let fraction;
  if (point <= 0) {
    whole = '0';
    fraction = '0'.repeat(-point) + digits;
  } else if (point >= digits.length) {
    whole = digits + '0'.repeat(point - digits.length);
    fraction = '';
  } else {
    whole = digits.slice(0, point);
    fraction = digits.slice(point);
  }
  whole = whole.replace(/^0+(?=\d)/, '');
  fraction = fraction.replace(/0+$/, '');
  return (sign === '-' ? '-' : '') + whole + (fraction ? `.${fraction}` : '');
}

// The values of X for a spreadsheet: one per line, or as one row with a
// tab between values (a spreadsheet splits a pasted row at its tabs).
export function spreadsheetText(x, layout = 'column') {
  const values = x.map((v) => v.decimal);
  return layout === 'row' ? values.join('\t') + '\n' : values.join('\n') + '\n';
}

// ---- What the run came to ----

// Which answer a statement of the run read: the order, A[i][j], B[i], or
// the closing number (no prompt is written for it).
function answerName(prompt, aPrompts) {
  if (prompt === ORDER_PROMPT) return 'the order';
  const m = PROMPT.exec(prompt ?? '');
  if (!m) return 'the closing number (the one the program waits for after the result)';
  if (m[1] === 'B') return `B[${m[2]}]`;
  // "A" then the row and the column with nothing between: from order 12 on,
  // the text alone does not tell row 1, column 12 from row 11, column 2. The
  // count of A prompts does: the k-th prompt of order n is row
  // floor((k-1)/n)+1, column (k-1)%n+1.
  const k = aPrompts;
  const places = new Set();
  for (let n = 1; n <= MAX_ORDER; ++n) {
    if (k > n * n) continue;
    const i = Math.floor((k - 1) / n) + 1;
    const j = ((k - 1) % n) + 1;
    if (`${i}${j}` === m[2]) places.add(`A[${i}][${j}]`);
  }
  return places.size === 1 ? [...places][0] : `the prompt "${A_PROMPT}${m[2]}"`;
}

// The bytes that the index-th read of the run took as its number: reads
// skip blanks (bytes 0 to 32 but 26) and line ends, take at most
// INTEGER_TOKEN_LIMIT bytes for the order and TOKEN_LIMIT for a real, up to
// a blank, and then drop the rest of their line; byte 26 ends the input.
// Returns { token, cut } or null when the input ended first.
export function tokenRead(input, index) {
  let at = 0;
  const end = input.indexOf(26) >= 0 ? input.indexOf(26) : input.length;
  const blank = (b) => b <= 32;
  for (let k = 0; ; ++k) {
    while (at < end && blank(input[at])) ++at;
    if (at >= end) return null;
    const limit = k === 0 ? INTEGER_TOKEN_LIMIT : TOKEN_LIMIT;
    const start = at;
    while (at < end && !blank(input[at]) && at - start < limit) ++at;
    const token = input.subarray(start, at);
    const cut = at < end && !blank(input[at]);
    if (k === index) return { token, cut };
    while (at < end && input[at] !== 10) ++at;
    if (at < end) ++at;
  }
}

// A token shown as text: in the visible form the terminal echoes it in, so
// a control typed is seen, not obeyed.
export const visibleToken = (bytes) => new TextDecoder().decode(visibleBytes(bytes));

const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

// The report's class and message: "Exception C in module M at P." then the
// message with its period.
function reportOf(error) {
  const lines = error.split('\r\n');
  const m = /^Exception (\S+) in module .* at [0-9A-F]+\.$/.exec(lines[0] ?? '');
  return m ? { faultClass: m[1], message: (lines[1] ?? '').replace(/\.$/, '') } : null;
}

// Where in the run the output stops, for a fault that no read explains:
// the lines written after the last prompt say which phase had begun. The
// system as read is n rows, an empty line, n entries of B and two empty
// lines; elimination follows, then the reduced system is listed and back
// substitution follows.
function phaseOf(lines, lastPrompt, order) {
  const written = lines.length - 2 - lastPrompt; // lines[] ends with the '' after the last CR LF
  return written <= 2 * order + 3 ? 'elimination' : 'back substitution';
}

// outcomeOf({ status, output, error, input, fault }) with output, error and
// input as bytes -> { kind, summary, detail, x, status }:
//   kind: 'waiting', 'solution', 'inconsistent', 'indeterminate', 'failed',
//     or 'finished' for an end of status 0 with neither X nor a verdict;
//   summary: one sentence; detail: what to do or what it means (may be '');
//   x: for a solution, [{ name, program, decimal }], else [].
export function outcomeOf({ status, output, error = new Uint8Array(0), input = new Uint8Array(0), fault = null }) {
  if (fault) {
    return {
      kind: 'failed',
      status: null,
      summary: `The run stopped: ${fault}.`,
      detail: 'This is the page\'s failure, not the program\'s: press New run to try again.',
      x: [],
    };
  }
  const text = latin1.decode(output);
  if (status === null || status === undefined) {
    return { kind: 'waiting', status: null, summary: 'No result yet: the program waits for input.', detail: '', x: [] };
  }
  const lines = text.split('\r\n');
  if (status === 0) {
    const at = text.lastIndexOf(SOLUTION_HEADING);
    if (at >= 0) {
      const x = text
        .slice(at + SOLUTION_HEADING.length)
        .split('\r\n')
        .filter((l) => l !== '')
        .map((program, i) => ({ name: `x${i + 1}`, program, decimal: decimalOf(program) }));
      return {
        kind: 'solution',
        status,
        summary: `The system has one solution: X has ${plural(x.length, 'value')}.`,
        detail: '',
        x,
      };
    }
    if (text.endsWith(`\r\n${INCONSISTENT}\r\n`)) {
      return {
        kind: 'inconsistent',
        status,
        summary: 'No solution: the system is inconsistent.',
        detail: 'Elimination left a zero on the diagonal in a row whose equation cannot hold, so no X satisfies every equation.',
        x: [],
      };
    }
    if (text.endsWith(`\r\n${INDETERMINATE}\r\n`)) {
      return {
        kind: 'indeterminate',
        status,
        summary: 'Infinitely many solutions: the system is consistent but does not fix X.',
        detail: 'Elimination left a zero on the diagonal, and the equation there holds for any value.',
        x: [],
      };
    }
    return { kind: 'finished', status, summary: 'The run ended without a result.', detail: '', x: [] };
  }

  const report = reportOf(latin1.decode(error));
  const failed = (summary, detail = '') => ({ kind: 'failed', status, summary, detail, x: [] });
  if (!report) return failed(`The run failed (exit status ${status}).`);
  // The reads so far, and the last prompt written: the read under way.
  let lastPrompt = -1;
  let prompts = 0;
  let aPrompts = 0;
  let bPrompts = 0;
  lines.forEach((l, i) => {
    if (l === ORDER_PROMPT || PROMPT.test(l)) {
      lastPrompt = i;
      ++prompts;
      if (l.startsWith(A_PROMPT)) ++aPrompts;
      if (l.startsWith(B_PROMPT)) ++bPrompts;
    }
  });
  // Output that ends with a prompt line: that read is the one under way.
  // Otherwise every prompt was answered, and the fault came after them.
  const atPrompt = lastPrompt >= 0 && lastPrompt === lines.length - 2;
  // Output that ends with the verdict or the whole of X: the closing pause.
  const heading = lines.lastIndexOf('X:');
  const atPause = text.endsWith(`\r\n${INCONSISTENT}\r\n`) || text.endsWith(`\r\n${INDETERMINATE}\r\n`) ||
    (heading > 0 && lines.length - 2 - heading === bPrompts);
  const readIndex = atPrompt ? prompts - 1 : prompts;
  const answer = atPrompt ? answerName(lines[lastPrompt], aPrompts) : atPause ? answerName(null, 0) : null;
  const { faultClass, message } = report;

  if (faultClass === 'EInOutError' && message === 'Invalid numeric input' && answer) {
    const read = tokenRead(Uint8Array.from(input), readIndex);
    const typed = read ? `"${visibleToken(read.token)}${read.cut ? '…' : ''}"` : 'nothing';
    return failed(`The answer to ${answer} is not a number: ${typed} was typed.`,
      'A number is digits with an optional sign, a decimal period and an exponent (such as -2.5e-3); ' +
      'a decimal comma, a fraction or a word is not one.');
  }
  if (faultClass === 'EInOutError') {
    const known = {
      'I/O error 104': 'the program could not open its standard input',
      'I/O error 105': 'the program could not open its standard output',
    };
    return failed(`The system refused a read or a write: ${known[message] ?? message}.`,
      'The input or the output was not available to the program; the numbers were not the cause.');
  }
  if (faultClass === 'ERangeError') {
    const m = /^Ordem (-?\d+) fora do intervalo de 1 a (\d+)$/.exec(message);
    return failed(m ? `The order ${m[1]} is outside 1 to ${m[2]}.` : `The run failed: ${message}.`,
      `The order is the first answer: the number of equations, from 1 to ${MAX_ORDER}` +
      (m && m[1] === '0' ? '; an input that ends before it gives 0.' : '.'));
  }
  if (faultClass === 'EOverflow') {
    if (answer)
      return failed(`The number typed for ${answer} is beyond the range of a double.`,
        'A double holds magnitudes up to about 1.797693134862316e308.');
    return failed(`A result computed during ${phaseOf(lines, lastPrompt, bPrompts)} is beyond the range of a double.`,
      'The numbers of the system are too large, or too far apart in size, for the arithmetic to hold them.');
  }
  if (faultClass === 'EInvalidOp') {
    return failed(`An infinity met an operation that has no defined result, during ${phaseOf(lines, lastPrompt, bPrompts)}.`,
      'Infinity minus infinity, zero times infinity or infinity divided by infinity: ' +
      'a number typed with a huge exponent (such as 1e5120) is read as an infinity.');
  }
  if (faultClass === 'EZeroDivide') return failed('A division by zero ended the run.');
  return failed(`The run failed: ${faultClass}: ${message}.`);
}

// The status line's words for an ended run.
export function statusText(outcome) {
  const tail = 'press Enter or New run for another run';
  const exit = outcome.status === null ? '' : ` (exit status ${outcome.status})`;
  const head = {
    solution: 'Solved',
    inconsistent: 'No solution: inconsistent',
    indeterminate: 'Infinitely many solutions',
    finished: 'Ended',
    failed: 'Failed',
  }[outcome.kind];
  return `${head}${exit}: ${tail}`;
}
