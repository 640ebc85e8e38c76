// Standard input read by read, and whole runs of the WebAssembly program
// under the WASI shim in Node, compared with the native program.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import * as shim from '@bjorn3/browser_wasi_shim';
import { NeedInput, feed } from '../../src/feed.js';
import { runProgram } from '../../src/run.js';
import { screenOf } from '../../src/screen.js';
import { nativeProgram, root, systemInput } from '../../chromium.mjs';

const bytes = (s) => new TextEncoder().encode(s);
const text = (b) => Buffer.from(b).toString('latin1');

test('a read takes at most a line at a terminal, a block from a file', () => {
  // [input, options, read sizes, what each read gives ('!' waits for more)]
  const cases = [
    ['ab\ncd', {}, [128, 128, 128], ['ab\n', 'cd', '!']],
    ['ab\ncd', { ended: true }, [128, 128, 128], ['ab\n', 'cd', '']],
    ['ab\ncd', { terminal: false, ended: true }, [128, 128], ['ab\ncd', '']],
    ['abcdef\n', {}, [4, 4, 0], ['abcd', 'ef\n', '']], // a long line in pieces; a 0-byte buffer gets nothing
    ['\n\n', {}, [128, 128, 128], ['\n', '\n', '!']],
  ];
  for (const [input, options, sizes, expected] of cases) {
    const f = feed(bytes(input), options);
    const got = sizes.map((n) => {
      try {
        return text(f.read(n));
      } catch (e) {
        assert.equal(e, NeedInput);
        return '!';
      }
    });
    assert.deepEqual(got, expected, JSON.stringify([input, options]));
  }
});

test('a read looks at no more of the input than it hands out', () => {
  // An input whose every byte read is counted: 128-byte reads over a long
  // line touch each byte a bounded number of times, not the rest of the
  // line on every read.
  const n = 1 << 20;
  const input = new Uint8Array(n + 1).fill(49);
  input[n] = 10;
  let touched = 0;
  const counting = new Proxy(input, {
    get(target, key) {
      if (key === 'subarray') return (a, b) => {
        touched += (b ?? target.length) - a;
        return target.subarray(a, b);
      };
      if (key === 'indexOf') return (v, from = 0) => {
        touched += target.length - from;
        return target.indexOf(v, from);
      };
      const value = Reflect.get(target, key);
      return typeof value === 'function' ? value.bind(target) : value;
    },
  });
  const f = feed(counting, {});
  let total = 0;
  for (let r = f.read(128); r.length; r = f.read(128)) {
    total += r.length;
    if (r[r.length - 1] === 10) break;
  }
  assert.equal(total, n + 1);
  assert.ok(touched <= 2 * (n + 1), `${touched} bytes looked at`);
});

const program = join(root, 'build/wasm/gauss.wasm');
const ready = existsSync(program) && existsSync(nativeProgram);
const module = ready ? new WebAssembly.Module(readFileSync(program)) : null;
// The report with the two places that differ by target made neutral.
const neutral = (b) => text(b).replace(/in module \S+ at [0-9A-F]{8}\./, 'in module * at *.');
const native = (input) => spawnSync(nativeProgram, [], { input });

test('runs from the start on the input so far give the native bytes', { skip: !ready && 'programs not built' }, () => {
  const whole = systemInput(3, 7);
  const lines = whole.split(/(?<=\n)/);
  // Every prefix of whole lines: the output so far is the start of the
  // native output, and the run waits; the whole input ends it the same.
  const full = native(whole).stdout;
  for (let k = 0; k < lines.length; ++k) {
    const r = runProgram(shim, module, bytes(lines.slice(0, k).join('')), {});
    assert.equal(r.status, null, `${k} lines`);
    assert.equal(r.fault, null);
    assert.ok(full.subarray(0, r.output.length).equals(Buffer.from(r.output)), `${k} lines`);
  }
  for (const input of [whole, '2\n1\nabc\n', '3\r\n1.5\r\n-2\r\n1e3 rest\r\n', '1\n1e400\n']) {
    const n = native(input);
    for (const options of [{ ended: true }, { ended: true, terminal: false }]) {
      const r = runProgram(shim, module, bytes(input), options);
      assert.equal(r.status, n.status, JSON.stringify(input));
      assert.ok(n.stdout.equals(Buffer.from(r.output)), JSON.stringify(input));
      assert.equal(neutral(r.error), neutral(n.stderr));
    }
  }
});

test('the screen shows each line read where it was read', { skip: !ready && 'programs not built' }, () => {
  const input = bytes('2\n\n1\n2\n3\n4\n5\n6\n');
  const r = runProgram(shim, module, input, {});
  const rows = text(screenOf(r, input, true)).split('\r\n');
  assert.deepEqual(rows.slice(0, 6), ['Entre com a ordem da matriz A: ', '2', 'Entre com A11: ', '', '1', 'Entre com A12: ']);
});
