// Speed figures for one order-50 run (not a test: it prints, it does not
// judge). node bench.mjs [REPEATS]
//
// - the page: from the pasted input to the last byte on the terminal, and
//   the part of it spent in the program's run;
// - the page's cost of typing: a typed run is run again on every Enter, so
//   the figures are the run on the last line (the slowest) and the sum over
//   every Enter of the run;
// - the same input through Node's WASI (cmake/wasi-run.mjs) and natively,
//   each a whole process from start to exit.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { launch, nativeProgram, openPage, root, systemInput } from './chromium.mjs';

const repeats = Number(process.argv[2] ?? 7);
const input = systemInput(50, 50);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

const browser = await launch();
try {
  // A paste on a page just opened (its code not yet warmed by any large
  // run), then one in a new run on the same page.
  const first = [];
  const later = [];
  for (let i = 0; i < repeats; ++i) {
    const { page } = await openPage(browser);
    await page.waitForTimeout(300);
    const [a, b] = await page.evaluate(async (text) => {
      const p = globalThis.gaussPage;
      p.paste(text);
      const a = await p.idle();
      p.newRun();
      await p.idle();
      p.paste(text);
      return [a, await p.idle()];
    }, input);
    first.push(a);
    later.push(b);
    await page.context().close();
  }
  const figure = (timings) => `${ms(median(timings.map((t) => t.screenMs)))} ` +
    `(the run itself ${ms(median(timings.map((t) => t.runMs)))})`;
  console.log(`page, order 50 pasted, from paste to the last byte on screen, median of ${repeats}:`);
  console.log(`  on a page just opened: ${figure(first)}`);
  console.log(`  in a later run:        ${figure(later)}`);

  const { page } = await openPage(browser);
  const typed = await page.evaluate((text) => {
    const module = new WebAssembly.Module(GaussRun.programBytes(globalThis.GAUSS_WASM_BASE64));
    const bytes = new TextEncoder().encode(text);
    let total = 0;
    let last = 0;
    let runs = 0;
    for (let end = 0; end <= bytes.length; ++end) {
      if (end > 0 && bytes[end - 1] !== 10) continue;
      const t = performance.now();
      GaussRun.runGauss(module, bytes.subarray(0, end), { ended: false, terminal: true });
      last = performance.now() - t;
      total += last;
      ++runs;
    }
    return { total, last, runs };
  }, input);
  console.log(`page, order 50 typed: ${typed.runs} runs, one per Enter; the last ${ms(typed.last)}, ` +
    `all together ${ms(typed.total)}`);
} finally {
  await browser.close();
}

function wall(command, args) {
  const times = [];
  for (let i = 0; i < repeats; ++i) {
    const t = performance.now();
    const r = spawnSync(command, args, { input });
    times.push(performance.now() - t);
    if (r.status !== 0) throw new Error(`${command} ended with status ${r.status}`);
  }
  return median(times);
}
const node = wall(process.execPath, [join(root, 'cmake/wasi-run.mjs'), join(root, 'build/wasm/gauss.wasm')]);
const native = wall(nativeProgram, []);
console.log(`order 50 as a process: Node's WASI ${ms(node)}, native ${ms(native)}, median of ${repeats}`);
