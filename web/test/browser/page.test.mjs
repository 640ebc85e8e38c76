// The page in a real browser, opened from the built folder on disk: runs
// typed key by key, pasted, and opened from a file give the native
// program's standard output byte for byte.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { browser } from './browser.mjs';
import {
  columns, expectedScreen, finished, idle, nativeRun, neutralReport, openPage, outputDir, pageDir, screen, state,
  systemInput,
} from '../../chromium.mjs';

test('an order-2 system typed key by key: each prompt before its wait, the native bytes', async () => {
  const { page, problems } = await openPage(browser());
  const prompts = ['Entre com a ordem da matriz A: ', 'Entre com A11: ', 'Entre com A12: ',
    'Entre com A21: ', 'Entre com A22: ', 'Entre com B1: ', 'Entre com B2: '];
  // What is typed, with a slip mended by Backspace, a bare Enter that the
  // program skips while it waits, and keys that send escape sequences
  // (arrows, Escape, a function key, Delete, Home, Alt+x), which put
  // nothing into the line.
  const keys = [['2', '3', 'Backspace'], ['1', 'ArrowLeft', '3'], ['Escape', '1'], [],
    ['F1', '7', 'Delete'], ['ArrowUp', '1'], ['1', 'Home', '4', 'Alt+x'], ['8']];
  const sent = ['2', '13', '1', '', '7', '1', '14', '8'];
  let prompt = 0;
  for (let line = 0; line < keys.length; ++line) {
    if (sent[line] !== '') {
      // The prompt is on the screen while the program waits for this line.
      await idle(page);
      const rows = await screen(page);
      assert.equal(rows[rows.length - 1], prompts[prompt], `line ${line}`);
      assert.equal((await state(page)).status, null);
      ++prompt;
    }
    for (const key of keys[line]) await page.keyboard.press(key);
    await page.keyboard.press('Enter');
  }
  // The closing pause: the program waits with nothing more on the screen.
  await idle(page);
  assert.equal((await state(page)).status, null);
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await finished(page);

  const native = nativeRun(sent.join('\n') + '\n0\n');
  const s = await state(page);
  assert.equal(s.status, 0);
  assert.deepEqual(Buffer.from(s.output), native.output);
  assert.equal(native.status, 0);
  // The screen: each answer on the line after its prompt, as typed.
  const rows = await screen(page);
  assert.deepEqual(rows.slice(0, 4), ['Entre com a ordem da matriz A: ', '2', 'Entre com A11: ', '13']);
  assert.ok(rows.includes('-4.33680868994202E-0019  4.61538461538462E-0001 '), rows.join('\n'));
  assert.match(await page.textContent('#status'), /exit status 0/);
  await page.screenshot({ path: join(outputDir, 'finished-run.png') });
  assert.deepEqual(problems, []);
});

test('an order-50 system pasted at once gives the native bytes, and so does the transcript', async () => {
  const { page, problems } = await openPage(browser());
  const input = systemInput(50, 50);
  await page.evaluate((text) => globalThis.gaussPage.paste(text), input);
  await finished(page);
  const native = nativeRun(input);
  const s = await state(page);
  assert.equal(s.status, native.status);
  assert.equal(native.output.length > 150000, true);
  assert.deepEqual(Buffer.from(s.output), native.output);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const saved = join(outputDir, 'transcript-order50.txt');
  await download.saveAs(saved);
  assert.deepEqual(readFileSync(saved), native.output);
  // The last row of the solution is on the screen, and after it the closing
  // pause's line as it was read.
  const last = native.output.toString('latin1').trimEnd().split('\r\n').pop();
  const rows = await screen(page);
  const cols = await columns(page);
  assert.deepEqual(rows.slice(-2), [last.slice(-(last.length % cols || cols)).trimEnd(), '0']);
  // And the whole dialogue before it, in the terminal's scrollback.
  assert.deepEqual(rows, expectedScreen(native.output, input, cols));
  assert.deepEqual(problems, []);
});

test('after a large paste the terminal scrolls back, takes keys, and shows them in order', async () => {
  const { page, problems } = await openPage(browser());
  const input = systemInput(50, 51);
  // All but the Enter that ends the closing pause's line: the screen is
  // drawn anew for so much output, and the echo of that last line comes
  // after it.
  const unended = input.slice(0, -1);
  await page.evaluate((text) => globalThis.gaussPage.paste(text), unended);
  await idle(page);
  assert.equal((await state(page)).status, null);
  // The mouse wheel scrolls the dialogue back (a few rows a turn).
  const viewport = () => page.evaluate(() => {
    const b = globalThis.gaussPage.term.buffer.active;
    return { top: b.viewportY, bottom: b.baseY };
  });
  const box = await page.locator('#terminal').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let turn = 0; turn < 10; ++turn) {
    await page.mouse.wheel(0, -500);
    await page.waitForTimeout(50);
  }
  const scrolled = await viewport();
  assert.ok(scrolled.bottom > 6000 && scrolled.top < scrolled.bottom - 10, JSON.stringify(scrolled));
  // The Enter, pressed.
  await page.keyboard.press('Enter');
  await finished(page);
  const native = nativeRun(input);
  const s = await state(page);
  assert.equal(s.status, 0);
  assert.deepEqual(Buffer.from(s.output), native.output);
  assert.deepEqual(await screen(page), expectedScreen(native.output, input, await columns(page)));
  const { top, bottom } = await viewport();
  assert.equal(top, bottom); // typing brought the view back to the end
  assert.deepEqual(problems, []);
});

test('a bad token ends the run in the report, in its own colour, with status 1', async () => {
  const { page, problems } = await openPage(browser());
  await page.keyboard.type('2\n1\nabc\n');
  await finished(page);
  const native = nativeRun('2\n1\nabc\n');
  const s = await state(page);
  assert.equal(s.status, 1);
  assert.equal(native.status, 1);
  assert.deepEqual(Buffer.from(s.output), native.output);
  assert.equal(neutralReport(s.error), neutralReport(native.error));
  assert.match(Buffer.from(s.error).toString('latin1'), /^Exception EInOutError in module gauss\.wasm at 00000000\.\r\n/);
  assert.match(await page.textContent('#status'), /exit status 1/);

  // The report's rows are drawn in red; the dialogue's are not.
  const colours = await page.evaluate(async () => {
    await globalThis.gaussPage.settled();
    const b = globalThis.gaussPage.term.buffer.active;
    const found = {};
    for (let y = 0; y < b.length; ++y) {
      const text = b.getLine(y).translateToString(true);
      const cell = b.getLine(y).getCell(0);
      if (text.startsWith('Exception ') || text.startsWith('Invalid numeric') || text.startsWith('Entre com A11'))
        found[text.slice(0, 12)] = cell.isFgPalette() ? cell.getFgColor() : -1;
    }
    return found;
  });
  assert.deepEqual(colours, { 'Exception EI': 1, 'Invalid nume': 1, 'Entre com A1': -1 });

  // Enter offers a new run, which starts at the first prompt again.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => globalThis.gaussPage.state().output.length === 33);
  await idle(page);
  assert.deepEqual(await screen(page), ['Entre com a ordem da matriz A: ']);
  assert.deepEqual(problems, []);
});

test('a text file opened on the page is the whole input, its end the end of input', async () => {
  const { page, problems } = await openPage(browser());
  // A system cut short: the end of input yields zeros for the rest.
  const input = '3\r\n1.5\r\n-2\r\n1e3 rest of line\r\n\r\n4\r\n';
  const file = join(outputDir, 'short-system.txt');
  writeFileSync(file, input);
  await page.setInputFiles('#open-file', file);
  await finished(page);
  const native = nativeRun(input);
  const s = await state(page);
  assert.equal(s.status, native.status);
  assert.deepEqual(Buffer.from(s.output), native.output);
  assert.deepEqual(Buffer.from(s.error), native.error);
  assert.deepEqual(problems, []);
});

// The whole-run case files that every runner reads (tests/cases/README.md
// gives their format): each input opened as a file, its end the end of
// input, gives the native program's standard output, status and report,
// less the report's module name and code offset.
const casesDir = join(dirname(fileURLToPath(import.meta.url)), '../../../tests/cases');
const caseInput = (text) => {
  const line = text.split(/\r?\n/).find((l) => l.startsWith('input:'));
  const value = line.slice('input:'.length).replace(/^ /, '');
  const bytes = [];
  for (let i = 0; i < value.length; ++i) {
    if (value[i] !== '\\') {
      bytes.push(value.charCodeAt(i));
      continue;
    }
    const e = value[++i];
    if (e === 'x') {
      bytes.push(parseInt(value.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      bytes.push({ n: 10, r: 13, t: 9, '\\': 92 }[e]);
    }
  }
  return Buffer.from(bytes);
};

test('every whole-run case file gives the native bytes on the page', async () => {
  const { page, problems } = await openPage(browser());
  const names = readdirSync(casesDir).filter((n) => n.endsWith('.case')).sort();
  assert.ok(names.length > 30, `${names.length} case files in ${casesDir}`);
  for (const name of names) {
    const input = caseInput(readFileSync(join(casesDir, name), 'latin1'));
    await page.evaluate((bytes) => globalThis.gaussPage.openFile(bytes), [...input]);
    await finished(page);
    const native = nativeRun(input);
    const s = await state(page);
    assert.equal(s.status, native.status, name);
    assert.deepEqual(Buffer.from(s.output), native.output, name);
    assert.equal(neutralReport(s.error), neutralReport(native.error), name);
  }
  assert.deepEqual(problems, []);
});

test('the folder served as it is by a plain static server runs the page the same', async () => {
  // A server as plain as a static host: the folder's files with their types,
  // no other headers, nothing else.
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://host').pathname.slice(1) || 'index.html';
    try {
      if (name.includes('/')) throw new Error('outside the folder');
      const body = readFileSync(join(pageDir, name));
      response.writeHead(200, { 'Content-Type': types[extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  try {
    const { page, problems } = await openPage(browser(), `http://127.0.0.1:${server.address().port}/index.html`);
    const input = systemInput(3, 7);
    await page.evaluate((text) => globalThis.gaussPage.paste(text), input);
    await finished(page);
    const native = nativeRun(input);
    const s = await state(page);
    assert.equal(s.status, native.status);
    assert.deepEqual(Buffer.from(s.output), native.output);
    assert.deepEqual(problems, []);
  } finally {
    server.close();
  }
});
