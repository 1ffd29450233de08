// The test helpers themselves: temporary folders and the search for the C++ test tools.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { findGoogleTest, hasCmake } from './toolchain.mjs';

test('many temporary folders share one exit listener, and all are gone after exit', () => {
  const source = `import { tempDir } from ${JSON.stringify(new URL('./helpers.mjs', import.meta.url).href)};
    const before = process.listenerCount('exit');
    const dirs = Array.from({ length: 25 }, () => tempDir());
    process.stdout.write(JSON.stringify({ dirs, listeners: process.listenerCount('exit') - before }));`;
  const result = spawnSync(process.execPath, ['--input-type=module', '-e', source], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  assert.doesNotMatch(result.stderr, /MaxListenersExceededWarning/);
  const { dirs, listeners } = JSON.parse(result.stdout);
  assert.equal(new Set(dirs).size, 25);
  assert.equal(listeners, 1);
  for (const dir of dirs) assert.equal(fs.existsSync(dir), false, dir);
});

test('GoogleTest counts as missing when CMake cannot find it', { skip: hasCmake() ? false : 'cmake is not installed' }, () => {
  const probe = findGoogleTest(['-DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE']);
  assert.equal(probe.found, false);
  assert.match(probe.output, /GoogleTest not found/);
});
