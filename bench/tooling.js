'use strict';
// The tooling entry point against the model it is built on, in the same run:
//   - building the ResourceIndex of the large workspace of bench/workspace.js against the bare
//     road over the same tree (goal: at most 1.3 times);
//   - definitions(key) on that index against the same lookups on the small example workspace
//     (constant time: the ratio stays near 1 although the index is far larger);
//   - refresh(file) of a 100 KB element file against a bare reload and reference extraction of
//     that file (goal: at most 2 ms);
//   - the --check work (index, checks, compiler lines) against the bare road (goal: at most 1.5 times).
// Rounds alternate between the contenders on a warm cache; each figure is a median.
//
//   node --expose-gc bench/tooling.js [--rounds N] [--projects N]

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const model = require('..');

const { ElementJsonFile, ElementJsonFileReference } = model;
const { ResourceIndex, checkCommand } = require('../tooling');
const { generate } = require('./workspace');
const { roadWithAddon } = require('./road');
const { option, median, onePass } = require('./lib/timing');

const ROUNDS = option('--rounds', 7);

const now = () => process.hrtime.bigint();
const msSince = (start) => Number(process.hrtime.bigint() - start) / 1e6;

async function settle() {
  if (global.gc) global.gc();
  await new Promise((resolve) => setImmediate(resolve));  // let finalizers of the last round run
}

/** Median milliseconds of each contender, measured in alternating rounds. */
async function race(contenders, rounds) {
  const times = Object.fromEntries(Object.keys(contenders).map((name) => [name, []]));
  for (let round = 0; round < rounds; round++) {
    for (const [name, fn] of Object.entries(contenders)) {
      await settle();
      const start = now();
      fn();
      times[name].push(msSince(start));
    }
  }
  return Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
}

/**
 * Median milliseconds per call of each contender, called back to back in passes of `calls`, the
 * passes alternating between contenders: as an editor's saves come, without a collection forced
 * before each.
 */
async function backToBack(contenders, passes, calls = 20) {
  const inputs = Array.from({ length: calls }, () => []);
  const times = Object.fromEntries(Object.keys(contenders).map((name) => [name, []]));
  for (let pass = 0; pass < passes; pass++) {
    for (const [name, fn] of Object.entries(contenders)) {
      await new Promise((resolve) => setImmediate(resolve));
      times[name].push(onePass(inputs, () => (fn(), [])) / 1e6);
    }
  }
  return Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
}

/** Nanoseconds per call of `fn(key)` over `keys`, median of several passes. */
const perCall = (fn, keys, passes = 9) => median(Array.from({ length: passes }, () => onePass(keys, fn)));

/** A workspace with one element file of about `bytes` bytes; returns its index and file objects. */
function bigFileWorkspace(bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zpd-tooling-bench-'));
  const element = path.join(dir, 'm/src/main/resources/base/element');
  fs.mkdirSync(element, { recursive: true });
  fs.writeFileSync(path.join(dir, 'build-profile.json5'), '{ app: {}, modules: [{ srcPath: "./m" }] }');
  fs.writeFileSync(path.join(dir, 'm/build-profile.json5'), '{ targets: [{ name: "default" }] }');
  const rows = [];
  let size = 20;
  for (let i = 0; size < bytes; i++) {
    const row = `    { "name": "label_${i}", "value": "Label ${i} · ünïcödé 🚀 text" }`;
    rows.push(row);
    size += Buffer.byteLength(row) + 2;
  }
  const file = path.join(element, 'string.json');
  fs.writeFileSync(file, `{\n  "string": [\n${rows.join(',\n')}\n  ]\n}\n`);
  return { dir, file, size: fs.statSync(file).size };
}

/** Every entry through the model's own getters, per element file path, roots taken once. */
function entriesByGetters(dir) {
  const byPath = new Map();
  const roots = new Set();
  const detector = model.ProjectDetector.create(model.Uri.file(dir).toString());
  for (const project of model.Project.findAll(detector)) {
    for (const module of model.Module.findAll(project)) {
      for (const product of model.Product.findAll(module)) {
        for (const resource of model.Resource.findAll(product)) {
          const rootPath = resource.getUri().fsPath();
          if (roots.has(rootPath)) continue;
          roots.add(rootPath);
          for (const directory of model.ResourceDirectory.findAll(resource)) {
            const elements = model.ElementDirectory.from(directory);
            if (elements === null) continue;
            for (const file of model.ElementJsonFile.findAll(elements)) {
              byPath.set(file.getUri().fsPath(), ElementJsonFileReference.findAll(file).map((r) => [r.getElementType(), r.getNameText(),
                r.getValueText(), r.getNameStart(), r.getNameEnd(), r.getValueStart(), r.getValueEnd()]));
            }
          }
        }
      }
    }
  }
  return byPath;
}

/** The index must hold what the model's getters give, entry for entry. */
function checkAgreement(index, dir) {
  const expected = entriesByGetters(dir);
  const files = index.toJSON().files;
  if (files.length !== expected.size) throw new Error(`${files.length} element files indexed, the model lists ${expected.size}`);
  for (const file of files) {
    const got = file.records.map((r) => [r.type, r.name, r.value, r.nameStart, r.nameEnd, r.valueStart, r.valueEnd]);
    if (JSON.stringify(got) !== JSON.stringify(expected.get(file.path))) throw new Error(`the index differs from the model in ${file.path}`);
  }
}

async function main() {
  const projects = option('--projects', undefined);
  const ws = generate(undefined, projects ? { projects } : {});
  const index = ResourceIndex.build(ws.dir);
  const definitionCount = index.keys().reduce((n, key) => n + index.definitions(key).length, 0);
  checkAgreement(index, ws.dir);
  console.log(`workspace ${ws.dir}: ${ws.counts.entries} entries, ${index.files().length} element files, ${definitionCount} definitions (all agree with the model's getters)`);

  // Build and check against the bare road.
  const medians = await race({
    road: () => roadWithAddon(ws.dir),
    index: () => ResourceIndex.build(ws.dir),
    check: () => checkCommand(ws.dir, { cwd: ws.dir }),
  }, ROUNDS);
  console.log(`  bare road ${medians.road.toFixed(1)} ms, index build ${medians.index.toFixed(1)} ms, --check ${medians.check.toFixed(1)} ms`);
  console.log(`  index build / road: ${(medians.index / medians.road).toFixed(2)} (goal <= 1.3)`);
  console.log(`  --check / road:     ${(medians.check / medians.road).toFixed(2)} (goal <= 1.5)`);

  // A build in a worker: how long this thread stops at most meanwhile, against a build on it.
  const pauses = [];
  for (let round = 0; round < 5; round++) {
    await settle();
    let last = now();
    let longest = 0;
    const ticker = setInterval(() => {
      const at = now();
      longest = Math.max(longest, Number(at - last) / 1e6);
      last = at;
    }, 1);
    await ResourceIndex.buildInWorker(ws.dir);
    await new Promise((resolve) => setTimeout(resolve, 20));  // a stop just before the answer shows here
    clearInterval(ticker);
    pauses.push(longest);
  }
  const pause = median(pauses);
  console.log(`  buildInWorker: this thread stops at most ${pause.toFixed(1)} ms; that is ${(pause / medians.index).toFixed(2)} of a build on this thread`);

  // The command as a user runs it, against a process that walks the bare road.
  const run = (argv) => () => {
    const result = spawnSync(process.execPath, argv, { encoding: 'utf8', maxBuffer: 1 << 28 });
    if (result.error) throw result.error;
  };
  const processes = await race({
    road: run(['-e', `require(${JSON.stringify(path.join(__dirname, 'road.js'))}).roadWithAddon(${JSON.stringify(ws.dir)})`]),
    check: run([path.join(__dirname, '..', 'bin', 'zelvo-scan.js'), ws.dir, '--check']),
  }, Math.max(3, Math.ceil(ROUNDS / 2)));
  console.log(`  zelvo-scan --check ${processes.check.toFixed(0)} ms, a process walking the bare road ${processes.road.toFixed(0)} ms; `
    + `ratio ${(processes.check / processes.road).toFixed(2)} (goal <= 1.5)`);

  // definitions: the lookup alone (keys nothing defines) and the cost per definition returned,
  // on the large index against the small one.
  const small = ResourceIndex.build(path.join(__dirname, '..', 'examples', 'workspace'));
  const sampleKeys = (ix) => {
    const keys = ix.keys();
    return Array.from({ length: 2000 }, (_, i) => keys[(i * 7919) % keys.length].replace(/^app\.([^.]*)\./, '$$$1:'));
  };
  const absent = Array.from({ length: 2000 }, (_, i) => `app.string.absent_${i}`);
  const lookup = (ix) => perCall((key) => ix.definitions(key), absent);
  const perDefinition = (ix) => {
    const keys = sampleKeys(ix);
    const returned = keys.reduce((n, key) => n + ix.definitions(key).length, 0);  // also warms the line tables
    return (perCall((key) => ix.definitions(key), keys, 5) * keys.length) / returned;
  };
  lookup(index);
  lookup(small);
  const [bigLookup, smallLookup] = [lookup(index), lookup(small)];
  const [bigEach, smallEach] = [perDefinition(index), perDefinition(small)];
  console.log(`  definitions, lookup of an undefined key: ${bigLookup.toFixed(0)} ns on ${index.keys().length} keys / ${definitionCount} definitions, ${smallLookup.toFixed(0)} ns on ${small.keys().length} keys; large / small ${(bigLookup / smallLookup).toFixed(2)}`);
  console.log(`  definitions, per definition returned: ${bigEach.toFixed(0)} ns large, ${smallEach.toFixed(0)} ns small; large / small ${(bigEach / smallEach).toFixed(2)} (constant time: both near 1)`);

  // refresh of an ordinary element file of the large index, whose keys have many definitions.
  const ordinary = index.files().find((uri) => uri.endsWith('/base/element/string.json'));
  const ordinaryTimes = await backToBack({ refresh: () => index.refresh(ordinary) }, 11);
  const ordinaryEntries = index.toJSON().files.find((file) => file.uri === ordinary).records.length;
  console.log(`  refresh of an ordinary element file (${ordinaryEntries} entries) of the large index: ${ordinaryTimes.refresh.toFixed(2)} ms`);

  // refresh of a 100 KB element file against a bare reload and extraction of it.
  const fixture = bigFileWorkspace(100 * 1024);
  const bigIndex = ResourceIndex.build(fixture.dir);
  const [project] = model.Project.findAll(model.ProjectDetector.create(model.Uri.file(fixture.dir).toString()));
  const [resource] = model.Resource.findAll(model.Product.findAll(model.Module.findAll(project)[0])[0]);
  const [file] = ElementJsonFile.findAll(model.ElementDirectory.from(model.ResourceDirectory.findAll(resource)[0]));
  const refreshTimes = await backToBack({
    bare: () => {
      ElementJsonFile.reload(file);
      ElementJsonFileReference.findAll(file);
    },
    refresh: () => bigIndex.refresh(fixture.file),
  }, Math.max(ROUNDS, 21));
  const entries = bigIndex.definitions('app.string.label_0').length;
  console.log(`  refresh of a ${(fixture.size / 1024).toFixed(0)} KB file (${bigIndex.keys().length} entries, ${entries} per key): ${refreshTimes.refresh.toFixed(2)} ms (goal <= 2 ms); bare reload + findAll ${refreshTimes.bare.toFixed(2)} ms; refresh / bare ${(refreshTimes.refresh / refreshTimes.bare).toFixed(2)}`);
  fs.rmSync(fixture.dir, { recursive: true, force: true });
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
