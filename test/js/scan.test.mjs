// The zelvo-scan command over the example workspace.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { addon } from './helpers.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const example = path.join(root, 'examples/workspace');
const scan = (...args) => spawnSync(process.execPath, [path.join(root, 'bin/zelvo-scan.js'), ...args], { encoding: 'utf8' });

test('--json --references gives the whole model of the example workspace', () => {
  const result = scan(example, '--json', '--references');
  assert.equal(result.status, 0, result.stderr);
  const model = JSON.parse(result.stdout);
  assert.equal(model.workspace, addon.Uri.file(example).toString());
  const [project] = model.projects;
  assert.deepEqual(project.modules.map((m) => m.name), ['entry', 'widgets']);
  const [entry] = project.modules;
  assert.deepEqual(entry.products.map((p) => p.name), ['default', 'tablet']);
  const base = entry.products[0].resources[0].directories.find((d) => d.name === 'zh_CN');
  assert.deepEqual(base.qualifiers, [
    { qualifier_type: 'LanguageCode', qualifier_value: 'zh' },
    { qualifier_type: 'RegionCode', qualifier_value: 'CN' },
  ]);
  const strings = base.elementFiles.find((f) => f.name === 'string.json');
  assert.equal(strings.entries, 2);
  assert.deepEqual(strings.references.map((r) => r.reference), ['app.string.app_name', 'app.string.greeting']);
});

test('a file URI works like its path, and the tree form lists the same entries', () => {
  const byUri = scan(addon.Uri.file(example).toString());
  const byPath = scan(example);
  assert.equal(byUri.status, 0, byUri.stderr);
  assert.equal(byUri.stdout, byPath.stdout);
  assert.match(byPath.stdout, /module widgets/);
  assert.match(byPath.stdout, /string\.json: 3 entries/);
});

test('a missing folder or a file is one line on standard error and a failing exit', () => {
  for (const target of [path.join(example, 'missing'), path.join(root, 'package.json')]) {
    const result = scan(target);
    assert.notEqual(result.status, 0);
    assert.equal(result.stdout, '');
    assert.equal(result.stderr.trim().split('\n').length, 1, result.stderr);
  }
  assert.notEqual(scan().status, 0);
  assert.notEqual(scan(example, '--bogus').status, 0);
});
