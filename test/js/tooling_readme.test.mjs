// The README's Tooling section runs as written against the example workspace.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
const section = readme.slice(readme.indexOf('\n## Tooling\n'), readme.indexOf('\n## ', readme.indexOf('\n## Tooling\n') + 1));

test('the README tooling example runs', () => {
  const example = section.match(/```js\n([\s\S]*?)```/)[1]
    .replace("require('zelvo-project-detector/tooling')", `require(${JSON.stringify(path.join(root, 'tooling/index.js'))})`);
  const result = spawnSync(process.execPath, ['-e', example], { cwd: root, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
});

test('the README shows what --check prints on the example workspace', () => {
  const shown = section.match(/--check {5}# exit status 1: there are errors\n```\n\n```text\n([\s\S]*?)```/)[1];
  const result = spawnSync(process.execPath, [path.join(root, 'bin/zelvo-scan.js'), 'examples/workspace', '--check'], { cwd: root, encoding: 'utf8' });
  assert.equal(result.status, 1, result.stderr);
  assert.equal(result.stdout, shown);
});
