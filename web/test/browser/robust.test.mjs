// The page under load and when things go wrong: long pastes keep the page
// responsive, a program that stops in a way no input explains is said so,
// and a phone's narrow screen shows every column.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { browser } from './browser.mjs';
import {
  columns, expectedScreen, finished, idle, longTasks, nativeRun, neutralReport, openPage, outputDir, screen,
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

// The smallest module that a WASI shim starts: a memory and a _start that
// traps at once.
const trapping = [
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // a type: () -> ()
  0x03, 0x02, 0x01, 0x00, // a function of that type
  0x05, 0x03, 0x01, 0x00, 0x01, // a memory of one page
  0x07, 0x13, 0x02, 0x06, ...Buffer.from('_start'), 0x00, 0x00, 0x06, ...Buffer.from('memory'), 0x02, 0x00,
  0x0a, 0x05, 0x01, 0x03, 0x00, 0x00, 0x0b, // its body: unreachable
];

test('a program that traps or cannot be loaded is said to have stopped, and New run starts afresh', async () => {
  for (const [bytes, message] of [[trapping, /unreachable/], [[0, 1, 2, 3], /cannot be loaded/]]) {
    const { page, problems } = await openPage(browser());
    await page.evaluate((b) => globalThis.gaussPage.useProgram(b), bytes);
    await page.click('#new-run');
    await finished(page);
    const s = await state(page);
    assert.match(s.failed, message);
    assert.match(await page.textContent('#status'), /the run stopped/);
    // The terminal shows the program's screen only; the page's word is beside it.
    assert.deepEqual(await screen(page), []);
    // The page's own program back: New run (or Enter) starts at the first prompt.
    await page.evaluate(() => globalThis.gaussPage.useProgram());
    await page.keyboard.press('Enter');
    await idle(page);
    assert.deepEqual(await screen(page), ['Entre com a ordem da matriz A: ']);
    await page.keyboard.type(systemInput(2, 9));
    await finished(page);
    assert.deepEqual(Buffer.from((await state(page)).output), nativeRun(systemInput(2, 9)).output);
    assert.deepEqual(problems, []);
    await page.context().close();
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
