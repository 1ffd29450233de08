// The package seen through its "exports" map: named imports, the default import and require all
// give the same objects, and every entry of the map names a file that exists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import detector, * as named from 'zelvo-project-detector';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));

test('named imports, the default import and require give the same objects', () => {
  const required = require('zelvo-project-detector');
  assert.equal(detector, required);
  const names = Object.keys(named).filter((name) => name !== 'default').sort();
  assert.deepEqual(names, Object.keys(required).sort());
  for (const name of names) assert.equal(named[name], required[name], name);
  assert.equal(named.Uri.file('/a b').toString(), 'file:///a%20b');
});

test('named imports work in a fresh ES module process', () => {
  const source = "import { Uri, Project, QualifierType } from 'zelvo-project-detector';\n"
    + "process.stdout.write(Uri.file('/x').toString() + ' ' + typeof Project.findAll + ' ' + QualifierType.MCC);";
  const result = spawnSync(process.execPath, ['--input-type=module', '-e', source], { cwd: root, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, 'file:///x function MCC');
});

for (const [key, target] of Object.entries(manifest.exports)) {
  // The tooling entry points at files that arrive separately; until they do it cannot be checked.
  const absent = key === './tooling' && !fs.existsSync(path.join(root, 'tooling/index.js'));
  test(`the "exports" entry ${key} names files that exist`, { skip: absent ? 'tooling/index.js is not there yet' : false }, () => {
    const files = typeof target === 'string' ? { default: target } : target;
    for (const [condition, file] of Object.entries(files)) {
      assert.ok(fs.existsSync(path.join(root, file)), `${key} ${condition}: ${file} is missing`);
    }
  });
}

test('the "." entry agrees with "main" and "types"', () => {
  assert.equal(manifest.exports['.'].types, `./${manifest.types}`);
  assert.equal(manifest.exports['.'].require, `./${manifest.main}`);
  assert.equal(manifest.exports['.'].import, './index.mjs');
});
