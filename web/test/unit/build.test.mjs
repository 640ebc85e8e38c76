// build.mjs checks what it needs before it deletes the output folder.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { root } from '../../chromium.mjs';

test('a missing or broken program stops the build in one line, the old folder kept', () => {
  const dir = mkdtempSync(join(tmpdir(), 'gauss-build-'));
  try {
    const out = join(dir, 'web');
    const kept = join(out, 'index.html');
    const notWasm = join(dir, 'gauss.wasm');
    writeFileSync(notWasm, 'not a module');
    for (const [program, message] of [[join(dir, 'missing.wasm'), /missing\.wasm is missing: build it first/],
      [notWasm, /is not a WebAssembly module/]]) {
      spawnSync('mkdir', ['-p', out]);
      writeFileSync(kept, 'the page built before');
      const r = spawnSync(process.execPath, [join(root, 'web/build.mjs'), program, out], { encoding: 'utf8' });
      assert.equal(r.status, 1);
      assert.match(r.stderr, message);
      assert.equal(r.stderr.trimEnd().split('\n').length, 1, r.stderr);
      assert.equal(readFileSync(kept, 'utf8'), 'the page built before');
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.ok(!existsSync(dir));
});

test('the page\'s facts about the program are found in its source, and a change there stops the build', async () => {
  const { factProblems } = await import('../../facts.mjs');
  const program = await import('../../src/program.js');
  assert.deepEqual(factProblems(root), []);
  // [fact, a value the source does not hold]
  const cases = [
    ['MAX_ORDER', 51], ['TOKEN_LIMIT', 63], ['INTEGER_TOKEN_LIMIT', 31], ['ORDER_PROMPT', 'Entre com a ordem da matriz A:'],
    ['A_PROMPT', 'Entre com a'], ['B_PROMPT', 'Entre com b'], ['SOLUTION_HEAD', 'X :'],
    ['INDETERMINATE', 'Sistema compativel e indeterminado.'], ['INCONSISTENT', 'Sistema incompativel'],
    ['LINE_END', '\n'],
  ];
  for (const [fact, value] of cases) {
    const problems = factProblems(root, { ...program, [fact]: value });
    assert.equal(problems.length, 1, `${fact}: ${problems}`);
    assert.ok(problems[0].startsWith(`${fact}: `), problems[0]);
  }
  // A source tree without the program's files is refused by name.
  const dir = mkdtempSync(join(tmpdir(), 'gauss-facts-'));
  try {
    assert.match(factProblems(dir).join('\n'), /MAX_ORDER: src\/solver\/linear_system\.h cannot be read/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
