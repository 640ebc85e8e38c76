// What the browser tests and the speed script share: the system's Chromium
// under playwright-core (which downloads nothing), the built page opened
// from disk as a user would, and the native program for comparison.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '..');
export const pageDir = resolve(process.env.GAUSS_PAGE_DIR ?? join(root, 'build/web'));
export const nativeProgram = resolve(process.env.GAUSS_NATIVE_PROGRAM ?? join(root, 'build/release/gauss'));
export const outputDir = resolve(process.env.GAUSS_PAGE_TEST_OUTPUT ?? join(root, 'build/web-tests'));

// GAUSS_CHROMIUM, else chromium (or chromium-browser) on PATH.
function findChromium() {
  if (process.env.GAUSS_CHROMIUM) return process.env.GAUSS_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      if (dir && existsSync(join(dir, name))) return join(dir, name);
  throw new Error('no chromium on PATH: install Debian\'s chromium or set GAUSS_CHROMIUM');
}

export async function launch() {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic'];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// The page from disk, or from url when given.
// The page's own address on disk, with a fragment when given.
export const pageUrl = (fragment = '') => pathToFileURL(join(pageDir, 'index.html')).href + fragment;

// The page, from disk unless url says otherwise, in a desktop window unless
// viewport says otherwise. problems collects page errors, requests for
// anything outside the page's folder, and every console message: the page
// has nothing to say there.
export async function openPage(browser, url = pageUrl(), { viewport = { width: 1280, height: 800 }, ...more } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport, ...more });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => problems.push(`console ${m.type()}: ${m.text()}`));
  // Nothing but the page's own folder is ever asked for (data: and blob:
  // are the page's own bytes).
  const folder = new URL('.', url).href;
  page.on('request', (r) => {
    if (!r.url().startsWith(folder) && !/^(data|blob):/.test(r.url())) problems.push(`request for ${r.url()}`);
  });
  await page.goto(url);
  await page.waitForFunction(() => globalThis.gaussPage !== undefined);
  await page.evaluate(() => globalThis.gaussPage.idle());
  return { page, problems };
}

export function nativeRun(input) {
  const r = spawnSync(nativeProgram, [], { input });
  if (r.error) throw r.error;
  return { output: r.stdout, error: r.stderr, status: r.status };
}

// An order-n system of random tokens in a fixed sequence (integers,
// decimals and exponent forms), its lines ending in LF.
export function systemInput(n, seed) {
  let x = seed >>> 0;
  const next = () => {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    return x;
  };
  const token = () => {
    const k = next() % 3;
    const sign = next() % 2 ? '-' : '';
    if (k === 0) return sign + (next() % 1000);
    if (k === 1) return `${sign}${next() % 100}.${next() % 100000}`;
    return `${sign}${next() % 10}.${next() % 1000}e${(next() % 40) - 20}`;
  };
  const lines = [String(n)];
  for (let i = 0; i < n * n + n; ++i) lines.push(token());
  lines.push('0');
  return lines.join('\n') + '\n';
}

export const state = (page) => page.evaluate(() => globalThis.gaussPage.state());
export const finished = (page) =>
  page.waitForFunction(() => globalThis.gaussPage.state().status !== null || globalThis.gaussPage.state().failed,
    null, { timeout: 30000 });
export const idle = (page) => page.evaluate(() => globalThis.gaussPage.idle());

// The terminal's screen as text, one string per row (the cells written;
// a blank written stays), the empty rows at the end cut.
export async function screen(page) {
  return page.evaluate(async () => {
    await globalThis.gaussPage.settled();
    const b = globalThis.gaussPage.term.buffer.active;
    const rows = [];
    for (let y = 0; y < b.length; ++y) rows.push(b.getLine(y).translateToString(true));
    while (rows.length && rows[rows.length - 1] === '') rows.pop();
    return rows;
  });
}
export const columns = (page) => page.evaluate(() => globalThis.gaussPage.term.cols);

// The screen a terminal of cols columns shows for a run typed or pasted
// line by line: every line of the native output, and after each prompt
// (and after the last output, the closing pause) the input line the
// program reads there; each line wrapped at cols.
export function expectedScreen(output, input, cols) {
  const lines = input.replace(/\n$/, '').split('\n');
  let next = 0;
  const logical = [];
  for (const line of output.toString('latin1').split('\r\n').slice(0, -1)) {
    logical.push(line);
    if (line.startsWith('Entre com ')) logical.push(lines[next++]);
  }
  if (next < lines.length) logical.push(lines[next]);
  const rows = [];
  for (const line of logical)
    for (let at = 0; at === 0 || at < line.length; at += cols) rows.push(line.slice(at, at + cols));
  return rows;
}

// The report lines with the two places that differ by target made neutral.
export const neutralReport = (bytes) =>
  Buffer.from(bytes).toString('latin1').replace(/in module \S+ at [0-9A-F]{8}\./, 'in module * at *.');

// Collects the page's main-thread tasks over 50 ms from now on.
export const watchLongTasks = (page) => page.evaluate(() => {
  globalThis.longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) globalThis.longTasks.push(Math.round(e.duration));
  }).observe({ type: 'longtask' });
});
export const longTasks = (page) => page.evaluate(() => globalThis.longTasks);
