// The result panel and the matrix entry as a person uses them, through real
// keys, real pastes and real file choosers: what a run came to in English,
// X in decimal notation and for a spreadsheet, data as spreadsheets copy
// and export it, and the line editing around busy runs, tabs and Ctrl+D.
// Every run is compared with the native program on the same input.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { browser } from './browser.mjs';
import {
  columns, expectedScreen, finished, idle, nativeRun, openPage, outputDir, screen, state, systemInput,
} from '../../chromium.mjs';
import { exactDecimal } from '../exact.mjs';

const output = async (page) => Buffer.from((await state(page)).output);
const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

async function paste(page, selector, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.focus(selector);
  await page.keyboard.press('Control+V');
}

// The panel's rows: [entry, value, as the program wrote it].
const panelRows = (page) =>
  page.$$eval('#outcome-x tbody tr', (rows) => rows.map((r) => [...r.children].map((c) => c.textContent)));

test('a solved run: the outcome in English, X as a table of exact decimals, copies for a spreadsheet', async () => {
  const { page, problems } = await openPage(browser());
  assert.equal(await page.textContent('#outcome-summary'), 'No result yet.');
  const input = systemInput(4, 11);
  await page.keyboard.type(input);
  await finished(page);
  const native = nativeRun(input);
  assert.equal(native.status, 0);
  assert.deepEqual(await output(page), native.output);

  const printed = native.output.toString('latin1').split('\r\nX:\r\n')[1].split('\r\n').slice(0, -1);
  assert.equal(printed.length, 4);
  assert.equal(await page.textContent('#outcome-summary'), 'The system has one solution: X has 4 values.');
  assert.deepEqual(await panelRows(page), printed.map((p, i) => [`x${i + 1}`, exactDecimal(p), p]));
  assert.match(await page.textContent('#status'), /^Solved \(exit status 0\)/);

  // For a spreadsheet, one value a line or a row; the program's own copy stays.
  await page.click('#copy-x-plain');
  assert.equal(await clipboard(page), printed.map(exactDecimal).join('\n') + '\n');
  await page.check('input[name="x-layout"][value="row"]');
  await page.click('#copy-x-plain');
  assert.equal(await clipboard(page), printed.map(exactDecimal).join('\t') + '\n');
  await page.click('#copy-x');
  assert.equal(await clipboard(page), printed.map((p) => `${p}\r\n`).join(''));

  // The panel where a person sees it: a desktop, a 1024 x 640 laptop, a phone.
  for (const [name, viewport] of [['desktop', { width: 1280, height: 800 }], ['laptop', { width: 1024, height: 640 }],
    ['phone', { width: 320, height: 568 }]]) {
    await page.setViewportSize(viewport);
    await page.locator('#outcome').scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(outputDir, `result-panel-${name}.png`) });
    // No value runs out of the panel, however narrow.
    const over = await page.$$eval('#outcome, #outcome *', (nodes) =>
      nodes.filter((n) => n.scrollWidth > n.clientWidth + 1 && getComputedStyle(n).overflowX === 'visible').length);
    assert.equal(over, 0, name);
  }
  assert.deepEqual(problems, []);
});

test('every verdict and failure is said in English, and X is the program\'s digits however far the exponent', async () => {
  const { page, problems } = await openPage(browser());
  // [A, B, summary, status line's start]
  const cases = [
    ['1 1\n1 1', '1\n2', 'No solution: the system is inconsistent.', 'No solution: inconsistent (exit status 0)'],
    ['1 1\n1 1', '1\n1', 'Infinitely many solutions: the system is consistent but does not fix X.',
      'Infinitely many solutions (exit status 0)'],
    ['1e308 1e308\n-1e308 1e308', '1\n1', 'A result computed during elimination is beyond the range of a double.',
      'Failed (exit status 1)'],
    ['1e-300', '1e300', 'A result computed during back substitution is beyond the range of a double.', 'Failed (exit status 1)'],
    ['1e5120 1\n1 1', '1\n1', 'An infinity met an operation that has no defined result, during elimination.',
      'Failed (exit status 1)'],
  ];
  for (const [a, b, summary, status] of cases) {
    await page.fill('#matrix-a', a);
    await page.fill('#matrix-b', b);
    await page.click('#matrix-run');
    await finished(page);
    assert.equal(await page.textContent('#outcome-summary'), summary, a);
    assert.ok((await page.textContent('#status')).startsWith(status), a);
    assert.equal(await page.isHidden('#outcome-x'), true, a);
  }
  // Typed at the terminal: a bad answer named with what was typed, an
  // order out of range, a number beyond the range.
  const typed = [
    ['2\n1\n1,5\n', 'The answer to A[1][2] is not a number: "1,5" was typed.'],
    ['0\n', 'The order 0 is outside 1 to 50.'],
    ['1\n1\n1e400\n', 'The number typed for B[1] is beyond the range of a double.'],
  ];
  for (const [input, summary] of typed) {
    await page.click('#new-run');
    await page.keyboard.type(input);
    await finished(page);
    assert.deepEqual(await output(page), nativeRun(input).output, input);
    assert.equal(await page.textContent('#outcome-summary'), summary, input);
  }
  // X at the ends of the exponent's range, in full.
  await page.fill('#matrix-a', '1e-300');
  await page.fill('#matrix-b', '1e7');
  await page.click('#matrix-run');
  await finished(page);
  const native = nativeRun('1\n1e-300\n1e7\n0\n');
  const printed = native.output.toString('latin1').split('\r\nX:\r\n')[1].split('\r\n')[0];
  assert.deepEqual(await panelRows(page), [['x1', exactDecimal(printed), printed]]);
  assert.equal(exactDecimal(printed).length, 308);
  await page.locator('#outcome').screenshot({ path: join(outputDir, 'result-panel-long-value.png') });
  assert.deepEqual(problems, []);
});

test('a decimal-comma spreadsheet pasted, quoted CSV, and numbers the program would refuse said before Run', async () => {
  const { page, problems } = await openPage(browser());
  // A comma-decimal locale's copy: tabs between cells, CR LF after rows.
  await paste(page, '#matrix-a', '1\t2,5\t-0,125\r\n4\t5,000001\t6\r\n');
  await page.waitForFunction(() => /Order 2: ready/.test(document.querySelector('#matrix-check').textContent));
  await page.screenshot({ path: join(outputDir, 'decimal-comma-paste.png') });
  await page.click('#matrix-run');
  await finished(page);
  assert.deepEqual(await output(page), nativeRun('2\n1\n2.5\n4\n5.000001\n-0.125\n6\n0\n').output);

  // [A, B, what the entry says (a part of it), runs: the lines typed, or null]
  const cases = [
    ['\ufeff"1,5";"2";3;;\r\n4;\u22125;"6";\r\n', '', 'Order 2: ready', '2\n1.5\n2\n4\n-5\n3\n6\n0\n'],
    ['1\t,5', '', 'Order 1: ready', '1\n1\n.5\n0\n'], // no digit before the comma
    ['1 2 3\n4 5 6', ' \n\t \n', 'Order 2: ready', '2\n1\n2\n4\n5\n3\n6\n0\n'], // a B box of blanks only
    ['1 ' + '7'.repeat(63) + '.', '', 'Order 1: ready', '1\n1\n' + '7'.repeat(63) + '.\n0\n'], // 64 characters
    ['1 2 3\n4 5 6 7', '', 'A line 2: 4 numbers, 3 expected (A, then B)', null],
    ['1 2\n3 4', '5\n6\n7', 'B: 3 numbers, 2 expected', null],
    ['1 ' + '7'.repeat(65), '', 'is longer than 64 characters', null],
    ['1 1e4000', '', 'A line 1, number 2: "1e4000" is beyond the range of a double', null],
    ['1/3 1', '', '"1/3" is a fraction', null],
    ['1\t1.234,5', '', '"1.234,5" has a thousands separator: write 1234.5', null],
    ['1,5 2,5 3', '', 'commas here could be decimal commas or separators', null],
  ];
  for (const [a, b, said, typed] of cases) {
    await page.fill('#matrix-a', a);
    await page.fill('#matrix-b', b);
    assert.ok((await page.textContent('#matrix-check')).includes(said), `${a}: ${await page.textContent('#matrix-check')}`);
    assert.equal(await page.isDisabled('#matrix-run'), typed === null, a);
    if (typed === null) continue;
    await page.click('#matrix-run');
    await finished(page);
    assert.deepEqual(await output(page), nativeRun(typed).output, a);
  }
  // One the program reads as an infinity is pointed out, and runs.
  await page.fill('#matrix-a', '1e5120');
  await page.fill('#matrix-b', '1');
  assert.match(await page.textContent('#matrix-check li.note'), /"1e5120" is read as an infinity/);
  assert.equal(await page.isDisabled('#matrix-run'), false);
  assert.deepEqual(problems, []);
});

test('an opened CSV or TSV file, or a table, fills the matrix entry; other files go to the program', async () => {
  const { page, problems } = await openPage(browser());
  // What the chooser of Open file gives the page.
  const open = (name, text) => page.setInputFiles('#open-file', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  // [file name, content, what the A box then holds (a text box's line ends
  // are LF), or null: the program ran it]
  const cases = [
    ['input.txt', '2\n1\n2\n3\n4\n5\n6\n0\n', null],
    ['system.csv', '1;2,5\r\n', '1;2,5\n'],
    ['system.tsv', '1\t2\r\n', '1\t2\n'],
    ['rows.txt', '1 2 3\n4 5 6\n', '1 2 3\n4 5 6\n'], // the last: Run below runs it
  ];
  for (const [name, text, held] of cases) {
    await page.fill('#matrix-a', '');
    await open(name, text);
    if (held === null) {
      await finished(page);
      const native = nativeRun(text);
      assert.deepEqual(await output(page), native.output, name);
      assert.equal(await page.inputValue('#matrix-a'), '', name);
    } else {
      await page.waitForFunction((t) => document.querySelector('#matrix-a').value === t, held);
      assert.match(await page.textContent('#note'), new RegExp(`${name.replace('.', '\\.')} is in the matrix entry`));
    }
  }
  await page.click('#matrix-run');
  await finished(page);
  assert.deepEqual(await output(page), nativeRun('2\n1\n2\n4\n5\n3\n6\n0\n').output);
  assert.deepEqual(problems, []);
});

test('keys typed while a run is busy arrive as one chunk, an erase after the first line handed over', async () => {
  const { page, problems } = await openPage(browser());
  // A long paste keeps the worker and the drawing busy; the keys typed at
  // once after it wait, and are taken together once the screen is drawn.
  const system = systemInput(50, 5).split('\n');
  const head = system.slice(0, -3).join('\n') + '\n'; // all but B[50] and the closing pause
  await page.evaluate((t) => navigator.clipboard.writeText(t), head);
  await page.keyboard.press('Control+V');
  await page.keyboard.type('7\n89');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('-3\n');
  await finished(page);
  const input = head + '7\n-3\n';
  const native = nativeRun(input);
  assert.equal(native.status, 0);
  assert.deepEqual(await output(page), native.output);
  assert.deepEqual(await screen(page), expectedScreen(native.output, input, await columns(page)));
  assert.deepEqual(problems, []);
});

test('a pasted tab near the end of a row, then Backspace; a line handed over by Ctrl+D is echoed', async () => {
  const { page, problems } = await openPage(browser());
  const cols = await columns(page);
  await page.keyboard.type('1\n');
  await idle(page);
  // Tabs where the row ends: before the last tab stop, on the last cell, on
  // a pending wrap, and one cell into the next row.
  const answers = [];
  for (const at of [cols - 9, cols - 2, cols - 1, cols, cols + 1]) {
    const before = '1' + ' '.repeat(at - 1);
    await paste(page, '#terminal textarea', before + '\t');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('2');
    // The screen's last rows: the line as typed, wrapped, no tab left.
    const rows = await screen(page);
    const line = before + '2';
    const wrapped = [];
    for (let k = 0; k < line.length; k += cols) wrapped.push(line.slice(k, k + cols));
    assert.deepEqual(rows.slice(-wrapped.length), wrapped, `tab at ${at}`);
    await page.keyboard.press('Control+U');
    answers.push(line);
  }
  await page.keyboard.type('5');
  // Ctrl+D hands over "5" without a line end: it stays on the screen, and
  // the program's read goes on (nothing ends the token yet).
  await page.keyboard.press('Control+D');
  await idle(page);
  assert.equal((await screen(page)).at(-1), '5');
  await page.keyboard.type('\n3\n0\n');
  await finished(page);
  const input = '1\n5\n3\n0\n';
  const native = nativeRun(input);
  assert.deepEqual(await output(page), native.output);
  assert.deepEqual(await screen(page), expectedScreen(native.output, input, cols));
  assert.deepEqual(problems, []);
});
