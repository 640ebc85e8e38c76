#!/usr/bin/env node
// Runs a WASI command module under Node's WASI, as an emulator runs a
// foreign program: wasi-run.mjs PROGRAM.wasm [ARGUMENTS...]. Standard input,
// output and error are this process's own; the environment is passed on;
// the exit status is the module's. A trap (the module's abort, an
// unreachable instruction) ends with status 134, as an aborted native
// program would, after its message on standard error.
//
// Test programs also import gauss_test: a protected call that the test can
// end from deep inside (tests/support/cut_short.h), which WebAssembly
// without exceptions cannot do on its own.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

// Node marks its WASI as experimental and says so on standard error, which
// must hold only what the module writes.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const [program, ...args] = process.argv.slice(2);
if (!program) {
  process.stderr.write('usage: wasi-run.mjs PROGRAM.wasm [ARGUMENTS...]\n');
  process.exit(2);
}
const wasi = new WASI({
  version: 'preview1',
  args: [basename(program), ...args],
  env: process.env,
  returnOnExit: true,
});

const cut = Symbol('cut short');
let instance;
const gaussTest = {
  protected_call(body, context) {
    try {
      instance.exports.__indirect_function_table.get(body)(context);
      return 0;
    } catch (error) {
      if (error !== cut) throw error;
      return 1;
    }
  },
  throw() {
    throw cut;
  },
};

let status;
try {
  const module = await WebAssembly.compile(readFileSync(program));
  instance = await WebAssembly.instantiate(module, {
    ...wasi.getImportObject(),
    gauss_test: gaussTest,
  });
  status = wasi.start(instance);
} catch (error) {
  process.stderr.write(`${basename(program)}: ${error instanceof Error ? error.message : String(error)}\n`);
  status = 134;
}
process.exitCode = status;
