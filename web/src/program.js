// What the page knows of the program: the facts it relies on to check the
// matrix entry and to read the program's output, in one place. The build
// (facts.mjs) finds each one in the program's own source and stops when one
// differs, so that a change there cannot leave the page behind.

// The largest order of a system (the smallest is 1).
export const MAX_ORDER = 50;
// The longest number token the program reads whole: a real, and the order.
export const TOKEN_LIMIT = 64;
export const INTEGER_TOKEN_LIMIT = 32;

// The prompts, each on a line of its own: the order, then A[i][j] as
// "Entre com A" i j ": " and B[i] as "Entre com B" i ": ".
export const ORDER_PROMPT = 'Entre com a ordem da matriz A: ';
export const PROMPT_START = 'Entre com ';
export const A_PROMPT = 'Entre com A';
export const B_PROMPT = 'Entre com B';
export const PROMPT_END = ': ';

// The line before the solution, and the two verdicts printed instead.
export const SOLUTION_HEAD = 'X:';
export const INDETERMINATE = 'Sistema compativel e indeterminado. ';
export const INCONSISTENT = 'Sistema incompativel.';

// Every line the program writes ends so.
export const LINE_END = '\r\n';
