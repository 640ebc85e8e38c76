// The page's layout and its smaller promises: a laptop's window shows a
// listing row on one terminal row and the result with its buttons; on a
// phone Run brings the result into view; the terminal shows its focus; a
// real Ctrl+V of a megabyte holds the page up no longer than 50 ms at once;
// a run ended by Ctrl+D replays from its link as typed; a change of the
// address's # during a run asks first; the download of standard output is
// named so.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { browser } from './browser.mjs';
import {
  columns, expectedScreen, finished, idle, longTasks, nativeRun, neutralReport, openPage, outputDir, screen, state, systemInput,
  watchLongTasks,
} from '../../chromium.mjs';

// Whether the element is wholly inside the window.
const inView = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight + 0.5 && r.left >= 0 && r.right <= innerWidth + 0.5;
}, selector);

async function realPaste(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press('Control+V');
}

test('1024×640: a 71-character listing row on one terminal row, the result and the buttons in view', async () => {
  const { page, problems } = await openPage(browser(), undefined, { viewport: { width: 1024, height: 640 } });
  const input = systemInput(3, 5);
  await realPaste(page, input);
  await finished(page);
  await idle(page);
  const native = nativeRun(input);
  const rows = await screen(page);
  // Each line of the order-3 listings (three numbers of 23 characters, a
  // blank between, and the one after the last) is a row of its own, whole,
  // its 71 characters shown and no row of the blank after them.
  const cols = await columns(page);
  const listing = native.output.toString('latin1').split('\r\n').filter((l) => l.trimEnd().length === 71);
  assert.equal(listing.length, 6, 'the two listings of A');
  for (const l of listing) assert.ok(rows.includes(l), `${l} on one row of ${cols}`);
  assert.ok(cols >= 72, `${cols} columns`);
  assert.deepEqual(rows, expectedScreen(native.output, input, cols));
  for (const s of ['#outcome-summary', '#results', '#copy-x', '#download'])
    assert.equal(await inView(page, s), true, s);
  await page.screenshot({ path: join(outputDir, 'laptop-run.png') });
  assert.deepEqual(problems, []);
});

test('320×568: Run in the matrix entry brings the result into view', async () => {
  const { page, problems } = await openPage(browser(), undefined,
    { viewport: { width: 320, height: 568 }, isMobile: true, hasTouch: true });
  await page.fill('#matrix-a', '2 1 -1 8\n-3 -1 2 -11\n-2 1 2 -3');
  await page.click('#matrix-run');
  await finished(page);
  await idle(page);
  assert.deepEqual(Buffer.from((await state(page)).output), nativeRun('3\n2\n1\n-1\n-3\n-1\n2\n-2\n1\n2\n8\n-11\n-3\n0\n').output);
  assert.equal(await inView(page, '#outcome-summary'), true);
  assert.match(await page.textContent('#outcome-summary'), /one solution/);
  await page.screenshot({ path: join(outputDir, 'phone-run.png') });
  assert.deepEqual(problems, []);
});

test('the terminal shows its focus as the buttons do', async () => {
  const { page, problems } = await openPage(browser());
  const outline = (s) => page.evaluate((sel) => {
    const c = getComputedStyle(document.querySelector(sel));
    return `${c.outlineStyle} ${c.outlineWidth} ${c.outlineColor}`;
  }, s);
  const focused = await outline('#terminal');
  await page.keyboard.press('Tab'); // to New run
  const button = await outline('#new-run');
  assert.equal(focused, button);
  assert.match(focused, /^solid 2px /);
  assert.match(await outline('#terminal'), /^none /);
  assert.deepEqual(problems, []);
});

test('a real Ctrl+V of a 1 MiB line: no task on the page\'s thread over 50 ms', async () => {
  const mib = '1'.repeat(1 << 20);
  // As in robust.test.mjs: one attempt of three must keep under 50 ms, as two
  // cores lend the page's core to the browser's other threads now and then.
  const seen = [];
  for (let attempt = 0; attempt < 3; ++attempt) {
    const { page, problems } = await openPage(browser());
    await page.evaluate((t) => navigator.clipboard.writeText(t), `${mib}\n`);
    await watchLongTasks(page);
    await page.keyboard.press('Control+V');
    await finished(page);
    await idle(page);
    const tasks = await longTasks(page);
    const native = nativeRun(`${mib}\n`);
    const s = await state(page);
    assert.equal(s.status, native.status);
    assert.deepEqual(Buffer.from(s.output), native.output);
    assert.equal(neutralReport(s.error), neutralReport(native.error));
    assert.deepEqual(problems, []);
    await page.context().close();
    seen.push(tasks);
    if (tasks.length === 0) break;
  }
  assert.deepEqual(seen[seen.length - 1], [], `tasks over 50 ms (ms) in each attempt: ${JSON.stringify(seen)}`);
});

test('a run ended by Ctrl+D replays from its link as it was typed', async () => {
  // [keys typed, Ctrl+D then, the input the program got]
  const cases = [
    ['2\n1\n2\n3\n4\n5\n6\n', '2\n1\n2\n3\n4\n5\n6\n'], // the closing pause meets the end of input
    ['1\n7\n', '1\n7\n'], // B1 and the pause meet it
  ];
  for (const [typed, given] of cases) {
    const { page, problems } = await openPage(browser());
    await page.keyboard.type(typed);
    await page.keyboard.press('Control+D');
    await finished(page);
    await idle(page);
    const native = nativeRun(given);
    assert.deepEqual(Buffer.from((await state(page)).output), native.output, typed);
    const rows = await screen(page);
    const link = await page.evaluate(() => globalThis.gaussPage.shareLink());
    assert.match(link, /#ended=/);
    const again = await openPage(browser(), link);
    await finished(again.page);
    await idle(again.page);
    assert.deepEqual(Buffer.from((await state(again.page)).output), native.output, typed);
    assert.deepEqual(await screen(again.page), rows, typed);
    assert.deepEqual([...problems, ...again.problems], []);
    await page.context().close();
    await again.page.context().close();
  }
});

test('a change of the address\'s # during a run asks first; kept, the run and its address stay', async () => {
  const { page, problems } = await openPage(browser());
  const dialogs = [];
  let answer = 'dismiss';
  page.on('dialog', async (d) => {
    dialogs.push(d.type());
    await d[answer]();
  });
  const base = page.url();
  await page.keyboard.type('2\n1\n');
  await idle(page);
  const rows = await screen(page);
  await page.evaluate(() => { location.hash = '#input=3%0A'; });
  await page.waitForFunction(() => location.hash === '');
  await idle(page);
  assert.deepEqual(dialogs, ['confirm']);
  assert.deepEqual(await screen(page), rows);
  assert.equal(page.url(), base);
  // Asked again and accepted, the link's run takes its place.
  answer = 'accept';
  await page.evaluate(() => { location.hash = '#input=3%0A'; });
  await page.waitForFunction(() => globalThis.gaussPage.state().output.length > 40);
  await idle(page);
  assert.deepEqual(dialogs, ['confirm', 'confirm']);
  assert.deepEqual(await screen(page), ['Entre com a ordem da matriz A: ', '3', 'Entre com A11: ']);
  // With no run in progress (only the first prompt), nothing is asked.
  await page.click('#new-run');
  await idle(page);
  await page.evaluate(() => { location.hash = '#input=1%0A'; });
  await page.waitForFunction(() => globalThis.gaussPage.state().output.length > 40);
  await idle(page);
  assert.deepEqual(dialogs, ['confirm', 'confirm']);
  assert.deepEqual(await screen(page), ['Entre com a ordem da matriz A: ', '1', 'Entre com A11: ']);
  assert.deepEqual(problems, []);
});

test('the download of standard output is named for what it holds', async () => {
  const { page, problems } = await openPage(browser());
  await page.keyboard.type(systemInput(2, 3));
  await finished(page);
  const button = page.getByRole('button', { name: 'Download standard output' });
  const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
  assert.equal(download.suggestedFilename(), 'gauss-output.txt');
  assert.deepEqual(problems, []);
});
