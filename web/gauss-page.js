// The page: a terminal on which a person runs gauss.wasm as at a console.
//
// Keys are edited into a line here, as a terminal's line discipline does;
// Enter hands the line to the program, which is run again from the start on
// every line given so far (gauss-run.js says why). The screen is the
// program's standard output with every line read shown where the program
// read it, and the fatal report in its own colour; the transcript is the
// standard output alone, byte for byte.
(function () {
  'use strict';

  const { concat } = GaussRun;
  const encoder = new TextEncoder();
  const module = new WebAssembly.Module(GaussRun.programBytes(globalThis.GAUSS_WASM_BASE64));
  const crlf = new Uint8Array([13, 10]);
  const reportColour = encoder.encode('\x1b[1;31m');
  const plainColour = encoder.encode('\x1b[0m');

  const container = document.getElementById('terminal');
  function makeTerminal() {
    const t = new Terminal({
      cols: 100,
      rows: 32,
      scrollback: 10000,
      cursorBlink: true,
      fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
      fontSize: 14,
    });
    t.onData((data) => take(data));
    return t;
  }
  let term = makeTerminal(); // the terminal on the page
  term.open(container);
  const statusLine = document.getElementById('status');
  const downloadButton = document.getElementById('download');

  let run; // the run in progress: what it was given and what is on screen
  let pasteStarted = null; // when the text being pasted arrived

  // A line read, as the terminal showed it while it was typed (LF as a new
  // line), added to parts.
  function pushEcho(parts, bytes) {
    let from = 0;
    for (let lf = bytes.indexOf(10); lf >= 0; lf = bytes.indexOf(10, from)) {
      parts.push(bytes.subarray(from, lf), crlf);
      from = lf + 1;
    }
    parts.push(bytes.subarray(from));
  }

  // The screen of a result: output up to each read, the line it read, the
  // rest of the output, then the report.
  function screenOf(result, input, echoed) {
    const parts = [];
    let at = 0;
    if (echoed) {
      for (const r of result.reads) {
        parts.push(result.output.subarray(at, r.outputAt));
        pushEcho(parts, input.subarray(r.start, r.end));
        at = r.outputAt;
      }
    }
    parts.push(result.output.subarray(at));
    if (result.error.length) parts.push(reportColour, result.error, plainColour);
    return concat(parts);
  }

  function startsWith(bytes, prefix, at) {
    if (bytes.length < at + prefix.length) return false;
    for (let i = 0; i < prefix.length; ++i) if (bytes[at + i] !== prefix[i]) return false;
    return true;
  }

  // What is written goes straight to the terminal, whose own queue keeps it
  // in order, except while the screen is being drawn anew (below): then it
  // waits for that, and goes to the new terminal in the order it came.
  let redrawing = null; // the promise of a redraw under way
  function whenDrawn(step) {
    return redrawing ? redrawing.then(step) : Promise.resolve(step());
  }
  function write(bytes) {
    return whenDrawn(() => new Promise((done) => term.write(bytes, done)));
  }

  function lineEnds(bytes) {
    let n = 0;
    for (let lf = bytes.indexOf(10); lf >= 0; lf = bytes.indexOf(10, lf + 1)) ++n;
    return n;
  }

  // The whole screen drawn anew on a terminal not yet on the page, which then
  // takes the place of the one shown. A terminal on the page updates its
  // scroll bar on every line that scrolls, which costs more than taking the
  // line in; a screen that grows by thousands of lines at once (a paste, a
  // file) is drawn much sooner off the page. Its last line end is written
  // once the terminal is on the page: the scroll it makes there sets the
  // scroll bar's extent, which lines taken in off the page do not.
  function redraw(screen) {
    const drawn = (redrawing ?? Promise.resolve()).then(async () => {
      const next = makeTerminal();
      const last = Math.max(screen.lastIndexOf(10), 0);
      await new Promise((done) => next.write(screen.subarray(0, last), done));
      const focused = container.contains(document.activeElement);
      term.dispose();
      term = next;
      term.open(container);
      if (focused) term.focus();
      await new Promise((done) => term.write(screen.subarray(last), done));
    });
    redrawing = drawn;
    drawn.then(() => {
      if (redrawing === drawn) redrawing = null;
    });
    return drawn;
  }

  // A new run: typed at the terminal, or with a file's bytes as its input.
  function newRun(file) {
    whenDrawn(() => term.reset());
    run = {
      lines: [], // the bytes handed to the program, line by line
      edit: '', // the line being typed
      ended: false,
      fromFile: file !== undefined,
      file,
      shown: 0, // bytes of the screen on the terminal...
      tail: new Uint8Array(0), // ...followed by these echoed keys
      result: null,
      timing: null,
    };
    statusLine.textContent = 'running';
    statusLine.className = '';
    downloadButton.disabled = true;
    return advance();
  }

  // Runs the program on what it has been given and brings the screen up to
  // date; idle is the promise of the latest such update.
  let idle = Promise.resolve();
  function advance() {
    idle = update();
    return idle;
  }
  async function update() {
    const started = pasteStarted ?? performance.now();
    pasteStarted = null;
    const input = run.fromFile ? run.file : encoder.encode(run.lines.join(''));
    const result = GaussRun.runGauss(module, input, {
      ended: run.ended || run.fromFile,
      terminal: !run.fromFile,
    });
    const ran = performance.now();
    run.result = result;
    const screen = screenOf(result, input, !run.fromFile);
    let pending;
    if (startsWith(screen, run.tail, run.shown)) {
      const fresh = screen.subarray(run.shown + run.tail.length);
      // A redraw takes in the whole screen again: it pays when the new part
      // is long and most of the screen.
      const freshLines = lineEnds(fresh);
      pending = freshLines >= 1000 && 2 * freshLines > lineEnds(screen) ? redraw(screen) : write(fresh);
    } else {
      // Cannot happen for a deterministic program; start the screen afresh.
      pending = redraw(screen);
    }
    run.shown = screen.length;
    run.tail = new Uint8Array(0);
    downloadButton.disabled = result.output.length === 0;
    if (result.status === null) {
      statusLine.textContent = 'waiting for input';
      statusLine.className = '';
      if (run.edit) typed(run.edit);
    } else {
      statusLine.textContent = `exit status ${result.status}: press Enter or New run for another run`;
      statusLine.className = result.status === 0 ? '' : 'failed';
    }
    await pending;
    run.timing = { runMs: ran - started, screenMs: performance.now() - started };
    return run.timing;
  }

  function typed(text) {
    const bytes = encoder.encode(text);
    run.tail = concat([run.tail, bytes]);
    write(bytes);
  }

  // Keys and pasted text, as a terminal's line discipline takes them. The
  // program runs once per batch of keys, however many lines the batch ends.
  const keySequence = /\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gsu;
  function take(data) {
    if (run.result && run.result.status !== null) {
      if (data.includes('\r')) newRun(undefined);
      return;
    }
    if (run.fromFile) return;
    // Arrow, function and editing keys and Alt with a key arrive as escape
    // sequences; this line discipline has no use for them, and their
    // printable tail would otherwise land in the line.
    data = data.replace(keySequence, '');
    // A paste of whole lines is not echoed as it arrives: the screen shows
    // each of its lines where the program reads it.
    const pasted = data.length > 1 && /[\r\n]/.test(data);
    let sent = false;
    for (const ch of data) {
      if (ch === '\r' || ch === '\n') {
        run.lines.push(run.edit + '\n');
        if (!pasted) typed('\r\n');
        run.edit = '';
        sent = true;
      } else if (ch === '\x7f' || ch === '\b') {
        if (run.edit) {
          const chars = Array.from(run.edit);
          chars.pop();
          run.edit = chars.join('');
          if (!pasted) {
            run.tail = encoder.encode(run.edit); // what the line shows now
            write('\b\x1b[K'); // back one cell and clear it
          }
        }
      } else if (ch === '\x04') { // Ctrl+D: the line so far, or the end of input
        if (run.edit) run.lines.push(run.edit);
        else run.ended = true;
        run.edit = '';
        sent = true;
        break;
      } else if (ch >= ' ' || ch === '\t') {
        run.edit += ch;
        if (!pasted) typed(ch);
      }
    }
    return sent ? advance() : null;
  }

  function paste(text) {
    pasteStarted = performance.now();
    term.paste(text); // the terminal's own paste path: onData with the whole text
  }

  function openFile(bytes) {
    return newRun(bytes);
  }

  document.getElementById('new-run').addEventListener('click', () => {
    newRun(undefined);
    term.focus();
  });
  document.getElementById('open-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    await openFile(new Uint8Array(await file.arrayBuffer()));
    event.target.value = '';
    term.focus();
  });
  downloadButton.addEventListener('click', () => {
    const blob = new Blob([run.result.output], { type: 'text/plain' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'gauss-transcript.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });

  // For the browser tests and the speed script.
  globalThis.gaussPage = {
    get term() {
      return term;
    },
    paste,
    openFile,
    newRun,
    // Resolves once the terminal has taken in everything written to it.
    settled: () => write(new Uint8Array(0)),
    // Resolves, with the timing of the latest run, once its screen is drawn.
    idle: () => idle,
    status: () => (run.result ? run.result.status : null),
    state: () => ({
      status: run.result ? run.result.status : null,
      output: run.result ? Array.from(run.result.output) : [],
      error: run.result ? Array.from(run.result.error) : [],
      timing: run.timing,
    }),
  };

  newRun();
  term.focus();
})();
