// The page under load and when things go wrong: long pastes keep the page
// responsive, a program that stops in a way no input explains is said so,
// and a phone's narrow screen shows every column.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { browser } from './browser.mjs';
import {
  columns, expectedScreen, finished, idle, longTasks, nativeRun, neutralReport, openPage, outputDir, root, screen,
  state, systemInput, watchLongTasks,
} from '../../chromium.mjs';

test('no task on the page\'s thread over 50 ms for an order-50 paste or a 1 MiB one', async () => {
  const mib = '1'.repeat(1 << 20);
  // [what is pasted, then, the input the program ends up with]
  const cases = [
    ['order 50', systemInput(50, 50), ''],
    ['1 MiB line, no line end, then Enter', mib, '\r'],
    ['1 MiB line ended', `${mib}\n`, ''],
  ];
  // A task's length is wall time: on a machine of two cores the browser's
  // own threads and the worker take the page's core from it now and then, so
  // one attempt of three must stay under 50 ms. A task that is really too
  // long (a quadratic read, an echo per character) is long every time.
  for (const [name, text, then] of cases) {
    const seen = [];
    for (let attempt = 0; attempt < 3; ++attempt) {
      const { page, problems } = await openPage(browser());
      await watchLongTasks(page);
      await page.evaluate((t) => globalThis.gaussPage.paste(t), text);
      await idle(page);
      if (then) {
        await page.keyboard.press('Enter');
        await idle(page);
      }
      await finished(page);
      const tasks = await longTasks(page);
      const native = nativeRun(text.endsWith('\n') ? text : `${text}\n`);
      const s = await state(page);
      assert.equal(s.status, native.status, name);
      assert.deepEqual(Buffer.from(s.output), native.output, name);
      assert.equal(neutralReport(s.error), neutralReport(native.error), name);
      assert.deepEqual(problems, [], name);
      await page.context().close();
      seen.push(tasks);
      if (tasks.length === 0) break;
    }
    assert.deepEqual(seen[seen.length - 1], [], `${name}: tasks over 50 ms (ms) in each attempt: ${JSON.stringify(seen)}`);
  }
});

// The smallest modules a WASI shim is given: one whose _start traps at
// once, and one that needs a function no one gives it.
const trapping = [
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // a type: () -> ()
  0x03, 0x02, 0x01, 0x00, // a function of that type
  0x05, 0x03, 0x01, 0x00, 0x01, // a memory of one page
  0x07, 0x13, 0x02, 0x06, ...Buffer.from('_start'), 0x00, 0x00, 0x06, ...Buffer.from('memory'), 0x02, 0x00,
  0x0a, 0x05, 0x01, 0x03, 0x00, 0x00, 0x0b, // its body: unreachable
];
const unlinked = [
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
  0x02, 0x09, 0x01, 0x03, ...Buffer.from('env'), 0x01, ...Buffer.from('f'), 0x00, 0x00, // env.f imported
  0x07, 0x0a, 0x01, 0x06, ...Buffer.from('_start'), 0x00, 0x00,
];

// The page built, as a person gets it, around another program.
function pageAround(bytes) {
  const dir = mkdtempSync(join(tmpdir(), 'gauss-page-'));
  writeFileSync(join(dir, 'program.wasm'), Uint8Array.from(bytes));
  const r = spawnSync(process.execPath, [join(root, 'web/build.mjs'), join(dir, 'program.wasm'), join(dir, 'web')],
    { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return dir;
}

test('a program that traps or cannot be linked is said to have stopped, beside the terminal; Enter tries again', async () => {
  for (const [bytes, message] of [[trapping, /unreachable/], [unlinked, /Import #0 "env"/]]) {
    const dir = pageAround(bytes);
    try {
      const { page, problems } = await openPage(browser(), pathToFileURL(join(dir, 'web/index.html')).href);
      for (let attempt = 0; attempt < 2; ++attempt) {
        await finished(page);
        const s = await state(page);
        assert.match(s.failed, message);
        assert.match(await page.textContent('#status'), /the run stopped/);
        // The terminal shows the program's screen only; the page's word is beside it.
        assert.deepEqual(await screen(page), []);
        await page.keyboard.press('Enter'); // another run, which stops the same
        await idle(page);
      }
      assert.deepEqual(problems, []);
      await page.context().close();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});

test('on a phone the terminal fits the screen and wraps, so no column is cut off', async () => {
  const { page, problems } = await openPage(browser(), undefined,
    { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  await page.screenshot({ path: join(outputDir, 'first-view-phone.png'), fullPage: true });
  const fits = await page.evaluate(() => {
    const box = document.querySelector('#terminal').getBoundingClientRect();
    const cells = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { inside: cells.right <= box.right + 0.5, pageWidth: document.documentElement.scrollWidth, width: innerWidth };
  });
  assert.ok(fits.inside && fits.pageWidth <= fits.width, JSON.stringify(fits));
  const input = systemInput(3, 5);
  await page.evaluate((t) => globalThis.gaussPage.paste(t), input);
  await finished(page);
  const cols = await columns(page);
  assert.ok(cols < 60, `${cols} columns`);
  assert.deepEqual(await screen(page), expectedScreen(nativeRun(input).output, input, cols));
  assert.deepEqual(problems, []);
});
