'use strict';
// How the cost of two calls grows with their input, measured against the same call on a quarter
// of the input and against a JavaScript peer doing the same work, in the same run:
//  - Resource.findAll for every product of a module with many targets (should grow linearly);
//  - Module.findAll over a project whose "modules" names one folder with a large profile many
//    times (one read should serve every entry: time and memory against a single entry).
// Figures are medians of alternating rounds; the ratios are what matter.
//
//   node --expose-gc bench/scaling.js [--rounds N]

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const JSON5 = require('json5');
const { ProjectDetector, Project, Module, Product, Resource, Uri } = require('..');

const args = process.argv.slice(2);
const at = args.indexOf('--rounds');
const ROUNDS = at >= 0 ? Number(args[at + 1]) : 5;
const gc = global.gc || (() => {});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
function time(fn) {
  const start = process.hrtime.bigint();
  const result = fn();
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, result };
}

function workspace(profiles) {
  const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'zpd-scaling-')));
  for (const [relative, text] of Object.entries(profiles)) {
    fs.mkdirSync(path.join(dir, path.dirname(relative)), { recursive: true });
    fs.writeFileSync(path.join(dir, relative), text);
  }
  return dir;
}
const projectOf = (dir) => Project.findAll(ProjectDetector.create(Uri.file(dir).toString()))[0];

// --- products ------------------------------------------------------------------------------------

function productsWorkspace(targets) {
  const list = [];
  for (let i = 0; i < targets; i++) list.push({ name: `t${i}`, resource: { directories: [`./res${i}`] } });
  return workspace({
    'build-profile.json5': '{ app: {}, modules: [{ srcPath: "./m" }] }',
    'm/build-profile.json5': JSON.stringify({ name: 'm', targets: list }),
  });
}

function everyProductsResources(dir) {
  const [module] = Module.findAll(projectOf(dir));
  let count = 0;
  for (const product of Product.findAll(module)) count += Resource.findAll(product).length;
  return count;
}

function everyProductsResourcesInJs(dir) {
  const profile = JSON5.parse(fs.readFileSync(path.join(dir, 'm/build-profile.json5'), 'utf8'));
  const first = new Map();
  for (const target of profile.targets) if (!first.has(target.name)) first.set(target.name, target);
  let count = 0;
  for (const target of profile.targets) {
    count += first.get(target.name).resource.directories.map((d) => path.resolve(dir, 'm', d)).length;
  }
  return count;
}

// --- repeated module entries ---------------------------------------------------------------------

const PROFILE_BYTES = 1024 * 1024;

function modulesWorkspace(entries) {
  const pad = 'x'.repeat(PROFILE_BYTES);
  return workspace({
    'build-profile.json5': `{ app: {}, modules: [${'{ srcPath: "./m" }, '.repeat(entries - 1)}{ srcPath: "./m" }] }`,
    'm/build-profile.json5': `{ name: "m", targets: [{ name: "default" }], pad: "${pad}" }`,
  });
}

function modulesMemory(dir) {
  const project = projectOf(dir);
  gc();
  const before = process.memoryUsage().rss;
  const modules = Module.findAll(project);
  const grown = process.memoryUsage().rss - before;
  return { grown, count: modules.length };
}

function main() {
  const small = productsWorkspace(10000);
  const large = productsWorkspace(40000);
  const rows = { small: [], large: [], js: [] };
  for (let round = 0; round < ROUNDS; round++) {
    rows.small.push(time(() => everyProductsResources(small)).ms);
    rows.large.push(time(() => everyProductsResources(large)).ms);
    rows.js.push(time(() => everyProductsResourcesInJs(large)).ms);
  }
  const [s, l, j] = [median(rows.small), median(rows.large), median(rows.js)];
  console.log('Resource.findAll for every product (medians)');
  console.log(`  10,000 targets ${s.toFixed(1)} ms, 40,000 targets ${l.toFixed(1)} ms: 4x the targets cost ${(l / s).toFixed(2)}x (linear: ~4, quadratic: ~16)`);
  console.log(`  JSON5 + Map in JavaScript on 40,000 targets ${j.toFixed(1)} ms: add-on/peer ${(l / j).toFixed(2)}`);

  const one = modulesWorkspace(1);
  const many = modulesWorkspace(1000);
  const times = { one: [], many: [] };
  const memory = { one: [], many: [] };
  for (let round = 0; round < ROUNDS; round++) {
    times.one.push(time(() => Module.findAll(projectOf(one)).length).ms);
    times.many.push(time(() => Module.findAll(projectOf(many)).length).ms);
    gc();
    memory.one.push(modulesMemory(one).grown);
    gc();
    memory.many.push(modulesMemory(many).grown);
    gc();
  }
  const [t1, t1000] = [median(times.one), median(times.many)];
  const [m1, m1000] = [median(memory.one), median(memory.many)];
  console.log('Module.findAll, one folder with a 1 MB profile (medians)');
  console.log(`  1 entry ${t1.toFixed(1)} ms, 1,000 entries ${t1000.toFixed(1)} ms: ratio ${(t1000 / t1).toFixed(2)} (one read each: ~1000)`);
  console.log(`  memory grown: 1 entry ${(m1 / 2 ** 20).toFixed(1)} MiB, 1,000 entries ${(m1000 / 2 ** 20).toFixed(1)} MiB: ${(m1000 / PROFILE_BYTES).toFixed(2)} times the profile's size (a copy each: ~2000)`);
  for (const dir of [small, large, one, many]) fs.rmSync(dir, { recursive: true, force: true });
}

main();
