// One run of gauss.wasm on the input given so far, under the WASI shim.
//
// The program reads standard input synchronously, and a page cannot block
// while it waits for keys. A run is deterministic and keeps no state, so the
// page runs the program again from the start on every complete line typed:
// when the program asks for a byte beyond the input given, the read throws,
// the run is abandoned, and what it wrote up to there is exactly what it
// would have written before waiting. The page shows the part not yet shown.
//
// As on a terminal, a read of standard input takes at most one line (or 128
// bytes of a longer one); each read is logged with the amount of standard
// output written before it, so that a transcript can show every line typed
// just after the prompt that asked for it. Opened as a file, the input is
// read as a file is: in blocks, with end of input at its end.
(function (root) {
  'use strict';

  const NeedInput = Symbol('the program waits for more input');

  // The byte arrays given, one after the other, in one array.
  function concat(parts) {
    let total = 0;
    for (let i = 0; i < parts.length; ++i) total += parts[i].length;
    const all = new Uint8Array(total);
    for (let i = 0, at = 0; i < parts.length; at += parts[i++].length) all.set(parts[i], at);
    return all;
  }

  // runGauss(module, input, { ended, terminal, shim }) with input a
  // Uint8Array: ended says no more input will come (end of input after it);
  // terminal says standard input is a terminal (one line per read) rather
  // than a file. Returns { status, output, error, reads }: status is the
  // exit status, or null when the program waits for more input; output and
  // error the bytes written to standard output and standard error; reads the
  // log [{ outputAt, start, end }] of the reads that delivered bytes.
  function runGauss(module, input, options) {
    const shim = options.shim || root.WasiShim;
    const w = shim.wasi;
    const ended = !!options.ended;
    const terminal = options.terminal !== false;
    let taken = 0;
    const reads = [];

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
        if (taken >= input.length) {
          if (ended) return { ret: 0, data: new Uint8Array(0) };
          throw NeedInput;
        }
        let end = Math.min(input.length, taken + Number(size));
        if (terminal) {
          const lf = input.indexOf(10, taken);
          if (lf >= 0 && lf < end) end = lf + 1;
        }
        reads.push({ outputAt: out.length, start: taken, end });
        const data = input.slice(taken, end);
        taken = end;
        return { ret: 0, data };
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
    const fds = [new Input(), out, err];
    const wasi = new shim.WASI(['gauss.wasm'], [], fds);
    const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi.wasiImport });
    let status;
    try {
      status = wasi.start(instance);
    } catch (e) {
      if (e !== NeedInput) throw e;
      status = null;
    }
    return { status, output: concat(out.chunks), error: concat(err.chunks), reads };
  }

  // The bytes of the program, from the base64 text the build embeds.
  function programBytes(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  root.GaussRun = { runGauss, programBytes, concat };
})(typeof globalThis !== 'undefined' ? globalThis : this);
