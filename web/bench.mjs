// Speed figures for one order-50 run (not a test: it prints, it does not
// judge). node bench.mjs [REPEATS]
//
// - the page: from the pasted input (or the opened file) to its screen drawn,
//   its last line included, and the part of it until the worker's answer,
//   on a page just opened, and for a paste in a later run on the same page;
// - the page's cost of typing: a typed run is run again from the start on
//   every Enter, so the figures are the time from an Enter to the screen
//   drawn (its median, the slowest, the last) and their sum;
// - the same input through Node's WASI (cmake/wasi-run.mjs) and natively,
//   each a whole process from start to exit.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { launch, nativeProgram, openPage, root, systemInput } from './chromium.mjs';

const repeats = Number(process.argv[2] ?? 9);
const input = systemInput(50, 50);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

const browser = await launch();
try {
  // A page just opened, given a moment as a person takes to paste; then one
  // later run on the same page.
  const pasted = [];
  const opened = [];
  const later = [];
  for (let i = 0; i < repeats; ++i) {
    for (const how of ['paste', 'file']) {
      const { page } = await openPage(browser);
      await page.waitForTimeout(300);
      const [a, b] = await page.evaluate(async ([text, how]) => {
        const p = globalThis.gaussPage;
        if (how === 'paste') p.paste(text);
        else p.openFile(new TextEncoder().encode(text));
        const a = await p.idle();
        if (how === 'file') return [a, null];
        await p.newRun();
        await p.idle();
        p.paste(text);
        return [a, await p.idle()];
      }, [input, how]);
      (how === 'paste' ? pasted : opened).push(a);
      if (b) later.push(b);
      await page.context().close();
    }
  }
  const figure = (timings) => {
    const screen = timings.map((t) => t.screenMs);
    return `median ${ms(median(screen))}, least ${ms(Math.min(...screen))}, most ${ms(Math.max(...screen))} ` +
      `(until the worker's answer: median ${ms(median(timings.map((t) => t.runMs)))})`;
  };
  console.log(`page, order 50, to the screen drawn with its last line, ${repeats} times each:`);
  console.log(`  pasted on a page just opened: ${figure(pasted)}`);
  console.log(`  opened as a file, page just opened: ${figure(opened)}`);
  console.log(`  pasted in a later run:        ${figure(later)}`);

  // Typed line by line: each line given to the terminal as its keys, then
  // Enter, timed from the Enter to the screen drawn.
  const { page } = await openPage(browser);
  const typed = await page.evaluate(async (text) => {
    const p = globalThis.gaussPage;
    const times = [];
    for (const line of text.slice(0, -1).split('\n')) {
      p.term.input(line);
      const t = performance.now();
      p.term.input('\r');
      await p.idle();
      times.push(performance.now() - t);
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
