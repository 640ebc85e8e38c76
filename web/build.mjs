// Builds the page into one self-contained folder that works opened from disk
// (file://) or from any static host, with no network at run time:
//
//   node build.mjs [PROGRAM.wasm] [OUTPUT-FOLDER]
//
// (defaults: ../build/wasm/gauss.wasm and ../build/web). A page opened from
// disk may load neither ES modules nor files by fetch, so everything becomes
// a classic script: the terminal widget as it ships (a UMD build), the WASI
// shim's ES modules rewritten into one script (below), and the program as a
// base64 string.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, posix, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';

const here = dirname(fileURLToPath(import.meta.url));
const program = resolve(process.argv[2] ?? join(here, '../build/wasm/gauss.wasm'));
const out = resolve(process.argv[3] ?? join(here, '../build/web'));
const xtermDir = join(here, 'node_modules/@xterm/xterm');
const shimDir = join(here, 'node_modules/@bjorn3/browser_wasi_shim/dist');

// The shim's modules as one classic script that defines globalThis.WasiShim.
// Each module becomes a function run once, in dependency order, whose
// imports are the namespaces of the modules run before it and whose exports
// are read through getters, so that they stay live as in a module. Only the
// import and export forms below are rewritten; any other stops the build.
function bundleModules(entry) {
  const order = [];
  const sources = new Map();
  const visit = (file) => {
    if (sources.has(file)) return;
    const text = readFileSync(join(shimDir, file), 'utf8');
    const ast = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'module' });
    sources.set(file, { text, ast });
    for (const node of ast.body)
      if (node.source) visit(posix.normalize(posix.join(posix.dirname(file), node.source.value)));
    order.push(file);
  };
  visit(entry);

  const ref = (from, specifier) =>
    `modules[${JSON.stringify(posix.normalize(posix.join(posix.dirname(from), specifier)))}]`;
  const parts = [];
  for (const file of order) {
    const { text, ast } = sources.get(file);
    const edits = []; // [start, end, replacement]
    const exports = []; // [exported name, expression]
    for (const node of ast.body) {
      if (node.type === 'ImportDeclaration') {
        const lines = node.specifiers.map((s) => {
          if (s.type === 'ImportNamespaceSpecifier') return `const ${s.local.name} = ${ref(file, node.source.value)};`;
          const name = s.type === 'ImportDefaultSpecifier' ? 'default' : s.imported.name;
          return `const ${s.local.name} = ${ref(file, node.source.value)}.${name};`;
        });
        edits.push([node.start, node.end, lines.join('')]);
      } else if (node.type === 'ExportNamedDeclaration' && node.declaration) {
        const d = node.declaration;
        const names = d.type === 'VariableDeclaration' ? d.declarations.map((v) => v.id.name) : [d.id.name];
        for (const n of names) exports.push([n, n]);
        edits.push([node.start, d.start, '']);
      } else if (node.type === 'ExportNamedDeclaration') {
        for (const s of node.specifiers) {
          const value = node.source ? `${ref(file, node.source.value)}.${s.local.name}` : s.local.name;
          exports.push([s.exported.name, value]);
        }
        edits.push([node.start, node.end, '']);
      } else if (node.type === 'ExportAllDeclaration' && node.exported) {
        exports.push([node.exported.name, ref(file, node.source.value)]);
        edits.push([node.start, node.end, '']);
      } else if (node.type.startsWith('Export')) {
        throw new Error(`${file}: ${node.type} is not a form this build rewrites`);
      }
    }
    let body = text;
    for (const [start, end, replacement] of edits.sort((a, b) => b[0] - a[0]))
      body = body.slice(0, start) + replacement + body.slice(end);
    const getters = exports.map(([name, value]) => `get ${JSON.stringify(name)}() { return ${value}; }`);
    parts.push(`modules[${JSON.stringify(file)}] = (function () {\n"use strict";\n${body}\n` +
      `return Object.freeze({ ${getters.join(', ')} });\n})();\n`);
  }
  return `// The WASI shim, rewritten from its ES modules by build.mjs.\n(function () {\n` +
    `const modules = {};\n${parts.join('')}globalThis.WasiShim = modules[${JSON.stringify(entry)}];\n})();\n`;
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const wasm = readFileSync(program);
if (!WebAssembly.validate(wasm)) throw new Error(`${program} is not a WebAssembly module`);
writeFileSync(join(out, 'gauss-wasm.js'),
  `// The program, gauss.wasm (${wasm.length} bytes, SHA-256 ` +
  `${createHash('sha256').update(wasm).digest('hex')}).\n` +
  `globalThis.GAUSS_WASM_BASE64 = "${wasm.toString('base64')}";\n`);
writeFileSync(join(out, 'wasi-shim.js'), bundleModules('index.js'));
copyFileSync(join(xtermDir, 'lib/xterm.js'), join(out, 'xterm.js'));
copyFileSync(join(xtermDir, 'css/xterm.css'), join(out, 'xterm.css'));
for (const file of ['index.html', 'gauss.css', 'gauss-run.js', 'gauss-page.js'])
  copyFileSync(join(here, file), join(out, file));
console.log(`page written to ${out}`);
