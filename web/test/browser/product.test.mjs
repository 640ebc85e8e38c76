// What the page offers beyond the terminal: the matrix entry, the results to
// take away (X, the transcript, the session, a link that replays the run),
// the Example, and an accessible page. Every run is compared with the native
// program on the lines a person would type.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { browser } from './browser.mjs';
import AxeBuilder from '@axe-core/playwright';
import {
  finished, nativeRun, neutralReport, openPage, outputDir, pageUrl, state, systemInput,
} from '../../chromium.mjs';

const output = async (page) => Buffer.from((await state(page)).output);

// No serious or critical finding of axe-core on the page as it is now.
async function accessible(page, when) {
  const { violations } = await new AxeBuilder({ page }).options({ preload: false }).analyze(); // preload would fetch the style sheets, which file:// refuses
  const bad = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(bad.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], when);
}

// What the screen shows for a run typed line by line, as text: each output
// line, and after each prompt (and at the end, the closing pause) the line
// read there; then the report.
function sessionOf(native, input) {
  const lines = input.replace(/\n$/, '').split('\n');
  let next = 0;
  let text = '';
  for (const line of native.output.toString('latin1').split('\r\n').slice(0, -1)) {
    text += `${line}\r\n`;
    if (line.startsWith('Entre com ')) text += `${lines[next++]}\r\n`;
  }
  if (next < lines.length) text += `${lines[next]}\r\n`;
  return text + native.error.toString('latin1');
}

async function paste(page, selector, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.focus(selector);
  await page.keyboard.press('Control+V');
}

test('first view: explains itself, and passes axe', async () => {
  const { page, problems } = await openPage(browser());
  const text = await page.textContent('body');
  for (const phrase of ['Entre com A12', 'A[1][2]', '1.50000000000000E+0001', 'Sistema incompativel', 'no solution',
    'infinitely many', 'closing pause', 'Tab and Shift+Tab leave the terminal'])
    assert.ok(text.includes(phrase), phrase);
  await page.click('summary');
  await page.screenshot({ path: join(outputDir, 'first-view-desktop.png'), fullPage: true });
  await accessible(page, 'first view');
  assert.deepEqual(problems, []);
});

test('the matrix entry takes a spreadsheet paste and runs order 50', async () => {
  const { page, problems } = await openPage(browser());
  // A short row says where.
  await page.fill('#matrix-a', '1 2 3\n4 5');
  assert.match(await page.textContent('#matrix-check'), /A line 2: 2 numbers, 3 expected/);
  // Order 50 from a spreadsheet: tabs between the numbers, CR LF after rows,
  // B as the last column; the lines typed are the order, A row by row, B,
  // and a 0 for the closing pause.
  const tokens = systemInput(50, 52).split('\n').slice(1, 1 + 2550);
  const rows = [];
  for (let i = 0; i < 50; ++i) rows.push([...tokens.slice(50 * i, 50 * i + 50), tokens[2500 + i]].join('\t'));
  await page.fill('#matrix-a', '');
  await paste(page, '#matrix-a', rows.join('\r\n') + '\r\n');
  await page.waitForFunction(() => /Order 50: ready/.test(document.querySelector('#matrix-check').textContent));
  await page.screenshot({ path: join(outputDir, 'matrix-entry.png') });
  await page.click('#matrix-run');
  await finished(page);
  const typed = ['50', ...tokens.slice(0, 2500), ...tokens.slice(2500), '0'].join('\n') + '\n';
  assert.deepEqual(await output(page), nativeRun(typed).output);
  // B in its own box.
  await page.fill('#matrix-a', '1;2\n3;4');
  await page.fill('#matrix-b', '5\n6');
  await page.click('#matrix-run');
  await finished(page);
  assert.deepEqual(await output(page), nativeRun('2\n1\n2\n3\n4\n5\n6\n0\n').output);
  assert.deepEqual(problems, []);
});

test('a finished run: Copy X, both downloads, and a link that replays it', async () => {
  const { page, problems } = await openPage(browser());
  const input = systemInput(4, 11);
  await page.keyboard.type(input);
  await finished(page);
  const native = nativeRun(input);
  assert.equal(native.status, 0);
  await page.screenshot({ path: join(outputDir, 'finished-run.png') });
  await accessible(page, 'finished run');

  const text = native.output.toString('latin1');
  const x = text.slice(text.indexOf('\r\nX:\r\n') + 6); // the last lines written
  assert.match(x, /^([ -]\d\.\d{14}E[+-]\d{4}\r\n){4}$/);
  await page.click('#copy-x');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), x);

  for (const [button, expected] of [['#download', native.output], ['#download-session', Buffer.from(sessionOf(native, input), 'latin1')]]) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    const saved = join(outputDir, download.suggestedFilename());
    await download.saveAs(saved);
    assert.deepEqual(readFileSync(saved), expected, button);
  }

  await page.click('#copy-link');
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(link, /^file:\/\/.*index\.html#input=4%0A/);
  const replay = await openPage(browser(), link);
  await finished(replay.page);
  assert.deepEqual(await output(replay.page), native.output);
  assert.deepEqual(replay.problems, []);
  assert.deepEqual(problems, []);
});

test('a failed run: the report in the session, and axe still passes', async () => {
  const { page, problems } = await openPage(browser());
  const input = '2\n1\n1,5\n';
  await page.keyboard.type(input);
  await finished(page);
  const native = nativeRun(input);
  assert.equal(native.status, 1);
  assert.deepEqual(await output(page), native.output);
  await page.screenshot({ path: join(outputDir, 'failed-run.png') });
  await accessible(page, 'failed run');
  assert.equal(neutralReport(Buffer.from(await page.evaluate(() => globalThis.gaussPage.session()), 'latin1')),
    neutralReport(Buffer.from(sessionOf(native, input), 'latin1')));
  assert.deepEqual(problems, []);
});

test('Example runs a small system shown in the matrix entry', async () => {
  const { page, problems } = await openPage(browser());
  await page.click('#example');
  await finished(page);
  const native = nativeRun('3\n2\n1\n-1\n-3\n-1\n2\n-2\n1\n2\n8\n-11\n-3\n0\n');
  assert.deepEqual(await output(page), native.output);
  assert.match(native.output.toString('latin1'), /X:\r\n 2\.00000000000000E\+0000\r\n 3\.00000000000000E\+0000\r\n/);
  assert.equal(await page.inputValue('#matrix-a'), '2 1 -1\n-3 -1 2\n-2 1 2');
  assert.deepEqual(problems, []);
});

test('a link of a file replays it as a file; a damaged link says so', async () => {
  // A system cut short, its end the end of input; the fragment written here
  // by hand, each byte as %XX.
  const input = '3\r\n1.5\r\n-2\r\n';
  const fragment = '#file=' + [...Buffer.from(input)].map((b) => `%${b.toString(16).padStart(2, '0')}`).join('');
  const { page, problems } = await openPage(browser(), pageUrl(fragment));
  await finished(page);
  const native = nativeRun(input);
  assert.equal((await state(page)).status, native.status);
  assert.deepEqual(await output(page), native.output);
  assert.deepEqual(problems, []);
  const damaged = await openPage(browser(), pageUrl('#input=2%0'));
  assert.match(await damaged.page.textContent('#note'), /the link is damaged/);
  assert.deepEqual(damaged.problems, []);
});
