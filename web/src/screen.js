// What the terminal shows for a run: its standard output with every line the
// program read shown where it read it (as the line was echoed while typed),
// then the fatal report in its own colour.

import { visibleBytes } from './visible.js';

const CRLF = [13, 10];
const REPORT_COLOUR = [0x1b, 0x5b, 0x31, 0x3b, 0x33, 0x31, 0x6d]; // ESC [1;31m
const PLAIN_COLOUR = [0x1b, 0x5b, 0x30, 0x6d]; // ESC [0m

// screenOf({ output, error, reads }, input, echoed, colour) -> Uint8Array.
// A line end read shows as CR LF, as a terminal echoes Enter; every other
// byte read in its visible form (visible.js), so that nothing from input is
// a control to the terminal. Without colour (the session saved as text),
// the report is as the program wrote it.
export function screenOf(result, input, echoed, colour = true) {
  const { output, error, reads } = result;
  const parts = [];
  let from = 0;
  if (echoed) {
    // Reads with no output between them are shown as one, so that a
    // character that one read cuts in two shows as that character.
    const shown = [];
    for (const r of reads) {
      const last = shown[shown.length - 1];
      if (last && last.outputAt === r.outputAt && last.end === r.start) last.end = r.end;
      else shown.push({ ...r });
    }
    for (const r of shown) {
      parts.push(output.subarray(from, r.outputAt));
      from = r.outputAt;
      let start = r.start;
      for (let lf = input.subarray(start, r.end).indexOf(10); lf >= 0; lf = input.subarray(start, r.end).indexOf(10)) {
        parts.push(visibleBytes(input.subarray(start, start + lf)), CRLF);
        start += lf + 1;
      }
      parts.push(visibleBytes(input.subarray(start, r.end)));
    }
  }
  parts.push(output.subarray(from));
  if (error.length) parts.push(...(colour ? [REPORT_COLOUR, error, PLAIN_COLOUR] : [error]));
  let size = 0;
  for (const p of parts) size += p.length;
  const screen = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    screen.set(p, at);
    at += p.length;
  }
  return screen;
}

// The screen of a run whose report was error, as text: without the
// report's colour.
export function withoutColour(screen, error) {
  if (!error.length) return screen;
  const end = screen.length - error.length - PLAIN_COLOUR.length;
  const text = new Uint8Array(end - REPORT_COLOUR.length + error.length);
  text.set(screen.subarray(0, end - REPORT_COLOUR.length));
  text.set(error, end - REPORT_COLOUR.length);
  return text;
}

// The number of bytes after the screen's last line end: where on its line
// the next key typed lands (the screen's last line is plain text).
export function lastLineLength(screen) {
  return screen.length - (screen.lastIndexOf(10) + 1);
}
