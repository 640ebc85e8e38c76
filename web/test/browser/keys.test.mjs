// The keys a person presses at the page's terminal do what they do at a
// terminal: editing, pasting and copying, leaving the terminal, and starting
// the next run. Every run is compared with the native program.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browser } from './browser.mjs';
import { columns, finished, idle, nativeRun, openPage, screen, state, systemInput } from '../../chromium.mjs';

const output = async (page) => Buffer.from((await state(page)).output);
const rest2 = '1\n2\n3\n4\n5\n6\n0\n'; // the rest of an order-2 system, after its order

test('Ctrl+V pastes, Ctrl+C copies the selection and is nothing in the line without one', async () => {
  const { page, problems } = await openPage(browser());
  await page.evaluate(() => navigator.clipboard.writeText('2\n1\n2\n'));
  await page.keyboard.press('Control+V');
  await idle(page);
  await page.keyboard.type('3');
  await page.keyboard.press('Control+C'); // no selection: no key in the line
  await page.keyboard.type('\n4\n5\n6\n0\n');
  await finished(page);
  assert.deepEqual(await output(page), nativeRun('2\n1\n2\n3\n4\n5\n6\n0\n').output);
  await page.evaluate(() => globalThis.gaussPage.term.selectAll());
  await page.keyboard.press('Control+C');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(copied, /^Entre com a ordem da matriz A: \n2\nEntre com A11: \n1\n/);
  assert.deepEqual(problems, []);
});

test('Backspace, Ctrl+U, Ctrl+W and Alt+Backspace edit the line, across its wrap too', async () => {
  // [keys typed for the order, the line the program gets]
  const cases = [
    [[...' '.repeat(98), '5', '1', '1', '1', '1', 'Backspace', 'Backspace', 'Backspace', 'Backspace'], `${' '.repeat(98)}5`],
    [['5', '5', 'Control+U', '2'], '2'],
    [['9', ' ', '1', '2', 'Control+W', '3'], '9 3'],
    [['9', ' ', '1', '2', ' ', 'Alt+Backspace', '4'], '9 4'],
  ];
  for (const [keys, sent] of cases) {
    const { page, problems } = await openPage(browser());
    for (const key of keys) await page.keyboard.press(key);
    await page.keyboard.press('Enter');
    await idle(page);
    // The screen: the prompt, the line as the program got it (wrapped at the
    // terminal's width), the next prompt; the bytes are the native ones.
    const native = nativeRun(`${sent}\n`);
    const prompts = native.output.toString('latin1').split('\r\n');
    const cols = await columns(page);
    const wrapped = [];
    for (let at = 0; at < sent.length; at += cols) wrapped.push(sent.slice(at, at + cols));
    assert.deepEqual(await screen(page), [prompts[0], ...wrapped, prompts[1]], JSON.stringify(keys));
    // The rest of a system of the order the program read, pasted.
    const rest = systemInput(Number(sent.trim().split(' ')[0]), 1).replace(/^.*\n/, '');
    await page.evaluate((text) => globalThis.gaussPage.paste(text), rest);
    await finished(page);
    assert.deepEqual(await output(page), nativeRun(`${sent}\n${rest}`).output, JSON.stringify(keys));
    assert.deepEqual(problems, []);
    await page.context().close();
  }
});

test('after a run, Enter starts another, and what is typed or pasted goes to it', async () => {
  const { page, problems } = await openPage(browser());
  const first = systemInput(2, 3);
  const second = systemInput(3, 4);
  await page.keyboard.type(first);
  await finished(page);
  // A pasted system is the whole of the next run...
  await page.evaluate((text) => globalThis.gaussPage.paste(text), second);
  await idle(page);
  await finished(page);
  assert.deepEqual(await output(page), nativeRun(second).output);
  // ...and so is a system typed, its first digit included.
  await page.keyboard.type(first);
  await idle(page);
  await finished(page);
  assert.deepEqual(await output(page), nativeRun(first).output);
  // Enter alone starts a run at its first prompt.
  await page.keyboard.press('Enter');
  await idle(page);
  assert.deepEqual(await screen(page), ['Entre com a ordem da matriz A: ']);
  assert.deepEqual(problems, []);
});

test('Enter after Download transcript starts a new run; nothing to download until a line is given', async () => {
  const { page, problems } = await openPage(browser());
  assert.equal(await page.isDisabled('#download'), true); // only the first prompt
  await page.keyboard.type('2\n');
  await idle(page);
  assert.equal(await page.isDisabled('#download'), false);
  await page.keyboard.type(rest2);
  await finished(page);
  let downloads = 0;
  page.on('download', () => ++downloads);
  await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await page.keyboard.press('Enter');
  await idle(page);
  assert.equal(downloads, 1);
  assert.deepEqual(await screen(page), ['Entre com a ordem da matriz A: ']);
  assert.equal(await page.isDisabled('#download'), true);
  assert.deepEqual(problems, []);
});

test('Tab leaves the terminal for the controls, each a labelled button; the terminal is read out', async () => {
  const { page, problems } = await openPage(browser());
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.className);
  assert.equal(await focused(), 'xterm-helper-textarea');
  const order = [];
  for (let k = 0; k < 3; ++k) {
    await page.keyboard.press('Tab');
    order.push(await focused());
  }
  assert.deepEqual(order, ['new-run', 'example', 'open-file-button']);
  // Enter on it asks the file input for its dialog (held back here).
  await page.evaluate(() => document.getElementById('open-file').addEventListener('click', (e) => {
    globalThis.asked = true;
    e.preventDefault();
  }));
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => globalThis.asked), true);
  for (let k = 0; k < 3; ++k) await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'xterm-helper-textarea');
  await page.getByRole('button', { name: 'Open file…' }).waitFor();
  // The screen reader's view of the terminal holds its text (the terminal
  // brings it up to date at most once a second).
  await page.keyboard.type('7\n');
  await idle(page);
  await page.waitForFunction(() => /Entre com A11/.test(document.querySelector('.xterm-accessibility-tree').textContent));
  const tree = await page.locator('#terminal').ariaSnapshot();
  assert.match(tree, /Entre com a ordem da matriz A:/);
  assert.match(tree, /Entre com A11:/);
  assert.deepEqual(problems, []);
});

test('leaving the page in the middle of a run asks first; after a run it does not', async () => {
  for (const [typed, asks] of [['2\n1\n', true], ['', false], [`2\n${rest2}`, false]]) {
    const { page } = await openPage(browser());
    await page.keyboard.type(typed);
    await idle(page);
    // A user gesture first: the browser asks only on a page one has used.
    await page.click('#terminal');
    // The page either asks (and stays, the question dismissed) or closes.
    const outcome = Promise.race([
      page.waitForEvent('dialog').then(async (d) => {
        await d.dismiss();
        return d.type();
      }),
      page.waitForEvent('close').then(() => 'closed'),
    ]);
    await page.close({ runBeforeUnload: true });
    assert.equal(await outcome, asks ? 'beforeunload' : 'closed', JSON.stringify(typed));
    // The page is gone; its context may already be going with it.
    await page.context().close().catch(() => {});
  }
});
