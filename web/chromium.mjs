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
export async function openPage(browser, url = pathToFileURL(join(pageDir, 'index.html')).href) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 760 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  // Nothing but the page's own folder is ever asked for (data: and blob:
  // are the page's own bytes).
  const folder = new URL('.', url).href;
  page.on('request', (r) => {
    if (!r.url().startsWith(folder) && !/^(data|blob):/.test(r.url())) problems.push(`request for ${r.url()}`);
  });
  await page.goto(url);
  await page.waitForFunction(() => globalThis.gaussPage !== undefined);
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
