// The README's tour runs as written against the example workspace.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

test('the README tour runs', () => {
  const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const tour = readme.match(/```js\n([\s\S]*?)```/)[1]
    .replace("require('zelvo-project-detector')", `require(${JSON.stringify(path.join(root, 'index.js'))})`);
  const result = spawnSync(process.execPath, ['-e', tour], { cwd: root, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
});
