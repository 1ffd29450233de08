'use strict';
// The workspace walk: Project.findAll (and the walk down to modules and products) against the
// floor, a bare getdents64 walk in C, and against GNU find and plain JavaScript walkers doing
// the same work, on the synthetic workspace of bench/workspace.js (about 300,000 entries).
//
//   node bench/walk.js [--rounds N] [--dir DIR] [--projects N]
//
// Every peer skips "node_modules", "vq_modules" and names beginning with ".", follows no
// links, and finds the regular files named "build-profile.json5"; those that read them parse
// them and test them the way the add-on does. Rounds are interleaved, after a warm-up round, on
// a warm cache; each figure is a median. Ratios to the floor are what matters: absolute times
// on a shared machine are noise. The C++ walker alone (bench/walk_native.cpp, the same sources
// as the add-on's walk) is measured too, to separate the walk from what the add-on adds.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');
const { spawnSync, execFileSync } = require('node:child_process');

const { generate } = require('./workspace');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const ROUNDS = Number(option('--rounds', 9));
const TARGET = 1.15;
const BUILD_PROFILE = 'build-profile.json5';
const SOURCE_DIR = path.resolve(__dirname, '..');

// --- the workspace and the native peers --------------------------------------------------

const workspaceOptions = option('--projects') ? { projects: Number(option('--projects')) } : {};
const workspace = generate(option('--dir'), workspaceOptions);
const W = workspace.dir;

/// Compiles the C floor and the C++ walker driver into a temp folder named after their sources,
/// so that an unchanged source is not compiled again.
function buildNative() {
  const fsSources = fs.readdirSync(path.join(SOURCE_DIR, 'src/utils/fs'))
    .filter((f) => f.endsWith('.cpp') || f.endsWith('.h'))
    .map((f) => path.join(SOURCE_DIR, 'src/utils/fs', f));
  // The folder listing's back end, as CMake picks it on Linux, and the UTF-8 check the reader uses.
  fsSources.push(path.join(SOURCE_DIR, 'src/utils/fs/backend/getdents64.cpp'),
    path.join(SOURCE_DIR, 'src/utils/unicode/utf8.cpp'));
  const sources = [path.join(__dirname, 'walk_floor.c'), path.join(__dirname, 'walk_native.cpp'), ...fsSources];
  const hash = crypto.createHash('sha256');
  for (const s of sources) hash.update(s).update(fs.readFileSync(s));
  const dir = path.join(os.tmpdir(), 'zpd-bench', `walk-bin-${hash.digest('hex').slice(0, 12)}`);
  const floor = path.join(dir, 'walk_floor');
  const native = path.join(dir, 'walk_native');
  if (!fs.existsSync(native)) {
    fs.mkdirSync(dir, { recursive: true });
    execFileSync('cc', ['-O2', '-o', floor, path.join(__dirname, 'walk_floor.c')], { stdio: 'inherit' });
    execFileSync('c++', ['-O2', '-std=c++20', '-fno-exceptions', '-fno-rtti', '-I', path.join(SOURCE_DIR, 'src'),
      '-o', native, path.join(__dirname, 'walk_native.cpp'),
      ...fsSources.filter((f) => f.endsWith('.cpp'))], { stdio: 'inherit' });
  }
  return { floor, native };
}

const binaries = buildNative();

function runNative(binary) {
  const out = execFileSync(binary, [W], { encoding: 'utf8' });
  const result = JSON.parse(out);
  return { ms: result.ms, counts: { candidates: result.candidates, visited: result.visited } };
}

// --- GNU find --------------------------------------------------------------------------

const FIND_ARGS = ['(', '-name', 'node_modules', '-o', '-name', 'vq_modules', '-o', '-name', '.*', ')',
  '-prune', '-o', '-name', BUILD_PROFILE, '-type', 'f', '-print'];
const emptyDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zpd-walk-empty-'));

function spawnMs(dir) {
  const started = process.hrtime.bigint();
  const result = spawnSync('find', [dir, ...FIND_ARGS], { encoding: 'utf8', maxBuffer: 1 << 26 });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  if (result.status !== 0) throw new Error(`find failed: ${result.stderr}`);
  return { ms, lines: result.stdout.split('\n').filter(Boolean).length };
}

// find cannot time itself: its figure is the wall time of the process minus the median wall
// time of the same command on an empty folder (process start-up and spawn overhead).
let findStartUp = null;
function runFind() {
  if (findStartUp === null) {
    const samples = Array.from({ length: 15 }, () => spawnMs(emptyDir).ms);
    findStartUp = median(samples);
  }
  const { ms, lines } = spawnMs(W);
  return { ms: Math.max(0, ms - findStartUp), counts: { candidates: lines } };
}

// --- JavaScript peers --------------------------------------------------------------------

const JSON5 = require('json5');
const { fdir } = require('fdir');

const isIgnored = (name) => name === 'node_modules' || name === 'vq_modules' || name.startsWith('.');
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/// Candidate paths with fs.readdirSync(withFileTypes), depth first, pre-order.
function candidatesByReaddir(root) {
  const found = [];
  const stack = [root];
  while (stack.length > 0) {
    const dir = stack.pop();
    let entries;
    try {
      entries = fs.readdirSync(dir, { withFileTypes: true });
    } catch {
      continue;
    }
    const subdirs = [];
    for (const entry of entries) {
      if (isIgnored(entry.name)) continue;
      if (entry.isDirectory()) subdirs.push(path.join(dir, entry.name));
      else if (entry.isFile() && entry.name === BUILD_PROFILE) found.push(path.join(dir, entry.name));
    }
    for (let i = subdirs.length - 1; i >= 0; i--) stack.push(subdirs[i]);
  }
  return found;
}

/// Candidate paths with fdir (it reports no directories and follows no links by default).
function candidatesByFdir(root) {
  return new fdir()
    .withFullPaths()
    .exclude((name) => isIgnored(name))
    .filter((file) => path.basename(file) === BUILD_PROFILE)
    .crawl(root)
    .sync();
}

function readProfile(file) {
  try {
    return JSON5.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return undefined;
  }
}

/// The JavaScript equivalent of Project.findAll, optionally walking down to products.
function javascriptPeer(findCandidates, deep) {
  return () => {
    const started = process.hrtime.bigint();
    const candidates = findCandidates(W);
    const projects = [];
    for (const file of candidates) {
      const profile = readProfile(file);
      if (isObject(profile) && isObject(profile.app) && Array.isArray(profile.modules)) {
        projects.push({ dir: path.dirname(file), profile });
      }
    }
    let modules = 0;
    let products = 0;
    if (deep) {
      for (const project of projects) {
        for (const entry of project.profile.modules) {
          const src = isObject(entry) && typeof entry.srcPath === 'string' ? entry.srcPath : '';
          const profile = readProfile(path.join(path.resolve(project.dir, src), BUILD_PROFILE));
          if (!isObject(profile) || !Array.isArray(profile.targets)) continue;
          modules++;
          products += profile.targets.length;
        }
      }
    }
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    const counts = { candidates: candidates.length, projects: projects.length };
    if (deep) Object.assign(counts, { modules, products });
    return { ms, counts };
  };
}

// --- the add-on ------------------------------------------------------------------------

let addon = null;
let addonProblem = null;
try {
  addon = require('..');
  for (const name of ['ProjectDetector', 'Project', 'Module', 'Product', 'Uri']) {
    if (typeof addon[name] !== 'function') throw new Error(`the add-on has no ${name} yet`);
  }
} catch (error) {
  addonProblem = error.message.split('\n')[0];
  addon = null;
}

function addonPeer(deep) {
  return () => {
    const { ProjectDetector, Project, Module, Product, Uri } = addon;
    const started = process.hrtime.bigint();
    const projects = Project.findAll(ProjectDetector.create(Uri.file(W).toString()));
    let modules = 0;
    let products = 0;
    if (deep) {
      for (const project of projects) {
        for (const module of Module.findAll(project)) {
          modules++;
          products += Product.findAll(module).length;
        }
      }
    }
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    const counts = { projects: projects.length };
    if (deep) Object.assign(counts, { modules, products });
    return { ms, counts };
  };
}

// --- running ---------------------------------------------------------------------------

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const peers = [
  { name: 'floor (C, getdents64)', run: () => runNative(binaries.floor), floor: true },
  { name: 'C++ walker (walk_native)', run: () => runNative(binaries.native) },
];
if (addon) {
  peers.push({ name: 'Project.findAll', run: addonPeer(false), target: true });
  peers.push({ name: 'Project+Module+Product.findAll', run: addonPeer(true) });
}
peers.push(
  { name: 'GNU find -prune', run: runFind },
  { name: 'JS readdirSync + json5', run: javascriptPeer(candidatesByReaddir, false) },
  { name: 'JS readdirSync + json5, deep', run: javascriptPeer(candidatesByReaddir, true) },
  { name: 'JS fdir + json5', run: javascriptPeer(candidatesByFdir, false) },
  { name: 'JS fdir + json5, deep', run: javascriptPeer(candidatesByFdir, true) },
);

const c = workspace.counts;
console.log(`workspace ${W}${workspace.reused ? ' (reused)' : ''}`);
console.log(`  ${c.entries} entries, ${c.visited} outside skipped folders, ${c.candidates} candidates, ` +
  `${c.projects} projects, ${c.modules} modules, ${c.products} products`);
if (!addon) console.log(`  add-on not measured: ${addonProblem}`);

async function measure() {
  for (const peer of peers) peer.results = [];
  for (const peer of peers) peer.run(); // warm-up: caches, JIT, lazily built tables
  for (let round = 0; round < ROUNDS; round++) {
    for (const peer of peers) {
      peer.results.push(peer.run());
      // Let the finalizers of the objects just made run, so that rounds do not pile up garbage.
      await new Promise(setImmediate);
    }
  }
}

function report() {

  // Each round's time is divided by the floor's time of the same round, and the ratio is the
  // median of those: the machine's pace drifts between rounds, and pairing cancels the drift.
  const floor = peers.find((p) => p.floor);
  console.log(`\n${ROUNDS} rounds; ms = median time, ratio = median over rounds of time / floor's time`);
  console.log(`${'peer'.padEnd(34)}${'ms'.padStart(9)}${'ratio'.padStart(8)}   counts`);
  for (const peer of peers) {
    peer.ms = median(peer.results.map((r) => r.ms));
    peer.ratio = median(peer.results.map((r, i) => r.ms / floor.results[i].ms));
    const counts = peer.results[peer.results.length - 1].counts;
    const shown = Object.entries(counts).map(([k, v]) => `${k} ${v}`).join(', ');
    console.log(`${peer.name.padEnd(34)}${peer.ms.toFixed(1).padStart(9)}${peer.ratio.toFixed(2).padStart(8)}   ${shown}`);
  }

  // Every peer must have found the same things, in every round.
  const expected = { candidates: c.candidates, projects: c.projects, modules: c.modules, products: c.products, visited: c.visited };
  const mismatches = [];
  for (const peer of peers) {
    for (const result of peer.results) {
      for (const [key, value] of Object.entries(result.counts)) {
        if (value !== expected[key]) mismatches.push(`${peer.name}: ${key} ${value}, expected ${expected[key]}`);
      }
    }
  }
  console.log(mismatches.length === 0
    ? '\nall peers agree on the counts'
    : `\nCOUNT MISMATCH:\n  ${[...new Set(mismatches)].join('\n  ')}`);

  const target = peers.find((p) => p.target);
  if (target) {
    const ratio = target.ratio;
    console.log(`target: Project.findAll at most ${TARGET}x the floor: ${ratio.toFixed(2)}x, ${ratio <= TARGET ? 'met' : 'NOT met'}`);
  }
  const native = peers.find((p) => p.name.startsWith('C++ walker'));
  console.log(`C++ walker alone: ${native.ratio.toFixed(2)}x the floor`);

  fs.rmSync(emptyDir, { recursive: true, force: true });
  process.exitCode = mismatches.length === 0 ? 0 : 1;
}

measure().then(report);
