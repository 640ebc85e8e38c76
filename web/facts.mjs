// The page's facts about the program (src/program.js), each found in the
// program's C++ source: factProblems(root) lists every fact that is missing
// there or differs, [] when all agree. build.mjs refuses to build otherwise.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as program from './src/program.js';

const cString = (text) => text.replace(/[\\"]/g, (c) => `\\${c}`);

// [fact, file under the root, what the source must hold for the page's value]
const facts = [
  ['MAX_ORDER', 'src/solver/linear_system.h', (v) => `inline constexpr int MaxOrder = ${v};`],
  ['TOKEN_LIMIT', 'src/textio/console_reader.h', (v) => `inline constexpr int RealTokenLimit = ${v};`],
  ['INTEGER_TOKEN_LIMIT', 'src/textio/console_reader.h', (v) => `inline constexpr int IntegerTokenLimit = ${v};`],
  ['ORDER_PROMPT', 'src/dialogue/run.cpp', (v) => `line(w, u"${cString(v)}");`],
  ['A_PROMPT', 'src/dialogue/run.cpp', (v) => `writeLine(w, "${cString(v)}", indices, 2, "${cString(program.PROMPT_END)}");`],
  ['B_PROMPT', 'src/dialogue/run.cpp', (v) => `writeLine(w, "${cString(v)}", &i, 1, "${cString(program.PROMPT_END)}");`],
  ['SOLUTION_HEAD', 'src/dialogue/run.cpp', (v) => `line(w, u"${cString(v)}");`],
  ['INDETERMINATE', 'src/dialogue/run.cpp', (v) => `line(w, u"${cString(v)}");`],
  ['INCONSISTENT', 'src/dialogue/run.cpp', (v) => `line(w, u"${cString(v)}");`],
  ['LINE_END', 'src/textio/console_writer.cpp', (v) => `crlf[2] = {${Array.from(v, (c) => c.charCodeAt(0)).join(', ')}};`],
];

export function factProblems(root, values = program) {
  const problems = [];
  for (const [name, file, form] of facts) {
    let source;
    try {
      source = readFileSync(join(root, file), 'utf8');
    } catch {
      problems.push(`${name}: ${file} cannot be read`);
      continue;
    }
    const expected = form(values[name]);
    if (!source.includes(expected)) problems.push(`${name}: ${file} does not hold ${expected}`);
  }
  // The prompts' common start and the line end, as the page reads them.
  if (!values.ORDER_PROMPT.startsWith(values.PROMPT_START) || !values.A_PROMPT.startsWith(values.PROMPT_START)
    || !values.B_PROMPT.startsWith(values.PROMPT_START))
    problems.push('PROMPT_START: not the start of every prompt');
  return problems;
}
