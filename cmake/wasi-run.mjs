#!/bin/bash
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
# `node wasi-run.mjs`, the look is skipped. A descriptor is open when the
# shell can duplicate it, which needs no /proc (where /dev/fd points, and
# which a chroot or a container may not have). Standard error is tried as it
# is, the shell's own complaint about a closed one going nowhere.
closed=
{ true 3<&0; } 2>/dev/null || closed=0
{ true 3<&1; } 2>/dev/null || closed="${closed}1"
true 3<&2 || closed="${closed}2"
# Node also puts every signal but SIGPIPE and SIGXFSZ back to its default
# action before any script runs, so a signal the caller ignores (SIGHUP
# under nohup, SIGINT and SIGQUIT for a background job) would end the run
# where a native program goes on. bash lists the signals ignored when it
# started as "trap -- '' SIGNAME" (and keeps them ignored); their names go
# on in GAUSS_WASI_IGNORED, and the script below catches each with a handler
# that does nothing. One that comes during Node's own start, before the
# script runs, still takes its default action: Node offers no earlier hook.
ignored=
while read -r word _ action name; do
  [[ "$word" == trap && "$action" == "''" ]] && ignored="$ignored ${name#SIG}"
done <<<"$(trap -p)"
GAUSS_WASI_CLOSED="$closed" GAUSS_WASI_IGNORED="$ignored" exec node "$0" "$@"
*/
// Test programs also import gauss_test: a protected call that the test can
// end from deep inside (tests/support/cut_short.h), which WebAssembly
// without exceptions cannot do on its own.
import { closeSync, fstatSync, readFileSync } from 'node:fs';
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

// The signals the caller ignored, caught here by a handler that does
// nothing: Node has put them back to their default action, which would end
// the process. A handler restarts an interrupted read or write as an ignored
// signal leaves it alone. Node refuses handlers for a few signals of its
// own (those of faults, and SIGKILL and SIGSTOP, which nobody can ignore).
for (const name of (process.env.GAUSS_WASI_IGNORED ?? '').split(' ')) {
  if (!name) continue;
  try {
    process.on(`SIG${name}`, () => {});
  } catch {
    // not a signal Node lets a script catch
  }
}
delete process.env.GAUSS_WASI_IGNORED;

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
// At its exit Node puts back the terminal settings it found on each standard
// descriptor that is a terminal, and aborts when the terminal refuses them,
// as one that has hung up does: the run's own status would be lost. The
// module has finished with its descriptors here and changed no setting, so
// each character device (a hung-up terminal no longer answers as a
// terminal) is closed instead, which Node then leaves alone.
for (const fd of [0, 1, 2]) {
  if (closedDescriptors.has(fd)) continue;
  try {
    if (fstatSync(fd).isCharacterDevice()) closeSync(fd);
  } catch {
    // not open: nothing for Node to put back
  }
}
process.exitCode = status;
