// The runs as the session drives them, with a made-up worker whose answers
// the test gives, and a made-up view that records what is drawn: keys while
// the worker runs, answers of runs given up, a stop of the worker, a failed
// drawing, and whole runs of the real program against the native one.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import * as shim from '@bjorn3/browser_wasi_shim';
import { createSession, solutionOf } from '../../src/session.js';
import { runProgram } from '../../src/run.js';
import { lastLineLength, screenOf } from '../../src/screen.js';
import { nativeProgram, root, systemInput } from '../../chromium.mjs';

const bytes = (s) => new TextEncoder().encode(s);
const text = (b) => Buffer.from(b).toString('latin1');

// A view that draws into a string, and a worker whose messages wait for the
// test to answer them.
function fakes({ failDrawing = false, frame = () => Promise.resolve() } = {}) {
  const drawn = [];
  const statuses = [];
  const ends = [];
  const posted = [];
  let changes = 0;
  const view = {
    write: (b) => {
      if (failDrawing) return Promise.reject(new Error('no canvas'));
      drawn.push(typeof b === 'string' ? b : text(b));
      return Promise.resolve();
    },
    redraw: (screen) => {
      drawn.length = 0;
      drawn.push(text(screen));
      return Promise.resolve();
    },
    reset: () => {
      drawn.length = 0;
      return Promise.resolve();
    },
    frame,
    status: (t) => statuses.push(t),
    started: () => ends.push('started'),
    ended: (end) => ends.push(end),
    changed: () => ++changes,
  };
  const worker = { post: (m) => posted.push(m) };
  const session = createSession({ worker, view, columns: () => 80, now: () => 0 });
  // The answer of a program that prompts "P: " before each line read and
  // ends after n lines with "end".
  const answerLast = (n = 2) => {
    const m = posted[posted.length - 1];
    const lines = text(m.input).split('\n');
    const complete = lines.slice(0, -1);
    let output = '';
    const reads = [];
    let at = 0;
    for (const l of complete.slice(0, n)) {
      output += 'P: \r\n';
      reads.push({ outputAt: output.length, start: at, end: at + l.length + 1 });
      at += l.length + 1;
    }
    const status = complete.length >= n ? 0 : null;
    output += status === null ? 'P: \r\n' : 'end\r\n';
    const result = { output: bytes(output), error: new Uint8Array(0), reads };
    const screen = screenOf(result, m.input, true);
    session.answer({ id: m.id, status, fault: null, ...result, screen, lineStart: lastLineLength(screen) });
  };
  return { drawn, statuses, ends, posted, session, answerLast, changes: () => changes };
}
const settle = () => new Promise((done) => setTimeout(done, 0));

test('keys that come while the worker runs are taken in order once its answer is drawn', async () => {
  const f = fakes();
  f.session.newRun();
  f.answerLast();
  await settle();
  assert.equal(f.drawn.join(''), 'P: \r\n');
  f.session.take('1\r');
  assert.equal(f.posted.length, 2);
  f.session.take('2'); // the worker still runs: held
  f.session.take('\x7f3\r');
  assert.equal(f.posted.length, 2);
  f.answerLast();
  await settle();
  // Taken in order: 2, erased, 3, Enter: the line handed over is 3.
  assert.equal(text(f.posted[2].input), '1\n3\n');
  f.answerLast();
  await settle();
  // Drawn: each echo as it came, the erase moving back to the line's start.
  assert.deepEqual(f.drawn, ['P: \r\n', '1', '\r\nP: \r\n', '2', '\r\x1b[J3', '\r\nend\r\n']);
  assert.deepEqual(f.ends, ['started',
    { status: 0, output: bytes('P: \r\nP: \r\nend\r\n'), error: new Uint8Array(0), fault: null, input: bytes('1\n3\n') }]);
  assert.deepEqual(f.statuses, ['running', 'waiting for input', 'waiting for input']);
});

test('an ended run is told to the panels once its screen is drawn, its last frame included', async () => {
  let hold = false;
  let drawFrame;
  const f = fakes({ frame: () => (hold ? new Promise((done) => { drawFrame = done; }) : Promise.resolve()) });
  f.session.newRun();
  f.answerLast();
  await settle();
  hold = true;
  f.session.take('a\rb\r', true);
  f.answerLast();
  await settle();
  assert.equal(f.drawn.join(''), 'P: \r\na\r\nP: \r\nb\r\nend\r\n');
  assert.deepEqual(f.ends, ['started'], 'told before the frame that draws the last line');
  drawFrame();
  await f.session.latest;
  assert.equal(f.ends.length, 2);
  assert.equal(f.ends[1].status, 0);
  assert.equal(text(f.ends[1].output), 'P: \r\nP: \r\nend\r\n');
});

test('the answer of a run given up for a new one is dropped', async () => {
  const f = fakes();
  f.session.newRun();
  const first = f.posted[0];
  f.session.newRun();
  f.answerLast();
  await settle();
  f.session.answer({ id: first.id, status: 0, fault: null, output: bytes('old\r\n'), error: new Uint8Array(0),
    screen: bytes('old\r\n'), lineStart: 0 });
  await settle();
  assert.equal(f.drawn.join(''), 'P: \r\n');
});

test('a fault, a stopped worker and a failed drawing each end the run with the reason', async () => {
  // [how the run goes wrong, the reason the run ends with]
  const cases = [
    ['fault', (f) => f.session.answer({ id: f.posted[0].id, status: null, fault: 'RuntimeError: unreachable' }),
      /^RuntimeError: unreachable$/],
    ['worker', (f) => f.session.workerStopped('the worker stopped'), /^the worker stopped$/],
    ['drawing', (f) => f.answerLast(), /^the page could not draw the screen: no canvas$/],
  ];
  for (const [name, wrong, message] of cases) {
    const f = fakes({ failDrawing: name === 'drawing' });
    f.session.newRun();
    wrong(f);
    await settle();
    await settle();
    const ends = f.ends.filter((e) => e !== 'started');
    assert.equal(ends.length, 1, name); // said once
    assert.match(ends[0].fault, message, name);
    assert.equal(ends[0].status, null, name);
    assert.equal(f.session.run.done, true, name);
    assert.match(text(f.session.sessionBytes()), /\[the run stopped: /, name);
    // Enter starts another run; after the worker stopped, it stops at once.
    f.session.take('\r');
    assert.equal(f.session.run.done, name === 'worker', name);
  }
});

test('after a run, Enter starts another and other text goes to it; keys\' escape sequences do nothing', async () => {
  const f = fakes();
  f.session.newRun();
  f.answerLast();
  await settle();
  f.session.take('1\r2\r');
  for (let k = 0; k < 2; ++k) {
    f.answerLast();
    await settle();
  }
  assert.equal(f.session.run.done, true);
  const runs = f.posted.length;
  f.session.take('\x1b[A'); // an arrow: nothing
  assert.equal(f.posted.length, runs);
  f.session.take('7\r'); // a new run, which gets 7 once it waits
  assert.equal(f.posted.length, runs + 1);
  f.answerLast();
  await settle();
  assert.equal(text(f.posted[f.posted.length - 1].input), '7\n');
});

test('a link\'s bytes go to the program as they are', async () => {
  const f = fakes();
  const linked = Uint8Array.from([0x31, 0x20, 0x9b, 0xff, 0x0a]);
  const done = f.session.replay(linked);
  f.answerLast();
  await settle();
  f.answerLast();
  await done;
  assert.deepEqual(Array.from(f.posted[f.posted.length - 1].input), Array.from(linked));
  assert.deepEqual(Array.from(f.session.input()), Array.from(linked));
});

test('the solution is the lines after the last X: line', () => {
  assert.equal(solutionOf(bytes('A\r\nX:\r\n 1\r\nX:\r\n 2\r\n 3\r\n')), ' 2\r\n 3\r\n');
  assert.equal(solutionOf(bytes('Sistema incompativel.\r\n')), null);
});

const wasmPath = join(root, 'build/wasm/gauss.wasm');
const built = existsSync(wasmPath) && existsSync(nativeProgram);

test('typed line by line through the session, the real program gives the native bytes', { skip: !built && 'wasm or native program not built' }, async () => {
  const module = new WebAssembly.Module(readFileSync(wasmPath));
  let session;
  const drawn = [];
  const worker = {
    post: (m) => queueMicrotask(() => {
      const r = runProgram(shim, module, m.input, { ended: m.ended, terminal: m.terminal });
      const screen = screenOf(r, m.input, m.terminal);
      session.answer({ id: m.id, ...r, screen, lineStart: lastLineLength(screen) });
    }),
  };
  const view = {
    write: (b) => drawn.push(typeof b === 'string' ? b : text(b)),
    redraw: () => assert.fail('a redraw of a deterministic program'),
    reset: () => undefined,
    frame: () => Promise.resolve(),
    status: () => undefined,
    started: () => undefined,
    ended: () => undefined,
    changed: () => undefined,
  };
  session = createSession({ worker, view, columns: () => 100, now: () => 0 });
  await session.newRun();
  const input = systemInput(3, 11);
  for (const l of input.split('\n').slice(0, -1)) await session.take(`${l}\r`);
  await session.latest;
  const native = spawnSync(nativeProgram, [], { input });
  assert.equal(session.run.result.status, native.status);
  assert.deepEqual(Buffer.from(session.run.result.output), native.stdout);
  // What was drawn is the screen: the output with each line where it was read.
  assert.equal(drawn.join(''), text(session.run.result.screen));
});
