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
