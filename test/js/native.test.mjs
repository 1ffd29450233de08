// Builds the C++ unit tests of the napi-free core and reports each GoogleTest case here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir, writeTree } from './helpers.mjs';
import { cppTestsBlocked, hasCmake } from './toolchain.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const buildDir = path.join(root, 'build-tests');
const blocked = cppTestsBlocked();
const skip = blocked !== null && !process.env.CI ? `C++ tests skipped: ${blocked}` : false;

function run(command, args) {
  const result = spawnSync(command, args, { cwd: root, encoding: 'utf8', maxBuffer: 64 << 20 });
  return { ok: result.status === 0, output: `${result.stdout ?? ''}${result.stderr ?? ''}` };
}

test('C++ unit tests', { skip }, async (t) => {
  if (blocked !== null) assert.fail(`CI must run the C++ tests, but ${blocked}`);
  const jobs = String(Math.max(1, Math.min(4, os.availableParallelism?.() ?? 2)));
  const configure = run('cmake', ['-S', root, '-B', buildDir, '-DZPD_TESTS=ON', '-DCMAKE_BUILD_TYPE=Release']);
  assert.ok(configure.ok, configure.output);
  const build = run('cmake', ['--build', buildDir, '-j', jobs]);
  assert.ok(build.ok, build.output);

  const binaries = fs.readdirSync(buildDir).filter((name) => name.endsWith('_test')).sort();
  assert.ok(binaries.length > 0, 'no C++ test was built');
  for (const binary of binaries) {
    await t.test(binary, async (suite) => {
      const report = path.join(buildDir, `${binary}.json`);
      fs.rmSync(report, { force: true });
      const result = run(path.join(buildDir, binary), [`--gtest_output=json:${report}`]);
      if (!fs.existsSync(report)) assert.fail(`${binary} wrote no report:\n${result.output}`);
      const { testsuites } = JSON.parse(fs.readFileSync(report, 'utf8'));
      for (const testsuite of testsuites) {
        for (const testcase of testsuite.testsuite) {
          const name = `${testsuite.name}.${testcase.name}`;
          const skipped = testcase.result === 'SKIPPED' || testcase.status === 'NOTRUN';
          await suite.test(name, { skip: skipped ? 'skipped by the C++ test' : false }, () => {
            const failures = (testcase.failures ?? []).map((f) => f.failure).join('\n');
            if (failures !== '') assert.fail(failures);
          });
        }
      }
      if (!result.ok) assert.fail(`${binary} failed:\n${result.output.slice(-2000)}`);
    });
  }
});

// bench/walk.js builds its native peers this way; they must build and link from the core targets.
test('the native benchmark peers build from the core targets and find the same files', { skip: hasCmake() ? false : 'cmake is not installed' }, () => {
  const benchDir = path.join(root, 'build-bench');
  const configure = run('cmake', ['-S', root, '-B', benchDir, '-DZPD_BENCH=ON', '-DCMAKE_BUILD_TYPE=Release']);
  assert.ok(configure.ok, configure.output);
  const build = run('cmake', ['--build', benchDir, '--target', 'walk_floor', 'walk_native', '-j', '4']);
  assert.ok(build.ok, build.output);
  const ws = writeTree(tempDir(), {
    'a/build-profile.json5': '{}',
    'a/b/build-profile.json5': '{ app: {} }',
    'c/build-profile.json5/': null,
    'node_modules/x/build-profile.json5': '{}',
    '.hidden/build-profile.json5': '{}',
  });
  for (const peer of ['walk_floor', 'walk_native']) {
    const result = run(path.join(benchDir, peer), [ws, '1']);
    assert.ok(result.ok, result.output);
    assert.equal(JSON.parse(result.output).candidates, 2, `${peer}: ${result.output}`);
  }
});
