#!/bin/sh
':' /*
# Runs a WASI command module under Node's WASI, as an emulator runs a
# foreign program: wasi-run.mjs PROGRAM.wasm [ARGUMENTS...]. Standard input,
# output and error are this process's own; the environment is passed on;
# the exit status is the module's. A trap (the module's abort, an
# unreachable instruction) ends with status 134, as an aborted native
# program would, after its message on standard error.
#
# Node opens /dev/null in place of a closed standard descriptor before any
# script of its own runs, so a module started with standard output closed
# would write into /dev/null and end with status 0 where a native program
# reports that it has no standard output. The shell looks first, leaving the
# descriptors as they are, and hands the closed ones on in GAUSS_WASI_CLOSED;
# the script below then shows them to the module as closed. Started as
# `node wasi-run.mjs`, the look is skipped.
closed=
for fd in 0 1 2; do
  [ -e "/dev/fd/$fd" ] || closed="$closed$fd"
done
GAUSS_WASI_CLOSED="$closed" exec node "$0" "$@"
*/
// Test programs also import gauss_test: a protected call that the test can
// end from deep inside (tests/support/cut_short.h), which WebAssembly
// without exceptions cannot do on its own.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

// Node marks its WASI as experimental and says so on standard error, which
// must hold only what the module writes.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

// The standard descriptors that were closed when the shell above looked:
// every fd_ call on them fails as on a descriptor that does not exist.
const closedDescriptors = new Set([...(process.env.GAUSS_WASI_CLOSED ?? '')].map(Number));
delete process.env.GAUSS_WASI_CLOSED;
const WasiBadDescriptor = 8; // __WASI_ERRNO_BADF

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
  const system = { ...wasi.getImportObject().wasi_snapshot_preview1 };
  for (const [name, call] of Object.entries(system))
    if (name.startsWith('fd_'))
      system[name] = (fd, ...rest) => (closedDescriptors.has(fd) ? WasiBadDescriptor : call(fd, ...rest));
  instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: system,
    gauss_test: gaussTest,
  });
  status = wasi.start(instance);
} catch (error) {
  process.stderr.write(`${basename(program)}: ${error instanceof Error ? error.message : String(error)}\n`);
  status = 134;
}
process.exitCode = status;
