// The page's wiring: the terminal and its view of the runs, the buttons,
// the matrix entry, the link replay, and the panels beside the terminal.
// The runs themselves (keys, the worker's answers, what is drawn) are the
// session's (session.js), which knows nothing of the DOM.
import { Terminal } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';
import { parseEntry } from './matrix.js';
import { decodeFragment, encodeFragment } from './fragment.js';
import { createSession, solutionOf } from './session.js';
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
  t.onData((data) => session.take(data));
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
  return session.take(text, true, performance.now());
}
term.fit.fit();
new ResizeObserver(() => {
  term.fit.fit();
  session.resize(term.cols);
}).observe(container);

// What is written goes to the terminal in pieces, each handed over once the
// one before is parsed, in a task of its own: the browser has its turn to
// draw and take keys between them, and the writes keep their order (draw
// below starts one only when the one before is over).
const PIECE = 16384;
// Each step runs once the one before it is over, whether or not that one
// failed: a failure is the session's to report, from the promise of its step.
let drawing = Promise.resolve();
function draw(step) {
  drawing = drawing.then(step, step);
  return drawing;
}
function write(bytes) {
  if (typeof bytes === 'string') bytes = encoder.encode(bytes);
  return draw(() => writePieces(term, bytes));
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
    const step = () => {
      const end = Math.min(bytes.length, at + PIECE);
      const piece = bytes.subarray(at, end);
      at = end;
      t.write(piece, () => {
        if (at < bytes.length) {
          soon(step);
          return;
        }
        if (quiet) t.options.screenReaderMode = true;
        done();
      });
    };
    step();
  });
}

// The next piece goes in a task of its own, through a message rather than
// a timer: a chain of timers is held back 4 ms a link after its fifth, and a
// screen of thousands of lines is a chain of dozens of pieces.
const nextPieces = [];
const pieceChannel = new MessageChannel();
pieceChannel.port1.onmessage = () => nextPieces.shift()();
function soon(step) {
  nextPieces.push(step);
  pieceChannel.port2.postMessage(null);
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
  return draw(async () => {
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
  });
}

// ---- The runs ----

function setStatus(text, failed = false) {
  statusLine.textContent = text;
  statusLine.className = failed ? 'failed' : '';
}

// The panels beside the terminal: each is told, on every change of the run,
// the session to read it from.
const panels = [
  function buttonsPanel(s) {
    const r = s.run.result;
    const given = s.given();
    // Nothing to take away but a prompt until a line has been given.
    buttons.download.disabled = !r || !given || r.output.length === 0;
    buttons.session.disabled = !r || !given;
    buttons.link.disabled = !given;
    buttons.copyX.disabled = !r || solutionOf(r.output) === null;
  },
];

const worker = new Worker(URL.createObjectURL(new Blob([GAUSS_WORKER_SOURCE], { type: 'text/javascript' })));
const session = createSession({
  worker: { post: (m) => worker.postMessage(m) },
  view: {
    write,
    redraw,
    reset: () => draw(() => term.reset()),
    frame,
    status: setStatus,
    started: () => result.clear(),
    ended: (end) => {
      const outcome = outcomeOf(end);
      result.show(outcome);
      // The result in view, and the buttons above it, as little moved as may be.
      $('outcome').scrollIntoView({ block: 'nearest' });
      if (end.fault) setStatus(`the run stopped: ${end.fault}. Press Enter or New run for another run`, true);
      else setStatus(statusText(outcome), end.status !== 0);
    },
    changed: () => {
      for (const panel of panels) panel(session);
    },
  },
  columns: () => term.cols,
});
worker.onmessage = (event) => session.answer(event.data);
worker.onerror = (e) => {
  e.preventDefault?.();
  session.workerStopped(e.message || 'the program\'s worker stopped');
};

// ---- What a run leaves to take away ----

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
  return location.href.replace(/#.*$/s, '') + encodeFragment(session.input(), session.asFile(), session.ended());
}

function note(text) {
  $('note').textContent = text;
}
const result = resultPanel(document, note);

buttons.download.addEventListener('click', () => {
  save(session.run.result.output, 'gauss-output.txt');
  backToTerminal();
});
buttons.session.addEventListener('click', () => {
  save(session.sessionBytes(), 'gauss-session.txt');
  backToTerminal();
});
buttons.copyX.addEventListener('click', async () => {
  const x = solutionOf(session.run.result.output);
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
  session.newRun();
  term.focus();
});
$('open-file-button').addEventListener('click', () => $('open-file').click());
$('open-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (!file) return;
  const startedAt = performance.now();
  const bytes = new Uint8Array(await file.arrayBuffer());
  event.target.value = '';
  // A table (a CSV or TSV file, or rows of numbers) is for the matrix entry.
  const text = new TextDecoder().decode(bytes);
  if (/\.(csv|tsv)$/i.test(file.name) || isTable(text)) {
    entryA.value = text;
    entryB.value = '';
    checkEntry();
    entryA.focus();
    note(`${file.name} is in the matrix entry: press Run there.`);
    return;
  }
  term.focus();
  await session.newRun(bytes, startedAt);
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
  await session.newRun();
  const done = paste(text);
  term.focus();
  return done;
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
  if (session.unfinished()) {
    e.preventDefault();
    e.returnValue = '';
  }
});

// ---- What the browser tests and the speed script read ----
// The page's state, and the paste and file opening a person does; nothing
// here changes the program the page runs.
globalThis.gaussPage = {
  get term() {
    return term;
  },
  paste,
  newRun: () => session.newRun(),
  openFile: (bytes) => session.newRun(bytes, performance.now()),
  // Resolves once the terminal has taken in everything written to it.
  settled: () => write(''),
  // Resolves, with the timing of the latest run, once its screen is drawn.
  idle: async () => {
    let seen;
    do {
      seen = session.latest;
      await seen;
      await drawing;
    } while (seen !== session.latest || (session.run && session.run.busy));
    return session.run.timing;
  },
  status: () => (session.run.result ? session.run.result.status : null),
  state: () => {
    const r = session.run;
    return {
      status: r.result ? r.result.status : null,
      output: r.result ? Array.from(r.result.output) : [],
      error: r.result ? Array.from(r.result.error) : [],
      failed: r.failed,
      timing: r.timing,
    };
  },
  session: () => decoder.decode(session.sessionBytes()),
  shareLink,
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
    session.newRun();
    note(shared.error);
  } else if (shared && shared.asFile) {
    session.newRun(shared.bytes, performance.now());
  } else if (shared) {
    session.replay(shared.bytes, performance.now(), shared.ended);
  } else {
    session.newRun();
  }
}
// A run given input and not ended is lost to a link's: the page asks
// first, and, kept, the address is the run's own again.
window.addEventListener('hashchange', (event) => {
  const shared = decodeFragment(location.hash);
  if (!shared) return;
  if (session.unfinished() && !window.confirm('Replace the run in progress with the one in the address?')) {
    history.replaceState(null, '', event.oldURL);
    return;
  }
  replay(shared);
});
checkEntry();
replay(decodeFragment(location.hash));
term.focus();
