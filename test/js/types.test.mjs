// The TypeScript declarations compile against a typed walk of the whole road.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tsc = path.join(root, 'node_modules/typescript/bin/tsc');

test('index.d.ts type-checks a typed example', { skip: fs.existsSync(tsc) ? false : 'typescript is not installed' }, () => {
  const result = spawnSync(process.execPath, [tsc, '-p', path.join(root, 'test/types')], { encoding: 'utf8' });
  assert.equal(result.status, 0, `${result.stdout}${result.stderr}`);
});
