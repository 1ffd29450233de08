// The package as a user installs it: the packed tarball, installed into a fresh folder (which
// builds the add-on there), is required, imported by name and by default, type-checked, and its
// command runs on the example workspace.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { npmRun, tempDir } from './helpers.mjs';
import { hasCmake } from './toolchain.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
const tsc = path.join(root, 'node_modules/typescript/bin/tsc');
const blocked = !hasCmake() ? 'cmake is not installed' : !fs.existsSync(tsc) ? 'typescript is not installed' : null;
const skip = blocked !== null && !process.env.CI ? `the install builds from source: ${blocked}` : false;

test('the packed package installs into a fresh folder and works there', { skip }, async (t) => {
  assert.equal(blocked, null, `CI must run the consumer test, but ${blocked}`);
  const work = tempDir('zpd-consumer-');
  const ok = (result, what) => assert.equal(result.status, 0, `${what}:\n${result.stdout}${result.stderr}`);

  const packed = npmRun('npm', ['pack', '--json', '--pack-destination', work], { cwd: root });
  ok(packed, 'npm pack');
  const [{ filename, files }] = JSON.parse(packed.stdout);
  const inTarball = new Set(files.map((file) => file.path));

  await t.test('the tarball holds every entry point, the licences and the changelog', () => {
    const targets = Object.entries(manifest.exports)
      .filter(([key]) => key !== './tooling' || fs.existsSync(path.join(root, 'tooling/index.js')))
      .flatMap(([, target]) => (typeof target === 'string' ? [target] : Object.values(target)));
    const wanted = [...targets.map((target) => path.posix.normalize(target)), manifest.bin['zelvo-scan'],
      'LICENSE', 'THIRD_PARTY_NOTICES.md', 'CHANGELOG.md', 'CMakeLists.txt'];
    for (const file of wanted) assert.ok(inTarball.has(file), `${file} is not in the tarball`);
    assert.equal([...inTarball].some((file) => file.startsWith('test/') || file.startsWith('build/')), false);
  });

  const app = path.join(work, 'app');
  fs.mkdirSync(app);
  fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'consumer', private: true }));
  // Dependencies come from npm's cache when it has them; the build uses a few cores only.
  const installed = npmRun('npm', ['install', '--prefer-offline', '--no-audit', '--no-fund', path.join(work, filename)],
    { cwd: app, env: { CMAKE_BUILD_PARALLEL_LEVEL: '4' } });
  ok(installed, 'npm install of the tarball');

  const node = (args) => spawnSync(process.execPath, args, { cwd: app, encoding: 'utf8' });
  const example = path.join(root, 'examples/workspace');
  const cases = [
    { name: 'require', args: ['-e', "const { Uri } = require('zelvo-project-detector'); process.stdout.write(Uri.file('/a b').toString())"], out: 'file:///a%20b' },
    { name: 'named import', args: ['--input-type=module', '-e', "import { Uri, QualifierType } from 'zelvo-project-detector'; process.stdout.write(Uri.file('/x').toString() + QualifierType.MCC)"], out: 'file:///xMCC' },
    { name: 'default import', args: ['--input-type=module', '-e', "import z from 'zelvo-project-detector'; import { createRequire } from 'node:module'; process.stdout.write(String(z === createRequire(import.meta.url)('zelvo-project-detector')))"], out: 'true' },
  ];
  for (const { name, args, out } of cases) {
    await t.test(name, () => {
      const result = node(args);
      ok(result, name);
      assert.equal(result.stdout, out);
    });
  }

  await t.test('type check of an ES module consumer', () => {
    fs.copyFileSync(path.join(root, 'test/types/consumer.mts'), path.join(app, 'consumer.mts'));
    fs.copyFileSync(path.join(root, 'test/types/tsconfig.esm.json'), path.join(app, 'tsconfig.json'));
    const result = spawnSync(process.execPath, [tsc, '-p', app], { cwd: app, encoding: 'utf8' });
    ok(result, 'tsc');
  });

  await t.test('npx zelvo-scan on the example workspace', () => {
    const result = npmRun('npx', ['--no', 'zelvo-scan', '--', example], { cwd: app });
    ok(result, 'npx zelvo-scan');
    assert.equal(result.stdout, spawnSync(process.execPath, [path.join(root, 'bin/zelvo-scan.js'), example], { encoding: 'utf8' }).stdout);
    assert.match(result.stdout, /^project travel\n {2}module entry entry\n/);
  });
});
