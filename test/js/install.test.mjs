// The package as a user gets it: packed with a prebuilt binary, installed into a fresh folder where
// no compiler, CMake or pkg-config is on PATH; and the loader's choice between the binaries it finds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir } from './helpers.mjs';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { load, prebuildFolder, prebuildName, LOCAL_BUILD } = require('../../scripts/load.js');
const { problems } = require('../../scripts/prebuild.js');
const hasCmake = spawnSync('cmake', ['--version']).status === 0;
const npmCli = process.env.npm_execpath?.endsWith('.js')
  ? process.env.npm_execpath
  : fs.realpathSync(spawnSync('sh', ['-c', 'command -v npm'], { encoding: 'utf8' }).stdout.trim());
const PACKAGE = 'zelvo-project-detector';

/** This process's environment without a preloaded sanitizer runtime: the packing and building
 *  tools started here are not what is under test. */
const { LD_PRELOAD, ...hostEnv } = process.env;

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 << 20, env: hostEnv, ...options });
  return { ok: result.status === 0, stdout: result.stdout ?? '', output: `${result.stdout ?? ''}${result.stderr ?? ''}` };
}

/** An environment whose PATH holds node and sh alone (npm runs scripts through sh): no compiler,
 *  cmake, pkg-config or npm. */
function bareEnvironment(scratch) {
  const bin = path.join(scratch, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  fs.symlinkSync('/bin/sh', path.join(bin, 'sh'));
  const env = { PATH: bin, HOME: scratch, npm_config_cache: path.join(scratch, 'npm-cache') };
  for (const tool of ['c++', 'g++', 'cc', 'cmake', 'pkg-config']) {
    assert.notEqual(spawnSync(tool, ['--version'], { env }).status, 0, `${tool} is still reachable`);
  }
  return env;
}

/** npm run with `env`, in `cwd`. */
function npm(args, cwd, env) {
  return run(process.execPath, [npmCli, ...args, '--no-audit', '--no-fund'], { cwd, env });
}

/** Packs the package into `scratch`; with `prebuilt`, a freshly built binary for this machine
 *  is added to the packed files first. Returns the tarball's path. */
function pack(scratch, prebuilt) {
  const first = npm(['pack', '--ignore-scripts', '--json', '--pack-destination', scratch], root, hostEnv);
  assert.ok(first.ok, first.output);
  const tarball = path.join(scratch, JSON.parse(first.stdout)[0].filename);
  const staging = path.join(scratch, prebuilt ? 'pack-with-prebuilt' : 'pack-source-only');
  fs.mkdirSync(staging);
  const unpacked = run('tar', ['-xzf', tarball, '-C', staging]);
  assert.ok(unpacked.ok, unpacked.output);
  const packageDir = path.join(staging, 'package');
  // Whatever prebuilt binaries the checkout holds are not what is under test.
  fs.rmSync(path.join(packageDir, 'prebuilds'), { recursive: true, force: true });
  if (prebuilt) {
    const built = run(process.execPath, [path.join(root, 'scripts/prebuild.js'), '--out', packageDir]);
    assert.ok(built.ok, built.output);
  }
  // Packed again from the staged folder: only what "files" names survives.
  const second = npm(['pack', '--ignore-scripts', '--json', '--pack-destination', staging], packageDir, hostEnv);
  assert.ok(second.ok, second.output);
  return path.join(staging, JSON.parse(second.stdout)[0].filename);
}

/** A fresh consumer folder with `tarball` installed by npm under `env`. */
function install(scratch, name, tarball, env, extra = []) {
  const consumer = path.join(scratch, name);
  fs.mkdirSync(consumer);
  fs.writeFileSync(path.join(consumer, 'package.json'), JSON.stringify({ name, version: '1.0.0', private: true }));
  const mode = extra.includes('--prefer-offline') ? [] : ['--offline'];
  return { consumer, result: npm(['install', ...mode, ...extra, tarball], consumer, env) };
}

/** The model zelvo-scan prints for `workspace`, every level down to the references. */
function scan(scanner, workspace, env) {
  const result = run(process.execPath, [scanner, workspace, '--json', '--references'], { env });
  assert.ok(result.ok, result.output);
  return JSON.parse(result.stdout);
}

test('a packed prebuilt binary installs and runs without a compiler', { skip: hasCmake ? false : 'cmake is not installed' }, async (t) => {
  const scratch = tempDir('zpd-install-');
  const tarball = pack(scratch, true);
  const env = bareEnvironment(scratch);
  const workspace = path.join(scratch, 'workspace');
  fs.cpSync(path.join(root, 'examples/workspace'), workspace, { recursive: true });
  // The checkout's own build, in this process's environment (under the sanitizer run it needs the
  // preloaded runtime); the installed copies below run with nothing but node and sh.
  const expected = scan(path.join(root, 'bin/zelvo-scan.js'), workspace, process.env);
  const references = expected.projects.flatMap((p) => p.modules).flatMap((m) => m.products).flatMap((p) => p.resources)
    .flatMap((r) => r.directories).flatMap((d) => d.elementFiles).flatMap((f) => f.references);
  assert.ok(references.length > 0, 'the example workspace reaches no reference');

  for (const [name, flags] of [['with-scripts', []], ['ignore-scripts', ['--ignore-scripts']]]) {
    await t.test(name, () => {
      const { consumer, result } = install(scratch, name, tarball, env, flags);
      assert.ok(result.ok, result.output);
      const installed = fs.readdirSync(path.join(consumer, 'node_modules')).filter((entry) => !entry.startsWith('.'));
      assert.deepEqual(installed, [PACKAGE]);
      const packageDir = path.join(consumer, 'node_modules', PACKAGE);
      assert.equal(fs.existsSync(path.join(packageDir, 'build')), false, 'the install step compiled');
      const binary = path.join(packageDir, prebuildFolder(), prebuildName(process.platform === 'linux' ? 'glibc' : null));
      if (process.platform === 'linux') assert.deepEqual(problems(binary), []);
      assert.deepEqual(scan(path.join(packageDir, 'bin/zelvo-scan.js'), workspace, env), expected);
    });
  }

  await t.test('--build-from-source fetches the build tools, builds, and the local build loads', () => {
    // The ordinary PATH, with the compiler; the build tools come from the npm registry.
    const { consumer, result } = install(scratch, 'from-source', tarball, hostEnv, ['--build-from-source', '--prefer-offline']);
    assert.ok(result.ok, result.output);
    const installed = fs.readdirSync(path.join(consumer, 'node_modules')).filter((entry) => !entry.startsWith('.'));
    assert.deepEqual(installed, [PACKAGE]);
    const packageDir = path.join(consumer, 'node_modules', PACKAGE);
    assert.ok(fs.existsSync(path.join(packageDir, LOCAL_BUILD)), 'nothing was built');
    assert.equal(fs.existsSync(path.join(packageDir, prebuildFolder())), false, 'the prebuilt binary would still load first');
    assert.equal(fs.existsSync(path.join(packageDir, 'build-tools')), false, 'the build tools were left behind');
    assert.deepEqual(scan(path.join(packageDir, 'bin/zelvo-scan.js'), workspace, env), expected);
  });

  await t.test('without a prebuilt binary the install says what to do', () => {
    const sourceOnly = pack(scratch, false);
    const { result } = install(scratch, 'source-only', sourceOnly, env);
    assert.equal(result.ok, false, 'installed although nothing could be built');
    assert.match(result.output, /C\+\+20 compiler/);
    assert.match(result.output, /CMake/);
    assert.match(result.output, /npm rebuild zelvo-project-detector/);
    // Without the install step the package installs, and loading it explains instead.
    const skipped = install(scratch, 'source-only-ignored', sourceOnly, env, ['--ignore-scripts']);
    assert.ok(skipped.result.ok, skipped.result.output);
    const loaded = run(process.execPath, ['-e', `require(${JSON.stringify(PACKAGE)})`], { cwd: skipped.consumer, env });
    assert.equal(loaded.ok, false);
    assert.match(loaded.output, /no prebuilt binary for .* and no local build/);
    assert.match(loaded.output, /Building from source/);
  });
});

test('the loader takes the prebuilt binary that loads, else the local build, else explains', async (t) => {
  const built = path.join(root, LOCAL_BUILD);
  const prebuilt = path.join(prebuildFolder(), prebuildName(process.platform === 'linux' ? 'glibc' : null));
  const cases = [
    { name: 'a prebuilt binary wins', files: { [prebuilt]: 'addon', [LOCAL_BUILD]: 'garbage' }, loads: prebuilt },
    { name: 'a prebuilt binary that does not load gives way', files: { [prebuilt]: 'garbage', [LOCAL_BUILD]: 'addon' }, loads: LOCAL_BUILD },
    { name: 'the local build alone', files: { [LOCAL_BUILD]: 'addon' }, loads: LOCAL_BUILD },
    { name: "another platform's binary is not taken", files: { [path.join(prebuildFolder('sunos', 'mips'), prebuildName(null))]: 'addon' }, error: /no prebuilt binary for .* and no local build/ },
    { name: 'nothing loads', files: { [prebuilt]: 'garbage', [LOCAL_BUILD]: 'garbage' }, error: /did not load:\n.*node\.napi.*\n.*zelvo_project_detector\.node/ },
    { name: 'prebuilt only leaves the local build out', files: { [LOCAL_BUILD]: 'addon' }, prebuiltOnly: true, error: /no add-on loads/ },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const folder = tempDir('zpd-load-');
      for (const [file, kind] of Object.entries(c.files)) {
        fs.mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
        if (kind === 'addon') fs.copyFileSync(built, path.join(folder, file));
        else fs.writeFileSync(path.join(folder, file), 'not a shared library');
      }
      if (c.error) {
        assert.throws(() => load({ root: folder, prebuiltOnly: c.prebuiltOnly }), (error) => error.code === 'ZPD_NO_ADDON' && c.error.test(error.message));
      } else {
        assert.equal(load({ root: folder }), require(path.join(folder, c.loads)));
      }
    });
  }
});

test('the prebuilt check refuses what a prebuilt binary must not be', { skip: process.platform === 'linux' && spawnSync('readelf', ['--version']).status === 0 ? false : 'needs Linux and readelf' }, async (t) => {
  const libstdcxx = spawnSync('g++', ['-print-file-name=libstdc++.so.6'], { encoding: 'utf8' }).stdout?.trim();
  const cases = [
    { name: 'an unstripped build', file: path.join(root, LOCAL_BUILD), expected: [/^is not stripped/], only: true },
    { name: 'a shared C++ library', file: libstdcxx, expected: [/^needs libgcc_s/, /^exports _Z/, /^does not export napi_register_module_v1/] },
  ];
  for (const c of cases) {
    await t.test(c.name, { skip: c.file && fs.existsSync(c.file) ? false : 'no such file here' }, (st) => {
      const found = problems(c.file);
      // The sanitizer run's local build needs the sanitizer runtimes: it is no release binary.
      if (c.only && found.some((line) => /^needs libasan/.test(line))) return st.skip('the local build is the sanitizer build');
      for (const pattern of c.expected) assert.ok(found.some((line) => pattern.test(line)), `${pattern} not in ${found.slice(0, 5)}`);
      if (c.only) assert.equal(found.length, c.expected.length, found.join('\n'));
    });
  }
});
