'use strict';

// Builds the add-on for one platform into prebuilds/<platform>-<arch>/ with plain CMake and the
// Node-API headers (no cmake-js), stripped, with the C++ runtime linked in, then checks that the
// binary needs nothing at run time but the C library and Node-API.
//   node scripts/prebuild.js [--out <folder>] [--toolchain <file> --arch <arch>] [--portable-listing]
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { prebuildFolder, prebuildName } = require('./load.js');

const ROOT = path.join(__dirname, '..');

/** The shared libraries a prebuilt binary may need, by platform. */
const ALLOWED_NEEDS = {
  linux: [/^libc\.so\.\d+$/, /^libm\.so\.\d+$/, /^ld-linux[\w.-]*\.so\.\d+$/],
  android: [/^libc\.so$/, /^libm\.so$/, /^libdl\.so$/, /^libnode\.so$/],
};

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 << 20, ...options });
  if (result.error) throw result.error;
  return { ok: result.status === 0, output: `${result.stdout ?? ''}${result.stderr ?? ''}` };
}

/** What is wrong with the prebuilt ELF binary `file` for `platform`: a list of sentences. */
function problems(file, platform = process.platform) {
  const dynamic = run('readelf', ['--wide', '--dynamic', file]);
  if (!dynamic.ok) return [`readelf cannot read ${file}: ${dynamic.output.trim()}`];
  const allowed = ALLOWED_NEEDS[platform] ?? [];
  const needed = [...dynamic.output.matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)].map((m) => m[1]);
  const found = [];
  for (const library of needed) {
    if (!allowed.some((pattern) => pattern.test(library))) found.push(`needs ${library} at run time`);
  }
  const symbols = run('readelf', ['--wide', '--dyn-syms', file]).output.split('\n');
  const exported = symbols
    .map((line) => line.trim().split(/\s+/))
    .filter((f) => f.length >= 8 && /^\d+:$/.test(f[0]) && f[6] !== 'UND' && f[4] === 'GLOBAL')
    .map((f) => f[7]);
  for (const name of exported) {
    if (name !== 'napi_register_module_v1') found.push(`exports ${name}`);
  }
  if (!exported.includes('napi_register_module_v1')) found.push('does not export napi_register_module_v1');
  const sections = run('readelf', ['--wide', '--sections', file]).output;
  if (/\s\.symtab\s/.test(sections)) found.push('is not stripped (has .symtab)');
  return found;
}

function parseArguments(argv) {
  const options = { out: ROOT, toolchain: null, platform: process.platform, arch: process.arch, portable: false };
  for (let i = 0; i < argv.length; ++i) {
    const argument = argv[i];
    if (argument === '--out') options.out = path.resolve(argv[++i]);
    else if (argument === '--toolchain') options.toolchain = path.resolve(argv[++i]);
    else if (argument === '--arch') options.arch = argv[++i];
    else if (argument === '--platform') options.platform = argv[++i];
    else if (argument === '--portable-listing') options.portable = true;
    else throw new Error(`unknown argument ${argument}`);
  }
  if (options.toolchain && options.arch === process.arch) {
    throw new Error('--toolchain needs --arch (the architecture it builds for)');
  }
  return options;
}

/** Builds the prebuilt binary; returns its path. */
function prebuild(options) {
  const target = `${options.platform}-${options.arch}`;
  const buildDir = path.join(ROOT, 'build-prebuild', target);
  const headers = path.join(path.dirname(require.resolve('node-api-headers/package.json')), 'include');
  const configure = [
    '-S', ROOT, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release', `-DZPD_NODE_API_HEADERS=${headers}`,
    '-DZPD_STRIP=ON', '-DZPD_TESTS=OFF', '-DZPD_SANITIZE=OFF', `-DZPD_PORTABLE_LISTING=${options.portable ? 'ON' : 'OFF'}`,
  ];
  if (options.toolchain) configure.push(`-DCMAKE_TOOLCHAIN_FILE=${options.toolchain}`);
  const steps = [
    configure,
    ['--build', buildDir, '--target', 'zelvo_project_detector', '-j', String(Math.min(8, os.availableParallelism()))],
  ];
  for (const args of steps) {
    const step = run('cmake', args);
    if (!step.ok) throw new Error(`cmake ${args.join(' ')} failed:\n${step.output}`);
  }
  const built = path.join(buildDir, 'zelvo_project_detector.node');
  const libc = options.platform === 'linux' ? 'glibc' : null;
  const destination = path.join(options.out, prebuildFolder(options.platform, options.arch), prebuildName(libc));
  fs.mkdirSync(path.dirname(destination), { recursive: true });
  fs.copyFileSync(built, destination);
  if (options.platform === 'linux' || options.platform === 'android') {
    const found = problems(destination, options.platform);
    if (found.length > 0) throw new Error(`${destination}:\n  ${found.join('\n  ')}`);
  }
  return destination;
}

if (require.main === module) {
  try {
    const destination = prebuild(parseArguments(process.argv.slice(2)));
    process.stdout.write(`${path.relative(process.cwd(), destination)}\n`);
  } catch (error) {
    process.stderr.write(`prebuild: ${error.message}\n`);
    process.exitCode = 1;
  }
}

module.exports = { prebuild, problems };
