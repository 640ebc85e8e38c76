// Standard input for one run of the program, handed out read by read.
//
// The program reads standard input synchronously, and a page cannot block
// while it waits for keys. A run is deterministic and keeps no state, so the
// page runs the program again from the start on every complete line given:
// when the program asks for a byte beyond the input given so far, the read
// throws NeedInput, the run is abandoned, and what it wrote up to there is
// exactly what it would have written before waiting.
//
// As at a terminal, a read takes at most one line (or as much of a longer
// one as the program asks for); opened as a file, the input is read in
// blocks, with end of input at its end. Each read looks at no more bytes
// than it hands out, so a run over a long line costs time linear in it.

export const NeedInput = Symbol('the program waits for more input');

// feed(input, { ended, terminal }) with input a Uint8Array: ended says no
// more input will come; terminal says reads stop at line ends. Returns
// { read(size), reads }: read gives the next bytes (an empty array at end of
// input) or throws NeedInput; reads logs [start, end) of each read that
// delivered bytes, with the amount of output written before it (set by the
// caller through outputAt).
export function feed(input, { ended = false, terminal = true } = {}) {
  let taken = 0;
  const reads = [];
  return {
    reads,
    outputAt: 0,
    read(size) {
      size = Number(size);
      if (size <= 0) return new Uint8Array(0); // an empty buffer of a scattered read
      if (taken >= input.length) {
        if (ended) return new Uint8Array(0);
        throw NeedInput;
      }
      let end = Math.min(input.length, taken + size);
      if (terminal) {
        // Only the bytes this read may hand out are searched.
        const lf = input.subarray(taken, end).indexOf(10);
        if (lf >= 0) end = taken + lf + 1;
      }
      reads.push({ outputAt: this.outputAt, start: taken, end });
      const data = input.slice(taken, end);
      taken = end;
      return data;
    },
  };
}
