// The TypeScript declarations compile against typed consumers: a CommonJS walk of the whole road
// and an ES module that imports the package by name through its "exports" map.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tsc = path.join(root, 'node_modules/typescript/bin/tsc');
const skip = fs.existsSync(tsc) ? false : 'typescript is not installed';

for (const config of ['tsconfig.json', 'tsconfig.esm.json']) {
  test(`index.d.ts type-checks test/types/${config}`, { skip }, () => {
    const result = spawnSync(process.execPath, [tsc, '-p', path.join(root, 'test/types', config)], { encoding: 'utf8' });
    assert.equal(result.status, 0, `${result.stdout}${result.stderr}`);
  });
}
