// Builds the C++ unit tests of the napi-free core and reports each GoogleTest case here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const buildDir = path.join(root, 'build-tests');
const hasCmake = spawnSync('cmake', ['--version']).status === 0;

function run(command, args) {
  const result = spawnSync(command, args, { cwd: root, encoding: 'utf8', maxBuffer: 64 << 20 });
  return { ok: result.status === 0, output: `${result.stdout ?? ''}${result.stderr ?? ''}` };
}

test('C++ unit tests', { skip: hasCmake ? false : 'cmake is not installed' }, async (t) => {
  const jobs = String(Math.max(1, Math.min(8, os.availableParallelism?.() ?? 2)));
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
