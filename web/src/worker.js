// The page's worker: runs the program off the page's thread, so that a long
// run, or a long line, never holds up keys and drawing. It is made from the
// page's own code (a Blob), which works opened from disk as well.
//
// Each message { id, input, ended, terminal } is one run from the start on
// that input; the answer { id, status, fault, output, error, screen,
// lineStart } carries what it wrote and what the terminal shows for it.
import * as shim from '@bjorn3/browser_wasi_shim';
import { runProgram } from './run.js';
import { lastLineLength, screenOf } from './screen.js';

function bytesOf(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

let module = null;
let moduleFault = null;
try {
  module = new WebAssembly.Module(bytesOf(GAUSS_WASM_BASE64));
} catch (e) {
  moduleFault = `the program cannot be loaded: ${e.message}`;
}

// A run on a made-up order-50 system as soon as the worker starts, answered
// to no one: the browser compiles the program's code lazily and optimises
// what runs often, so the first run a person starts finds it ready.
function warmUp() {
  if (!module) return;
  const lines = ['50'];
  for (let i = 0; i < 50 * 51; ++i) lines.push(String(((i * 37) % 101) - 50) + '.25');
  lines.push('0');
  for (let k = 0; k < 2; ++k)
    runProgram(shim, module, new TextEncoder().encode(lines.join('\n') + '\n'), { terminal: true });
}
warmUp();

self.onmessage = (event) => {
  const m = event.data;
  let answer;
  try {
    if (!module) throw new Error(moduleFault);
    const r = runProgram(shim, module, m.input, { ended: m.ended, terminal: m.terminal });
    const screen = screenOf(r, m.input, m.terminal);
    answer = { id: m.id, status: r.status, fault: r.fault, output: r.output, error: r.error, screen,
      lineStart: lastLineLength(screen) };
  } catch (e) {
    // Nothing that goes wrong in here is left without an answer.
    answer = { id: m.id, status: null, fault: String(e && e.message ? e.message : e),
      output: new Uint8Array(0), error: new Uint8Array(0), screen: new Uint8Array(0), lineStart: 0 };
  }
  self.postMessage(answer, [answer.output.buffer, answer.error.buffer, answer.screen.buffer]);
};
