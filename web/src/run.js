// One run of the program under the WASI shim, on the input given so far
// (feed.js says why a run starts from the beginning every time).
import { NeedInput, feed } from './feed.js';

function concat(chunks, length) {
  const all = new Uint8Array(length);
  let at = 0;
  for (const c of chunks) {
    all.set(c, at);
    at += c.length;
  }
  return all;
}

// runProgram(shim, module, input, { ended, terminal }) -> { status, output,
// error, reads, fault }: status is the exit status, or null when the program
// waits for more input; fault, when the run stopped in any other way (a
// trap, a resource limit), is its message, with status null.
export function runProgram(shim, module, input, options = {}) {
  const w = shim.wasi;
  const terminal = options.terminal !== false;
  const stdin = feed(input, { ended: !!options.ended, terminal });

  const kind = (filetype, rights) => {
    const stat = new w.Fdstat(filetype, 0);
    stat.fs_rights_base = BigInt(rights);
    return { ret: 0, fdstat: stat };
  };

  class Input extends shim.Fd {
    fd_fdstat_get() {
      return terminal
        ? kind(w.FILETYPE_CHARACTER_DEVICE, w.RIGHTS_FD_READ)
        : kind(w.FILETYPE_REGULAR_FILE, w.RIGHTS_FD_READ | w.RIGHTS_FD_SEEK);
    }
    fd_read(size) {
      stdin.outputAt = out.length;
      return { ret: 0, data: stdin.read(size) };
    }
  }

  class Output extends shim.Fd {
    constructor() {
      super();
      this.chunks = [];
      this.length = 0;
    }
    fd_fdstat_get() {
      return kind(w.FILETYPE_CHARACTER_DEVICE, w.RIGHTS_FD_WRITE);
    }
    fd_write(data) {
      this.chunks.push(data.slice());
      this.length += data.length;
      return { ret: 0, nwritten: data.length };
    }
  }

  const out = new Output();
  const err = new Output();
  // debug: false, or the shim logs some of its calls to the console.
  const wasi = new shim.WASI(['gauss.wasm'], [], [new Input(), out, err], { debug: false });
  let status = null;
  let fault = null;
  try {
    const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi.wasiImport });
    status = wasi.start(instance);
  } catch (e) {
    if (e !== NeedInput) fault = String(e && e.message ? `${e.name}: ${e.message}` : e);
  }
  return {
    status,
    output: concat(out.chunks, out.length),
    error: concat(err.chunks, err.length),
    reads: stdin.reads,
    fault,
  };
}
