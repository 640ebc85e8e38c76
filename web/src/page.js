// The page: a terminal on which a person runs the program as at a console,
// a matrix entry beside it, and the results to take away.
//
// Keys are edited into a line here (line.js); Enter hands the line to the
// program, which the worker runs again from the start on all the lines given
// so far (feed.js says why). The screen is the program's standard output
// with every line read shown where the program read it, and the fatal
// report in its own colour; the transcript is the standard output alone,
// byte for byte.
import { Terminal } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';
import { beginLine, newLine, resize, shownLine, takeKeys } from './line.js';
import { parseEntry } from './matrix.js';
import { decodeFragment, encodeFragment } from './fragment.js';
import { withoutColour } from './screen.js';
import { visibleText } from './visible.js';
import { outcomeOf, statusText } from './outcome.js';
import { resultPanel } from './result.js';
import { isTable } from './table.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder('latin1');
const $ = (id) => document.getElementById(id);
const container = $('terminal');
const statusLine = $('status');
const buttons = {
  download: $('download'),
  session: $('download-session'),
  copyX: $('copy-x'),
  link: $('copy-link'),
};

// The worker, from the page's own code.
const worker = new Worker(URL.createObjectURL(new Blob([GAUSS_WORKER_SOURCE], { type: 'text/javascript' })));
let workerBroken = null;
worker.onerror = (e) => {
  workerBroken = e.message || 'the program\'s worker stopped';
  e.preventDefault?.();
  failRun(workerBroken);
};

function makeTerminal(cols, rows, reader = true) {
  const t = new Terminal({
    cols,
    rows,
    scrollback: 100000,
    cursorBlink: true,
    fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
    fontSize: window.matchMedia('(max-width: 600px)').matches ? 12 : 14,
    screenReaderMode: reader,
  });
  t.onData((data) => take(data));
  t.attachCustomKeyEventHandler(keyFilter);
  obeyNoQuery(t);
  const fit = new FitAddon();
  t.loadAddon(fit);
  t.fit = fit;
  return t;
}

// The terminal is written the program's own output, which holds no escape
// sequence, and input in its visible form (visible.js), which holds none
// either. As a second wall, the sequences by which a terminal writes the
// clipboard, makes a link, or answers a query with keys typed into the
// input are taken here and do nothing.
function obeyNoQuery(t) {
  const nothing = () => true;
  for (const code of [4, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19, 52, 104, 110, 111, 112])
    t.parser.registerOscHandler(code, nothing);
  for (const id of [{ final: 'c' }, { prefix: '>', final: 'c' }, { prefix: '=', final: 'c' }, { final: 'n' },
    { prefix: '?', final: 'n' }, { intermediates: '$', final: 'p' }, { prefix: '?', intermediates: '$', final: 'p' },
    { final: 't' }])
    t.parser.registerCsiHandler(id, nothing);
  t.parser.registerDcsHandler({ intermediates: '$', final: 'q' }, nothing);
  t.parser.registerDcsHandler({ intermediates: '+', final: 'q' }, nothing);
}

// Keys the page leaves to the browser instead of the terminal: Tab and
// Shift+Tab move the focus on; Ctrl+V (Cmd+V) pastes, through the
// terminal's paste handler; Ctrl+C (Cmd+C) copies while text is selected.
function keyFilter(e) {
  const mod = e.ctrlKey || e.metaKey;
  if (e.key === 'Tab' && !mod && !e.altKey) return false;
  if (mod && !e.altKey && (e.key === 'v' || e.key === 'V') && !e.shiftKey) return false;
  if (mod && !e.altKey && (e.key === 'c' || e.key === 'C') && term.hasSelection()) return false;
  return true;
}

let term = makeTerminal(100, 30);
term.open(container);
// A paste is text, taken here before the terminal sees it: its characters
// go to the program as they are, controls too, and are echoed in their
// visible form.
container.addEventListener('paste', (e) => {
  e.preventDefault();
  e.stopImmediatePropagation();
  paste(e.clipboardData?.getData('text/plain') ?? '');
}, true);
function paste(text) {
  startedAt = performance.now();
  take(text, true);
}
term.fit.fit();
new ResizeObserver(() => {
  term.fit.fit();
  resize(line, term.cols);
}).observe(container);

// What is written goes to the terminal in pieces, all handed over at once:
// the terminal takes them in turn and gives the browser its turn to draw and
// take keys between them, in the order they came.
const PIECE = 16384;
let drawing = Promise.resolve();
function write(bytes) {
  if (typeof bytes === 'string') bytes = encoder.encode(bytes);
  drawing = drawing.then(() => writePieces(term, bytes)).catch(() => {});
  return drawing;
}
function writePieces(t, bytes) {
  // In screen-reader mode the terminal reads out what is written, up to 20
  // lines; but a line of its own is read out whole, and a pasted line of a
  // megabyte holds the page for a long while. Such writes go with the mode
  // off, and the terminal's rows are read anew once it is back on.
  const quiet = t.options.screenReaderMode && hasLongLine(bytes);
  if (quiet) t.options.screenReaderMode = false;
  return new Promise((done) => {
    let at = 0;
    for (; at + PIECE < bytes.length; at += PIECE) t.write(bytes.subarray(at, at + PIECE));
    t.write(bytes.subarray(at), () => {
      if (quiet) t.options.screenReaderMode = true;
      done();
    });
  });
}
function hasLongLine(bytes, limit = 4096) {
  let from = 0;
  for (let lf = bytes.indexOf(10); lf >= 0; lf = bytes.indexOf(10, from)) {
    if (lf - from > limit) return true;
    from = lf + 1;
  }
  return bytes.length - from > limit;
}
const frame = () => new Promise((done) => requestAnimationFrame(() => done()));

// The whole screen drawn anew on a terminal not yet on the page, which then
// takes the place of the one shown: a terminal on the page updates its
// scroll bar on every line that scrolls, and a screen that grows by
// thousands of lines at once (a paste, a file) is drawn much sooner off it.
// Its last line end is written once it is on the page, where the scroll it
// makes sets the scroll bar's extent.
function redraw(screen) {
  drawing = drawing.then(async () => {
    // Off the page there is nothing to read out: the mode comes on with it.
    const next = makeTerminal(term.cols, term.rows, false);
    const last = Math.max(screen.lastIndexOf(10), 0);
    await writePieces(next, screen.subarray(0, last));
    const focused = container.contains(document.activeElement);
    term.dispose();
    term = next;
    term.open(container);
    term.fit.fit();
    term.options.screenReaderMode = true;
    if (focused) term.focus();
    await writePieces(term, screen.subarray(last));
  }).catch(() => {});
  return drawing;
}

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

// ---- The run ----

let line = newLine(term.cols);
let run; // the run in progress
let nextId = 0;
let idle = Promise.resolve(null);
let startedAt = null; // when the keys or the file that started a run's work arrived

function setStatus(text, failed = false) {
  statusLine.textContent = text;
  statusLine.className = failed ? 'failed' : '';
}

function updateButtons() {
  const r = run.result;
  const given = run.file !== null || run.linked.length > 0 || run.text.length > 0;
  // Nothing to take away but a prompt until a line has been given.
  buttons.download.disabled = !r || !given || r.output.length === 0;
  buttons.session.disabled = !r || !given;
  buttons.link.disabled = !given;
  buttons.copyX.disabled = !r || solutionOf(r.output) === null;
}

function newRun(file = null) {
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
    timing: null,
  };
  line = newLine(term.cols);
  result.clear();
  write(''); // after everything written before
  drawing = drawing.then(() => term.reset());
  setStatus('running');
  updateButtons();
  return advance();
}

function input() {
  if (run.file !== null) return run.file;
  if (!run.linked.length) return encoder.encode(run.text);
  const typed = encoder.encode(run.text);
  const bytes = new Uint8Array(run.linked.length + typed.length);
  bytes.set(run.linked);
  bytes.set(typed, run.linked.length);
  return bytes;
}

// Runs the program on what it has been given, in the worker, and brings the
// screen up to date; idle is the promise of the latest such update.
function advance() {
  const started = startedAt ?? performance.now();
  startedAt = null;
  run.busy = true;
  const id = ++nextId;
  const mine = run;
  const bytes = input();
  idle = new Promise((resolve) => {
    const onAnswer = (event) => {
      if (event.data.id !== id) return;
      worker.removeEventListener('message', onAnswer);
      resolve(show(mine, event.data, started));
    };
    worker.addEventListener('message', onAnswer);
    if (workerBroken) return resolve(show(mine, { id, status: null, fault: workerBroken }, started));
    worker.postMessage({ id, input: bytes, ended: run.ended || run.file !== null, terminal: run.file === null });
  });
  return idle;
}

async function show(r, answer, started) {
  if (r !== run) return null; // a run given up for a new one
  const ran = performance.now();
  if (answer.fault) {
    failRun(answer.fault);
    return null;
  }
  r.result = answer;
  const { screen } = answer;
  let pending;
  const tail = encoder.encode(r.tailText);
  if (startsWith(screen, tail, r.shown)) {
    const fresh = screen.subarray(r.shown + tail.length);
    const freshLines = lineEnds(fresh);
    pending = freshLines >= 1000 && 2 * freshLines > lineEnds(screen) ? redraw(screen) : write(fresh);
  } else {
    pending = redraw(screen); // cannot happen for a deterministic program
  }
  r.shown = screen.length;
  r.tailText = '';
  updateButtons();
  if (answer.status === null) {
    setStatus('waiting for input');
    const echo = beginLine(line, answer.lineStart, term.cols);
    if (echo) {
      write(echo);
      r.tailText = echo;
    }
  } else {
    r.done = true;
    const outcome = outcomeOf({ ...answer, input: input() });
    result.show(outcome);
    setStatus(statusText(outcome), answer.status !== 0);
  }
  await pending;
  await frame();
  r.timing = { runMs: ran - started, screenMs: performance.now() - started };
  // Keys that came meanwhile, in the order they came, before any later.
  r.busy = false;
  const waiting = r.pending;
  r.pending = [];
  for (const [data, pasted] of waiting) take(data, pasted);
  return r.timing;
}

// A run that stopped in a way no input explains: said on the screen and
// below it, and the page ready for another run.
function failRun(message) {
  if (!run || run.done) return;
  run.done = true;
  run.busy = false;
  run.pending = [];
  run.failed = message;
  // Said beside the terminal, which shows the program's screen only.
  result.show(outcomeOf({ status: null, output: new Uint8Array(0), fault: message }));
  setStatus(`the run stopped: ${message}. Press Enter or New run for another run`, true);
  updateButtons();
}

// Keys and pasted text. After a run has ended, Enter starts another; any
// other text starts another and goes to it.
function take(data, pasted = false) {
  if (!run) return;
  if (run.done) {
    const rest = pasted ? data : data.replace(/\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gsu, '');
    if (!rest) return;
    newRun();
    if (rest === '\r' && !pasted) return;
    run.pending.push([data, pasted]);
    return;
  }
  if (run.busy) {
    run.pending.push([data, pasted]);
    return;
  }
  if (run.file !== null) return;
  // Alt+Backspace erases a word too, where the browser keeps Ctrl+W.
  if (!pasted) data = data.replace(/\x1b\x7f/g, '\x17');
  const { lines, ended, echo } = takeKeys(line, data, pasted);
  if (echo) {
    write(echo);
    // The line as it shows now: as typed, or as an erase left it (the
    // echo of input holds no ESC or CR of its own).
    if (/[\x1b\r]/.test(echo)) run.tailText = lines.length ? visibleText(lines[0].replace(/\n$/, '')) : shownLine(line);
    else run.tailText += echo;
  }
  if (lines.length === 0 && !ended) return;
  run.text += lines.join('');
  if (ended) run.ended = true;
  return advance();
}

// ---- What a run leaves to take away ----

// The solution lines as the program wrote them: the lines after "X:", the
// last the program writes.
function solutionOf(output) {
  const text = decoder.decode(output);
  const at = text.lastIndexOf('\r\nX:\r\n');
  return at < 0 ? null : text.slice(at + 6);
}

// What the screen shows: the echo of every line read (in its visible
// form), the output, the report (without its colour), and a stop the page
// met.
function sessionBytes() {
  const r = run.result;
  const shown = r ? withoutColour(r.screen, r.error) : new Uint8Array(0);
  if (!run.failed) return shown;
  const stop = encoder.encode(`\r\n[the run stopped: ${run.failed}]\r\n`);
  const bytes = new Uint8Array(shown.length + stop.length);
  bytes.set(shown);
  bytes.set(stop, shown.length);
  return bytes;
}

function save(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// The keys go back to the terminal after a button has done its work, so
// that Enter there starts a new run rather than pressing the button again.
function backToTerminal() {
  term.focus();
}

function shareLink() {
  const asFile = run.file !== null || run.ended;
  return location.href.replace(/#.*$/s, '') + encodeFragment(input(), asFile);
}

function note(text) {
  $('note').textContent = text;
}
const result = resultPanel(document, note);

buttons.download.addEventListener('click', () => {
  save(run.result.output, 'gauss-transcript.txt');
  backToTerminal();
});
buttons.session.addEventListener('click', () => {
  save(sessionBytes(), 'gauss-session.txt');
  backToTerminal();
});
buttons.copyX.addEventListener('click', async () => {
  const x = solutionOf(run.result.output);
  try {
    await navigator.clipboard.writeText(x);
    note('X copied.');
  } catch {
    note('The browser refused the clipboard.');
  }
  backToTerminal();
});
buttons.link.addEventListener('click', async () => {
  const url = shareLink();
  history.replaceState(null, '', url);
  try {
    await navigator.clipboard.writeText(url);
    note('Link copied: it holds the input in its # part, which the browser sends nowhere.');
  } catch {
    note('The link is in the address bar: it holds the input in its # part.');
  }
  backToTerminal();
});
$('new-run').addEventListener('click', () => {
  newRun();
  term.focus();
});
$('open-file-button').addEventListener('click', () => $('open-file').click());
$('open-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (!file) return;
  startedAt = performance.now();
  const bytes = new Uint8Array(await file.arrayBuffer());
  event.target.value = '';
  // A table (a CSV or TSV file, or rows of numbers) is for the matrix entry.
  const text = new TextDecoder().decode(bytes);
  if (/\.(csv|tsv)$/i.test(file.name) || isTable(text)) {
    startedAt = null;
    entryA.value = text;
    entryB.value = '';
    checkEntry();
    entryA.focus();
    note(`${file.name} is in the matrix entry: press Run there.`);
    return;
  }
  term.focus();
  await newRun(bytes);
});

// ---- The matrix entry ----

const entryA = $('matrix-a');
const entryB = $('matrix-b');
const entryCheck = $('matrix-check');
const entryRun = $('matrix-run');
function checkEntry() {
  const { order, problems, notes, input: text } = parseEntry(entryA.value, entryB.value);
  entryCheck.replaceChildren();
  const head = document.createElement('p');
  head.textContent = text ? `Order ${order}: ready to run.` : order ? `Order ${order} (${order} rows of A).` : '';
  entryCheck.append(head);
  const said = [...(order ? problems : []), ...notes.map((n) => ({ ...n, note: true }))];
  if (said.length) {
    const list = document.createElement('ul');
    for (const p of said.slice(0, 8)) {
      const item = document.createElement('li');
      item.textContent = `${p.where}: ${p.message}`;
      if (p.note) item.className = 'note';
      list.append(item);
    }
    if (said.length > 8) {
      const item = document.createElement('li');
      item.textContent = `and ${said.length - 8} more`;
      list.append(item);
    }
    entryCheck.append(list);
  }
  entryRun.disabled = !text;
  return text;
}
entryA.addEventListener('input', checkEntry);
entryB.addEventListener('input', checkEntry);
// Run types the lines a person would type, on a new run.
async function runEntry() {
  const text = checkEntry();
  if (!text) return null;
  await newRun();
  paste(text);
  term.focus();
  return idle;
}
entryRun.addEventListener('click', runEntry);

const EXAMPLE_A = '2 1 -1\n-3 -1 2\n-2 1 2';
const EXAMPLE_B = '8\n-11\n-3';
$('example').addEventListener('click', () => {
  entryA.value = EXAMPLE_A;
  entryB.value = EXAMPLE_B;
  runEntry();
});

// Leaving the page loses a run that has been given input and not ended.
window.addEventListener('beforeunload', (e) => {
  if (run && !run.done && (run.linked.length || run.text || line.edit)) {
    e.preventDefault();
    e.returnValue = '';
  }
});

// ---- For the browser tests and the speed script ----
globalThis.gaussPage = {
  get term() {
    return term;
  },
  paste,
  newRun: () => newRun(),
  openFile: (bytes) => {
    startedAt = performance.now();
    return newRun(bytes);
  },
  // Resolves once the terminal has taken in everything written to it.
  settled: () => write(''),
  // Resolves, with the timing of the latest run, once its screen is drawn.
  idle: async () => {
    let seen;
    do {
      seen = idle;
      await seen;
      await drawing;
    } while (seen !== idle || (run && run.busy));
    return run.timing;
  },
  status: () => (run.result ? run.result.status : null),
  state: () => ({
    status: run.result ? run.result.status : null,
    output: run.result ? Array.from(run.result.output) : [],
    error: run.result ? Array.from(run.result.error) : [],
    failed: run.failed ?? null,
    timing: run.timing,
  }),
  session: () => decoder.decode(sessionBytes()),
  shareLink,
  useProgram: (bytes = null) => worker.postMessage({ type: 'program', bytes: bytes && Uint8Array.from(bytes) }),
};

// The browser compiles the terminal's code as it first runs, and optimises
// what runs often: a screenful of the program's kind of text, written once
// to a terminal off the page while the page is idle, has that done before
// the first large paste or file.
function warmTerminal() {
  const t = makeTerminal(term.cols, term.rows, false);
  const row = 'Entre com A12: \r\n7\r\n' + ' 1.50000000000000E+0001 -2.25000000000000E-0003'.repeat(20) + '\r\n';
  for (let k = 1; k < 8; ++k) t.write(row.repeat(25));
  t.write(row.repeat(25), () => t.dispose());
}
(window.requestIdleCallback ?? setTimeout)(warmTerminal);

// A link with an input in its fragment replays that run, on opening and
// when the fragment is changed by hand.
function replay(shared) {
  if (shared && shared.error) {
    newRun();
    note(shared.error);
  } else if (shared && shared.asFile) {
    startedAt = performance.now();
    newRun(shared.bytes);
  } else if (shared) {
    newRun().then(() => {
      // The lines as they were handed over, not keys to edit again.
      run.linked = shared.bytes;
      startedAt = performance.now();
      advance();
    });
  } else {
    newRun();
  }
}
window.addEventListener('hashchange', () => {
  const shared = decodeFragment(location.hash);
  if (shared) replay(shared);
});
checkEntry();
replay(decodeFragment(location.hash));
term.focus();
