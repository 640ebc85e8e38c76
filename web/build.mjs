// Builds the page into one self-contained folder that works opened from disk
// (file://) or from any static host, with no network at run time:
//
//   node build.mjs [PROGRAM.wasm] [OUTPUT-FOLDER]
//
// (defaults: ../build/wasm/gauss.wasm and ../build/web). A page opened from
// disk may load neither ES modules nor files by fetch, so the page's modules
// and the packages they use are bundled into one classic script, and the
// worker's code, with the program in it as base64, into a string inside it
// that the page turns into a Blob for its worker.
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const program = resolve(process.argv[2] ?? join(here, '../build/wasm/gauss.wasm'));
const out = resolve(process.argv[3] ?? join(here, '../build/web'));
const xtermCss = join(here, 'node_modules/@xterm/xterm/css/xterm.css');

function fail(message) {
  console.error(`build.mjs: ${message}`);
  process.exit(1);
}

// Everything is checked before anything is deleted.
if (!existsSync(program))
  fail(`${program} is missing: build it first (cmake --preset wasm && cmake --build --preset wasm --target gauss)`);
const wasm = readFileSync(program);
if (!WebAssembly.validate(wasm)) fail(`${program} is not a WebAssembly module`);
let esbuild;
try {
  esbuild = await import('esbuild');
} catch {
  fail('the npm packages are missing: run npm ci in web/ first');
}
if (!existsSync(xtermCss)) fail('the npm packages are missing: run npm ci in web/ first');
// What the page relies on must be what the program's source says.
const { factProblems } = await import('./facts.mjs');
const differ = factProblems(join(here, '..'));
if (differ.length) fail(`the page's facts about the program differ from its source: ${differ.join('; ')}`);

const bundle = async (entry, define) => {
  const r = await esbuild.build({
    entryPoints: [join(here, 'src', entry)],
    bundle: true,
    format: 'iife',
    target: 'es2022',
    write: false,
    legalComments: 'inline',
    define,
    logLevel: 'silent',
  });
  return r.outputFiles[0].text;
};
let page;
try {
  const workerCode = await bundle('worker.js', { GAUSS_WASM_BASE64: JSON.stringify(wasm.toString('base64')) });
  page = await bundle('page.js', { GAUSS_WORKER_SOURCE: JSON.stringify(workerCode) });
} catch (e) {
  fail(`bundling failed: ${e.errors?.[0]?.text ?? e.message}`);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
writeFileSync(join(out, 'gauss-page.js'),
  `// The page, with its worker and the program gauss.wasm (${wasm.length} bytes, SHA-256 ` +
  `${createHash('sha256').update(wasm).digest('hex')}) in it.\n${page}`);
copyFileSync(xtermCss, join(out, 'xterm.css'));
for (const file of ['index.html', 'gauss.css']) copyFileSync(join(here, file), join(out, file));
console.log(`page written to ${out}`);
