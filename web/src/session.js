// The runs of the program one after another, as a person drives them at the
// page's terminal: no DOM here, so that the whole of it runs under Node with
// a made-up worker and view.
//
// Keys are edited into a line (line.js); Enter hands the line to the
// program, which the worker runs again from the start on all the lines given
// so far (feed.js says why). The screen is the program's standard output
// with every line read shown where the program read it, and the fatal
// report in its own colour; the transcript is the standard output alone,
// byte for byte.
//
// createSession({ worker, view, columns, now }):
// - worker: { post(message) }, the page's worker; its answers and its stop
//   come back through answer(data) and workerStopped(message);
// - view: { write(bytes), redraw(screen), reset(), frame(), status(text),
//   started(), ended(end), changed() }: write, redraw and reset chain onto
//   the drawing in order and return its promise; frame resolves once the
//   browser has drawn; status says what the run waits for; started and ended
//   bracket a run, ended with { status, output, error, fault, input } (a
//   fault is a stop no input explains, status null); changed says the run's
//   state changed (the buttons and the panels read it from the session);
// - columns(): the terminal's width now; now(): a clock in milliseconds.
import { beginLine, newLine, resize, shownLine, takeKeys } from './line.js';
import { LINE_END, SOLUTION_HEAD } from './program.js';
import { withoutColour } from './screen.js';
import { visibleText } from './visible.js';

const encoder = new TextEncoder();
const latin1 = new TextDecoder('latin1');
const keySequence = /\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gsu;

const lineEnds = (bytes) => {
  let n = 0;
  for (let lf = bytes.indexOf(10); lf >= 0; lf = bytes.indexOf(10, lf + 1)) ++n;
  return n;
};
function startsWith(bytes, prefix, at) {
  if (bytes.length < at + prefix.length) return false;
  for (let i = 0; i < prefix.length; ++i) if (bytes[at + i] !== prefix[i]) return false;
  return true;
}
function concat(parts) {
  const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    bytes.set(p, at);
    at += p.length;
  }
  return bytes;
}

// The solution lines as the program wrote them: the lines after "X:", the
// last the program writes; null when it wrote none.
export function solutionOf(output) {
  const text = latin1.decode(output);
  const head = `${LINE_END}${SOLUTION_HEAD}${LINE_END}`;
  const at = text.lastIndexOf(head);
  return at < 0 ? null : text.slice(at + head.length);
}

export function createSession({ worker, view, columns, now = () => performance.now() }) {
  let run = null; // the run in progress, or the last one
  let line = newLine(columns());
  let nextId = 0;
  let latest = Promise.resolve(null); // the latest update of the screen
  const waiting = new Map(); // id -> the answer's handler
  let stopped = null; // why the worker can run nothing more

  function newRun(file = null, startedAt = null) {
    run = {
      linked: new Uint8Array(0), // the lines a link handed over, byte for byte...
      text: '', // ...then the lines typed (terminal input)
      ended: false,
      file, // or the bytes of a file opened: the whole input
      shown: 0, // bytes of the screen on the terminal...
      tailText: '', // ...followed by the line being typed, as it shows
      result: null,
      busy: false,
      pending: [], // keys and pastes that came while the worker ran: [text, pasted]
      done: false, // finished, or failed
      failed: null,
      timing: null,
    };
    line = newLine(columns());
    drawn(view.reset());
    view.started();
    view.status('running');
    view.changed();
    return advance(startedAt);
  }

  // A promise of the view's that fails ends the run with its reason.
  function drawn(promise) {
    return Promise.resolve(promise).catch((e) => fail(`the page could not draw the screen: ${e && e.message ? e.message : e}`));
  }

  function input() {
    if (run.file !== null) return run.file;
    const typed = encoder.encode(run.text);
    return run.linked.length ? concat([run.linked, typed]) : typed;
  }

  // Runs the program on what it has been given, in the worker, and brings
  // the screen up to date; latest is the promise of that update.
  function advance(startedAt = null) {
    const started = startedAt ?? now();
    run.busy = true;
    const id = ++nextId;
    const mine = run;
    latest = new Promise((resolve) => {
      if (stopped) {
        resolve(show(mine, { id, status: null, fault: stopped }, started));
        return;
      }
      waiting.set(id, (answer) => resolve(show(mine, answer, started)));
      worker.post({ id, input: input(), ended: run.ended || run.file !== null, terminal: run.file === null });
    });
    return latest;
  }

  function answer(data) {
    const handler = waiting.get(data.id);
    if (!handler) return;
    waiting.delete(data.id);
    handler(data);
  }

  async function show(r, answer, started) {
    if (r !== run) return null; // a run given up for a new one
    const ran = now();
    if (answer.fault) {
      fail(answer.fault);
      return null;
    }
    r.result = answer;
    const { screen } = answer;
    let pending;
    const tail = encoder.encode(r.tailText);
    if (startsWith(screen, tail, r.shown)) {
      const fresh = screen.subarray(r.shown + tail.length);
      const freshLines = lineEnds(fresh);
      // A screen that grows by most of its lines at once is drawn anew.
      pending = freshLines >= 1000 && 2 * freshLines > lineEnds(screen) ? view.redraw(screen) : view.write(fresh);
    } else {
      pending = view.redraw(screen); // cannot happen for a deterministic program
    }
    r.shown = screen.length;
    r.tailText = '';
    if (answer.status === null) {
      view.status('waiting for input');
      const echo = beginLine(line, answer.lineStart, columns());
      if (echo) {
        drawn(view.write(echo));
        r.tailText = echo;
      }
    } else {
      r.done = true;
    }
    view.changed();
    await drawn(pending);
    await view.frame();
    r.timing = { runMs: ran - started, screenMs: now() - started };
    if (r !== run || r.failed) return r.timing;
    // The panels' account of an ended run comes once its screen is drawn:
    // their layout would otherwise hold up the terminal's last line.
    if (r.done) view.ended({ status: answer.status, output: answer.output, error: answer.error, fault: null, input: input() });
    // Keys that came meanwhile, in the order they came, before any later.
    r.busy = false;
    const keys = r.pending;
    r.pending = [];
    for (const [data, pasted] of keys) take(data, pasted);
    return r.timing;
  }

  // A run that stopped in a way no input explains: said beside the screen
  // (by the view's ended), and the page ready for another run.
  function fail(message) {
    if (!run || run.done) return;
    run.done = true;
    run.busy = false;
    run.pending = [];
    run.failed = message;
    view.ended({ status: null, output: new Uint8Array(0), error: new Uint8Array(0), fault: message, input: input() });
    view.changed();
  }

  // Keys and pasted text. After a run has ended, Enter starts another; any
  // other text starts another and goes to it.
  function take(data, pasted = false, startedAt = null) {
    if (!run) return null;
    if (run.done) {
      const rest = pasted ? data : data.replace(keySequence, '');
      if (!rest) return null;
      newRun(null, startedAt);
      if (rest !== '\r' || pasted) run.pending.push([data, pasted]);
      return latest;
    }
    if (run.busy) {
      run.pending.push([data, pasted]);
      return latest;
    }
    if (run.file !== null) return null;
    // Alt+Backspace erases a word too, where the browser keeps Ctrl+W.
    if (!pasted) data = data.replace(/\x1b\x7f/g, '\x17');
    const { lines, ended, echo } = takeKeys(line, data, pasted);
    if (echo) {
      drawn(view.write(echo));
      // The line as it shows now: as typed, or as an erase left it (the
      // echo of input holds no ESC or CR of its own).
      if (/[\x1b\r]/.test(echo)) run.tailText = lines.length ? visibleText(lines[0].replace(/\n$/, '')) : shownLine(line);
      else run.tailText += echo;
    }
    if (lines.length === 0 && !ended) return null;
    run.text += lines.join('');
    if (ended) run.ended = true;
    return advance(startedAt);
  }

  // A link's lines, handed over as they were, not keys to edit again;
  // ended, the input ends after them, as Ctrl+D on an empty line ended it.
  async function replay(bytes, startedAt = null, ended = false) {
    await newRun();
    run.linked = bytes;
    run.ended = ended;
    return advance(startedAt);
  }

  // The worker can run nothing more: the run in progress, and every later
  // one, stops with message.
  function workerStopped(message) {
    stopped = message;
    for (const [id, handler] of waiting) {
      waiting.delete(id);
      handler({ id, status: null, fault: message });
    }
    fail(message);
  }

  // What the screen shows, as text: the echo of every line read (in its
  // visible form), the output, the report (without its colour), and a stop
  // the page met.
  function sessionBytes() {
    const r = run.result;
    const shown = r ? withoutColour(r.screen, r.error) : new Uint8Array(0);
    if (!run.failed) return shown;
    return concat([shown, encoder.encode(`${LINE_END}[the run stopped: ${run.failed}]${LINE_END}`)]);
  }

  return {
    newRun,
    take,
    replay,
    answer,
    workerStopped,
    input: () => input(),
    sessionBytes,
    resize: (cols) => resize(line, cols),
    // The latest update of the screen, and whether any is due.
    get latest() {
      return latest;
    },
    get run() {
      return run;
    },
    // Something has been given to the run: a line, a link's lines or a file.
    given: () => run.file !== null || run.linked.length > 0 || run.text.length > 0,
    // A run given input, not ended: leaving the page would lose it.
    unfinished: () => !!run && !run.done && (run.linked.length > 0 || run.text.length > 0 || line.edit.length > 0),
    // The link's input: as a file, or as typed, its end given by Ctrl+D or not.
    asFile: () => run.file !== null,
    ended: () => run.file === null && run.ended,
  };
}
