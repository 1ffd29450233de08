'use strict';

// The package's install step: nothing to do when a prebuilt binary loads; otherwise the add-on
// is compiled here. A development checkout has the build tools as dev dependencies; an installed
// package fetches the same pinned versions into build-tools/ first (from the npm registry).
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { load, prebuildFolder, BUILD_NEEDS } = require('./load.js');

const ROOT = path.join(__dirname, '..');
/** What building needs from npm, at the versions package.json pins as dev dependencies. */
const BUILD_TOOLS = ['cmake-js', 'node-api-headers', 'tree-sitter', 'tree-sitter-json'];

function say(message) {
  process.stderr.write(`zelvo-project-detector: ${message}\n`);
}

function prebuiltLoads() {
  try {
    load({ prebuiltOnly: true });
    return true;
  } catch {
    return false;
  }
}

function onPath(command) {
  return spawnSync(command, ['--version'], { stdio: 'ignore' }).status === 0;
}

/** The programs the build needs and lacks, by name. */
function missingPrograms() {
  const compiler = ['c++', 'g++', 'clang++'].some(onPath) || (process.env.CXX && onPath(process.env.CXX));
  const missing = [];
  if (!compiler) missing.push(BUILD_NEEDS.compiler);
  if (!onPath('cmake')) missing.push(BUILD_NEEDS.cmake);
  return missing;
}

function resolvesFrom(folder, name) {
  try {
    require.resolve(`${name}/package.json`, { paths: [folder] });
    return true;
  } catch {
    return false;
  }
}

/** Runs npm with `args`: the npm that runs this script where there is one. */
function npm(args, options) {
  const npmCli = process.env.npm_execpath;
  return npmCli && npmCli.endsWith('.js')
    ? spawnSync(process.execPath, [npmCli, ...args], options)
    : spawnSync('npm', args, { ...options, shell: process.platform === 'win32' });
}

/** The node_modules folder the build tools come from, installing them when they are absent. */
function buildTools() {
  if (BUILD_TOOLS.every((name) => resolvesFrom(ROOT, name))) return path.join(ROOT, 'node_modules');
  const folder = path.join(ROOT, 'build-tools');
  const modules = path.join(folder, 'node_modules');
  if (BUILD_TOOLS.every((name) => resolvesFrom(folder, name))) return modules;
  const pins = require(path.join(ROOT, 'package.json')).devDependencies;
  const specs = BUILD_TOOLS.map((name) => `${name}@${pins[name]}`);
  say(`no prebuilt binary fits ${process.platform}-${process.arch}; fetching ${specs.join(' ')} to build from source`);
  fs.mkdirSync(folder, { recursive: true });
  // --ignore-scripts: only the tools' sources are wanted, not their own native bindings.
  const result = npm(['install', '--prefix', folder, '--no-save', '--no-package-lock', '--ignore-scripts',
    '--no-audit', '--no-fund', ...specs], { stdio: 'inherit' });
  if (result.status !== 0) throw new Error(`could not fetch the build tools (npm exit ${result.status})`);
  return modules;
}

function build(forced) {
  const missing = missingPrograms();
  if (missing.length > 0) {
    throw new Error(`no prebuilt binary fits ${process.platform}-${process.arch} and building from source needs ` +
      `${missing.join(', ')}. Install them, then run ` +
      '`npm rebuild zelvo-project-detector`; see "Building from source" in the README.');
  }
  const modules = buildTools();
  const cmakeJs = require.resolve('cmake-js/bin/cmake-js', { paths: [modules] });
  // NODE_PATH lets CMake find the tree-sitter sources where they were fetched.
  const env = { ...process.env, NODE_PATH: [modules, process.env.NODE_PATH].filter(Boolean).join(path.delimiter) };
  const result = spawnSync(process.execPath, [cmakeJs, 'compile', '--log-level', 'error'],
    { cwd: ROOT, stdio: 'inherit', env });
  if (result.status !== 0) {
    throw new Error('the build from source failed (see the output above and "Building from source" in the README)');
  }
  // The fetched tools are needed only for this build.
  fs.rmSync(path.join(ROOT, 'build-tools'), { recursive: true, force: true });
  // Asked for a build from source: the prebuilt binary would otherwise still load first.
  if (forced) fs.rmSync(path.join(ROOT, prebuildFolder()), { recursive: true, force: true });
  load();
}

function main() {
  const forced = process.env.npm_config_build_from_source === 'true';
  if (!forced && prebuiltLoads()) return;
  build(forced);
}

if (require.main === module) {
  try {
    main();
  } catch (error) {
    say(error.message);
    process.exitCode = 1;
  }
}

module.exports = { BUILD_TOOLS, missingPrograms };
