// The line discipline of the page's terminal: keys and pasted text edited
// into a line, as a terminal does before the program reads it. Enter hands
// the line over; Backspace, Ctrl+U and Ctrl+W edit it; Ctrl+D hands over
// the line so far, or on an empty line ends the input. Keys that send
// escape sequences (arrows, function and editing keys, Alt with a key) put
// nothing into the line. Pasted text is text: its line ends hand lines
// over, and every other character, a control too, goes to the program.
//
// The line is echoed in its visible form (visible.js): a control or a byte
// that is not printable text never reaches the terminal as itself.
//
// The echo is terminal output that keeps the screen equal to the line. An
// erase moves the cursor back to the first cell it clears, across the rows
// a long line wraps over, and clears from there to the end of the screen.
// Where the line begins on its row (after the prompt) is given by the page;
// the cursor is tracked as the cell offset from the start of that row.

import { visibleText } from './visible.js';

const keySequence = /\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gsu;
const control = /[\x00-\x08\x0a-\x1f\x7f]/g; // every control but Tab

// A cursor: cell offset o from the first cell of the row the line starts
// on; pending when the last cell of a row was just written, so that the
// terminal shows the cursor there and the next character wraps.
function cursorAt(o, cols) {
  return { o, pending: o > 0 && o % cols === 0 };
}

// The cursor after writing text (no control but Tab) from cursor c.
function advance(c, text, cols) {
  let { o, pending } = c;
  let from = 0;
  for (let tab = text.indexOf('\t'); ; tab = text.indexOf('\t', from)) {
    const run = text.slice(from, tab < 0 ? text.length : tab);
    // Code points, one cell each: UTF-16 units less the surrogate pairs.
    let n = run.length;
    if (/[\ud800-\udfff]/.test(run)) n -= (run.match(/[\ud800-\udbff][\udc00-\udfff]/g) ?? []).length;
    if (n > 0) {
      o += n;
      pending = o % cols === 0;
    }
    if (tab < 0) break;
    // A tab stops at the next multiple of 8 on its row, or the row's last
    // cell; on a pending wrap it stays.
    if (!pending) {
      const col = o % cols;
      o += Math.min(cols - 1, (Math.floor(col / 8) + 1) * 8) - col;
    }
    from = tab + 1;
  }
  return { o, pending };
}

// The row the terminal shows the cursor on, counted from the line's row.
const rowOf = (c, cols) => (c.pending ? c.o / cols - 1 : Math.floor(c.o / cols));

export function newLine(cols = 80) {
  return { edit: '', start: 0, cols, cursor: { o: 0, pending: false } };
}

// The line starts anew after `start` cells of the screen's last line;
// returns the echo of what was already typed into it.
export function beginLine(state, start, cols = state.cols) {
  state.start = start;
  state.cols = cols;
  const shown = visibleText(state.edit);
  state.cursor = advance(cursorAt(start, cols), shown, cols);
  return shown;
}

// The line being typed as the terminal shows it.
export const shownLine = (state) => visibleText(state.edit);

// The terminal now has cols columns (it reflows wrapped rows itself).
export function resize(state, cols) {
  state.cols = cols;
  state.cursor = advance(cursorAt(state.start, cols), visibleText(state.edit), cols);
}

// Cuts the line to its first `keep` UTF-16 units; returns the echo.
function cut(state, keep) {
  if (keep >= state.edit.length) return '';
  const { cols } = state;
  state.edit = state.edit.slice(0, keep);
  const shown = visibleText(state.edit);
  const land = advance(cursorAt(state.start, cols), shown, cols);
  // The first cell cleared is the one after what is kept, on the next row
  // when that fills its row. But the cursor may not have left that row: a
  // tab on the last cell, waiting to wrap, moves it nowhere. The erase then
  // clears from that last cell and writes the character kept there again,
  // which leaves the cursor waiting to wrap as before.
  const stayed = land.pending && rowOf(state.cursor, cols) < land.o / cols;
  const again = stayed ? shown.slice(lastCodePoint(shown)) : '';
  const target = { o: land.o - (again ? 1 : 0), pending: false }; // the first cell cleared
  const up = rowOf(state.cursor, cols) - rowOf(target, cols);
  const col = target.o % cols;
  state.cursor = again ? land : target;
  return (up > 0 ? `\x1b[${up}A` : '') + '\r' + (col > 0 ? `\x1b[${col}C` : '') + '\x1b[J' + again;
}

const lastCodePoint = (s) => {
  const c = s.charCodeAt(s.length - 1);
  return c >= 0xdc00 && c <= 0xdfff && s.length > 1 ? s.length - 2 : s.length - 1;
};

// takeKeys(state, data, pasted) -> { lines, ended, echo }: lines are the lines
// handed over (each ends in LF, but for one handed over by Ctrl+D); ended
// says the input ends after them; echo is what the terminal shows for the
// keys up to the first line handed over. The keys after it are edited
// quietly: the page shows each line handed over where the program reads it,
// and what is left of the line once the program waits again (beginLine).
// pasted says data is pasted text rather than keys.
export function takeKeys(state, data, pasted = false) {
  const lines = [];
  let echo = '';
  let ended = false;
  const quiet = () => lines.length > 0;
  if (pasted) return takePasted(state, data, lines);
  if (data.includes('\x1b')) data = data.replace(keySequence, '');
  let from = 0;
  const text = (s) => {
    if (!s) return;
    state.edit += s;
    if (!quiet()) {
      const shown = visibleText(s);
      echo += shown;
      state.cursor = advance(state.cursor, shown, state.cols);
    }
  };
  const erase = (keep) => {
    if (quiet()) state.edit = state.edit.slice(0, keep);
    else echo += cut(state, keep);
  };
  control.lastIndex = 0;
  for (let m = control.exec(data); m && !ended; m = control.exec(data)) {
    text(data.slice(from, m.index));
    from = m.index + 1;
    const ch = m[0];
    if (ch === '\r' || ch === '\n') {
      if (ch === '\n' && data[m.index - 1] === '\r') continue; // CR LF is one line end
      lines.push(state.edit + '\n');
      state.edit = '';
    } else if (ch === '\x7f' || ch === '\b') {
      if (state.edit) erase(lastCodePoint(state.edit));
    } else if (ch === '\x15') { // Ctrl+U: the whole line
      erase(0);
    } else if (ch === '\x17') { // Ctrl+W: the blanks before the cursor, then the word
      const m2 = /[^ \t]*[ \t]*$/.exec(state.edit);
      erase(m2.index);
    } else if (ch === '\x04') { // Ctrl+D
      if (state.edit) {
        lines.push(state.edit);
        state.edit = '';
      } else {
        ended = true;
      }
    }
    // Any other control (Ctrl+C without a selection, say) is ignored.
  }
  if (!ended) text(data.slice(from));
  return { lines, ended, echo };
}

// Pasted text: CR LF, CR and LF each hand the line over; the rest is text.
// Only what comes before the first line end is echoed, as for keys.
function takePasted(state, data, lines) {
  const ends = /\r\n?|\n/g;
  let from = 0;
  let echo = null;
  for (let m = ends.exec(data); m; m = ends.exec(data)) {
    const part = data.slice(from, m.index);
    if (echo === null) echo = visibleText(part);
    lines.push(state.edit + part + '\n');
    state.edit = '';
    from = m.index + m[0].length;
  }
  const rest = data.slice(from);
  state.edit += rest;
  if (echo === null) {
    echo = visibleText(rest);
    state.cursor = advance(state.cursor, echo, state.cols);
  }
  return { lines, ended: false, echo };
}
