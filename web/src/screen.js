// What the terminal shows for a run: its standard output with every line the
// program read shown where it read it (as the line was echoed while typed),
// then the fatal report in its own colour.

const CRLF = [13, 10];
const REPORT_COLOUR = [0x1b, 0x5b, 0x31, 0x3b, 0x33, 0x31, 0x6d]; // ESC [1;31m
const PLAIN_COLOUR = [0x1b, 0x5b, 0x30, 0x6d]; // ESC [0m

// screenOf({ output, error, reads }, input, echoed) -> Uint8Array. A line
// end read shows as CR LF, as a terminal echoes Enter.
export function screenOf(result, input, echoed) {
  const { output, error, reads } = result;
  let size = output.length + (error.length ? error.length + REPORT_COLOUR.length + PLAIN_COLOUR.length : 0);
  if (echoed) {
    for (const r of reads) {
      size += r.end - r.start;
      for (let i = r.start; i < r.end; ++i) if (input[i] === 10) ++size;
    }
  }
  const screen = new Uint8Array(size);
  let at = 0;
  let from = 0;
  const put = (bytes) => {
    screen.set(bytes, at);
    at += bytes.length;
  };
  if (echoed) {
    for (const r of reads) {
      put(output.subarray(from, r.outputAt));
      from = r.outputAt;
      let start = r.start;
      for (let lf = input.subarray(start, r.end).indexOf(10); lf >= 0; lf = input.subarray(start, r.end).indexOf(10)) {
        put(input.subarray(start, start + lf));
        put(CRLF);
        start += lf + 1;
      }
      put(input.subarray(start, r.end));
    }
  }
  put(output.subarray(from));
  if (error.length) {
    put(REPORT_COLOUR);
    put(error);
    put(PLAIN_COLOUR);
  }
  return screen;
}

// The number of bytes after the screen's last line end: where on its line
// the next key typed lands (the screen's last line is plain text).
export function lastLineLength(screen) {
  return screen.length - (screen.lastIndexOf(10) + 1);
}
