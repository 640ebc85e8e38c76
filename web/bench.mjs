// Speed figures for one order-50 run (not a test: it prints, it does not
// judge). node bench.mjs [REPEATS]
//
// - the page: from the pasted input to the last byte on the terminal, and
//   the part of it spent in the program's run, for a paste on a page just
//   opened (the browser's compilers not yet warmed by a large run) and for
//   one in a later run on the same page;
// - the page's cost of typing: a typed run is run again from the start on
//   every Enter, so the figures are the time from an Enter to the last byte
//   on screen (its median, the slowest, the last) and their sum;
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
  const figure = (timings) => {
    const screen = timings.map((t) => t.screenMs);
    return `${ms(median(screen))}, least ${ms(Math.min(...screen))} ` +
      `(the run itself ${ms(median(timings.map((t) => t.runMs)))})`;
  };
  console.log(`page, order 50 pasted, from paste to the last byte on screen, median of ${repeats}:`);
  console.log(`  on a page just opened: ${figure(first)}`);
  console.log(`  in a later run:        ${figure(later)}`);

  // Typed line by line: each line given to the terminal as its keys, then
  // Enter, timed from the Enter to the last byte on screen.
  const { page } = await openPage(browser);
  const typed = await page.evaluate(async (text) => {
    const p = globalThis.gaussPage;
    const times = [];
    for (const line of text.slice(0, -1).split('\n')) {
      p.term.input(line);
      p.term.input('\r');
      times.push((await p.idle()).screenMs);
    }
    return { times, status: p.status() };
  }, input);
  if (typed.status !== 0) throw new Error(`the typed run ended with status ${typed.status}`);
  const perEnter = typed.times;
  console.log(`page, order 50 typed: ${perEnter.length} Enters, each a run from the start; per Enter ` +
    `median ${ms(median(perEnter))}, slowest ${ms(Math.max(...perEnter))}, ` +
    `the last ${ms(perEnter[perEnter.length - 1])}; all together ` +
    `${ms(perEnter.reduce((a, b) => a + b, 0))}`);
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
