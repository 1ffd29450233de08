'use strict';

// Finds the add-on: the prebuilt binary that fits this platform, else the local build, else an
// error that says what to do. Prebuilt binaries sit in prebuilds/<platform>-<arch>/ as
// node.napi[.<libc>].node (the layout prebuildify writes and node-gyp-build reads).
const fs = require('node:fs');
const path = require('node:path');

const PACKAGE_ROOT = path.join(__dirname, '..');
const LOCAL_BUILD = path.join('build', 'Release', 'zelvo_project_detector.node');
/** What a build from source needs besides Node and npm. */
const BUILD_NEEDS = {
  compiler: 'a C++20 compiler (g++ 10+ or clang 14+)',
  cmake: 'CMake 3.18+',
};

/** The folder of this platform's prebuilt binaries, relative to the package root. */
function prebuildFolder(platform = process.platform, arch = process.arch) {
  return path.join('prebuilds', `${platform}-${arch}`);
}

/** The file name of a prebuilt binary for `libc` ('glibc', 'musl', or null for none). */
function prebuildName(libc) {
  return libc ? `node.napi.${libc}.node` : 'node.napi.node';
}

/** The C library Node runs on as far as a stat can tell: musl keeps its loader in /lib. */
function likelyLibc() {
  if (process.platform !== 'linux') return null;
  const machine = { x64: 'x86_64', arm64: 'aarch64', arm: 'arm', ia32: 'i386' }[process.arch];
  return machine && fs.existsSync(`/lib/ld-musl-${machine}.so.1`) ? 'musl' : 'glibc';
}

/** The files worth trying, in order: the prebuilt binaries that fit, then the local build. */
function candidates(root = PACKAGE_ROOT) {
  const preferred = likelyLibc();
  const libcs = preferred ? [preferred, preferred === 'musl' ? 'glibc' : 'musl', null] : [null];
  const prebuilds = libcs.map((libc) => path.join(prebuildFolder(), prebuildName(libc)));
  return [...prebuilds, LOCAL_BUILD]
    .map((file) => path.join(root, file))
    .filter((file) => fs.existsSync(file));
}

/** How to get a working add-on when none loads; `failures` lists the files that would not load. */
function missingMessage(failures) {
  const platform = `${process.platform}-${process.arch}`;
  const lines = [
    `zelvo-project-detector: no add-on loads on ${platform} (Node ${process.version}).`,
    failures.length === 0
      ? `There is no prebuilt binary for ${platform} in this package and no local build.`
      : 'These files were found but did not load:',
    ...failures.map(({ file, error }) => `  ${file}: ${error.message.split('\n')[0]}`),
    `Build it from source: install ${Object.values(BUILD_NEEDS).join(', ')}, then run`,
    '`npm rebuild zelvo-project-detector` (it fetches the build tools from the npm registry).',
    'See "Building from source" in the README.',
  ];
  return lines.join('\n');
}

/** The add-on's exports; throws with missingMessage when nothing loads. `options.prebuiltOnly`
 *  leaves the local build out (the install step asks whether a prebuilt binary loads). */
function load(options = {}) {
  const failures = [];
  for (const file of candidates(options.root)) {
    if (options.prebuiltOnly && file.endsWith(LOCAL_BUILD)) continue;
    try {
      return require(file);
    } catch (error) {
      // A binary that the system loaded but whose registration failed is not a missing binary:
      // its own error is the answer, unchanged. Only a file that cannot be loaded at all (another
      // platform's, a broken one) lets the next candidate try.
      if (error?.code !== 'ERR_DLOPEN_FAILED') throw error;
      failures.push({ file, error });
    }
  }
  const error = new Error(missingMessage(failures));
  error.code = 'ZPD_NO_ADDON';
  throw error;
}

module.exports = { load, candidates, prebuildFolder, prebuildName, LOCAL_BUILD, BUILD_NEEDS };
