// Shared test helpers: the add-on, temporary workspaces, garbage collection.
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import v8 from 'node:v8';
import vm from 'node:vm';
import { toolEnv } from './toolchain.mjs';

const require = createRequire(import.meta.url);
export const addon = require('../../index.js');

v8.setFlagsFromString('--expose-gc');
/** Collects garbage, letting finalizers run in between. */
export const gc = vm.runInNewContext('gc');
export async function collect(rounds = 4) {
  for (let i = 0; i < rounds; i++) {
    gc();
    await new Promise((resolve) => setImmediate(resolve));
  }
}

// The temporary folders of this process, removed by one exit listener for all of them.
const temporaryFolders = new Set();

/** A fresh temporary folder, removed when the process exits. */
export function tempDir(prefix = 'zpd-') {
  const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), prefix)));
  if (temporaryFolders.size === 0) {
    process.once('exit', () => {
      for (const folder of temporaryFolders) fs.rmSync(folder, { recursive: true, force: true });
    });
  }
  temporaryFolders.add(dir);
  return dir;
}

/** Writes a tree of files: { 'a/b.json': 'text', 'c/': null (a folder) }. */
export function writeTree(root, tree) {
  for (const [relative, content] of Object.entries(tree)) {
    const target = path.join(root, relative);
    if (relative.endsWith('/')) {
      fs.mkdirSync(target, { recursive: true });
    } else {
      fs.mkdirSync(path.dirname(target), { recursive: true });
      fs.writeFileSync(target, content);
    }
  }
  return root;
}

export const fileUri = (p) => addon.Uri.file(p).toString();

/** A detector for a folder given as a path. */
export const detectorFor = (dir) => addon.ProjectDetector.create(fileUri(dir));

/** Asserts that `fn` throws an Error with exactly this message (and code, when given). */
export function throwsWith(assert, fn, message, code) {
  assert.throws(fn, (error) => {
    assert.ok(error instanceof Error, 'an Error');
    assert.equal(error.message, message);
    if (code !== undefined) assert.equal(error.code, code);
    return true;
  });
}

/** The names in a folder in the order the OS lists them (readdirSync sorts them). */
export function listingOrder(dir) {
  const handle = fs.opendirSync(dir);
  const names = [];
  for (let entry = handle.readSync(); entry !== null; entry = handle.readSync()) names.push(entry.name);
  handle.closeSync();
  return names;
}

/**
 * Runs npm (`tool` 'npm') or npx with the Node.js that runs the tests when it ships them, else
 * the ones on PATH (a Node.js binary installed on its own has neither).
 */
export function npmRun(tool, args, options = {}) {
  const cli = path.join(path.dirname(process.execPath), `../lib/node_modules/npm/bin/${tool}-cli.js`);
  const [command, prefix] = fs.existsSync(cli) ? [process.execPath, [cli]] : [tool, []];
  return spawnSync(command, [...prefix, ...args], { encoding: 'utf8', maxBuffer: 64 << 20, ...options, env: toolEnv(options.env) });
}
