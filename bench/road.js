'use strict';
// The whole road over the synthetic workspace of bench/workspace.js: every project, module,
// product, resource root, resource directory, element folder, element file and reference,
// through the add-on and through JavaScript peers doing the same work (fdir or readdirSync,
// json5 for the build profiles, jsonc-parser for the element entries with code point offsets).
// All counts must agree. Rounds alternate between the contenders on a warm cache; each figure
// is a median, and the ratio to the fastest peer is what matters.
//
//   node --expose-gc bench/road.js [--rounds N] [--projects N]

const fs = require('node:fs');
const path = require('node:path');
const JSON5 = require('json5');
const { fdir: Fdir } = require('fdir');

const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, Uri,
} = require('..');
const { generate } = require('./workspace');
const { recordsWithJsonc } = require('./lib/element_peers');
const { jsAnalyzeQualifier } = require('./lib/qualifier_js');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const ROUNDS = option('--rounds', 7);
const TARGET = 2.5;

const emptyCounts = () => ({
  projects: 0, modules: 0, products: 0, resources: 0, resourceDirectories: 0,
  elementDirectories: 0, elementFiles: 0, references: 0,
});

// --- the add-on --------------------------------------------------------------------------------

function roadWithAddon(dir) {
  const counts = emptyCounts();
  const detector = ProjectDetector.create(Uri.file(dir).toString());
  for (const project of Project.findAll(detector)) {
    counts.projects++;
    for (const module of Module.findAll(project)) {
      counts.modules++;
      for (const product of Product.findAll(module)) {
        counts.products++;
        for (const resource of Resource.findAll(product)) {
          counts.resources++;
          for (const directory of ResourceDirectory.findAll(resource)) {
            counts.resourceDirectories++;
            const element = ElementDirectory.from(directory);
            if (element === null) continue;
            counts.elementDirectories++;
            for (const file of ElementJsonFile.findAll(element)) {
              counts.elementFiles++;
              counts.references += ElementJsonFileReference.findAll(file).length;
            }
          }
        }
      }
    }
  }
  return counts;
}

// --- the JavaScript peers ----------------------------------------------------------------------

const isIgnored = (name) => name === 'node_modules' || name === 'vq_modules' || name.startsWith('.');
const PROFILE = 'build-profile.json5';

function readProfile(file) {
  try {
    return JSON5.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return undefined;
  }
}
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isDirectory = (p) => {
  try {
    return fs.statSync(p).isDirectory();
  } catch {
    return false;
  }
};
const targetName = (t) => (isObject(t) && typeof t.name === 'string' ? t.name : '');
const SPECIAL = new Set(['base', 'rawfile', 'resfile']);

// Everything below the project folders, shared by both peers.
function roadBelowProjects(projectFolders, counts) {
  for (const folder of projectFolders) {
    const profile = readProfile(path.join(folder, PROFILE));
    if (!isObject(profile) || !isObject(profile.app) || !Array.isArray(profile.modules)) continue;
    counts.projects++;
    for (const entry of profile.modules) {
      const src = isObject(entry) && typeof entry.srcPath === 'string' ? entry.srcPath : '';
      const moduleFolder = path.resolve(folder, src);
      const moduleProfile = readProfile(path.join(moduleFolder, PROFILE));
      if (!isObject(moduleProfile) || !Array.isArray(moduleProfile.targets)) continue;
      counts.modules++;
      for (const target of moduleProfile.targets) {
        counts.products++;
        const name = targetName(target);
        const config = moduleProfile.targets.find((t) => targetName(t) === name);
        const listed = isObject(config) && isObject(config.resource) && Array.isArray(config.resource.directories)
          && config.resource.directories.length > 0 ? config.resource.directories : null;
        const roots = listed
          ? listed.map((d) => path.resolve(moduleFolder, typeof d === 'string' ? d : '')).filter(isDirectory)
          : [path.join(moduleFolder, 'src', name === 'default' ? 'main' : name, 'resources')];
        for (const root of roots) {
          counts.resources++;
          let entries;
          try {
            entries = fs.readdirSync(root, { withFileTypes: true });
          } catch {
            continue;
          }
          for (const dirent of entries) {
            if (!dirent.isDirectory()) continue;
            if (!SPECIAL.has(dirent.name) && jsAnalyzeQualifier(dirent.name).length === 0) continue;
            counts.resourceDirectories++;
            const element = path.join(root, dirent.name, 'element');
            if (!isDirectory(element)) continue;
            counts.elementDirectories++;
            for (const file of fs.readdirSync(element, { withFileTypes: true })) {
              if (!file.isFile() || path.extname(file.name) !== '.json' || file.name === '.json') continue;
              counts.elementFiles++;
              counts.references += recordsWithJsonc(fs.readFileSync(path.join(element, file.name), 'utf8')).length;
            }
          }
        }
      }
    }
  }
  return counts;
}

function roadWithFdir(dir) {
  const files = new Fdir()
    .withFullPaths()
    .exclude((name) => isIgnored(name))
    .filter((file) => path.basename(file) === PROFILE)
    .crawl(dir)
    .sync();
  return roadBelowProjects(files.map((f) => path.dirname(f)), emptyCounts());
}

function roadWithReaddir(dir) {
  const folders = [];
  const stack = [dir];
  while (stack.length > 0) {
    const folder = stack.pop();
    let entries;
    try {
      entries = fs.readdirSync(folder, { withFileTypes: true });
    } catch {
      continue;
    }
    const below = [];
    for (const entry of entries) {
      if (isIgnored(entry.name)) continue;
      if (entry.isDirectory()) below.push(path.join(folder, entry.name));
      else if (entry.isFile() && entry.name === PROFILE) folders.push(folder);
    }
    for (let i = below.length - 1; i >= 0; i--) stack.push(below[i]);
  }
  return roadBelowProjects(folders, emptyCounts());
}

// --- timing ------------------------------------------------------------------------------------

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function timeOnce(fn, dir) {
  if (global.gc) global.gc();
  await new Promise((resolve) => setImmediate(resolve));  // let finalizers of the last round run
  const start = process.hrtime.bigint();
  fn(dir);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

async function main() {
  const projects = option('--projects', undefined);
  const ws = generate(undefined, projects ? { projects } : {});
  const contenders = { addon: roadWithAddon, fdir: roadWithFdir, readdir: roadWithReaddir };
  const expected = JSON.stringify(roadWithAddon(ws.dir));
  for (const [name, fn] of Object.entries(contenders)) {
    const got = JSON.stringify(fn(ws.dir));
    if (got !== expected) throw new Error(`${name} counts differ:\n  ${got}\n  add-on ${expected}`);
  }
  const times = Object.fromEntries(Object.keys(contenders).map((k) => [k, []]));
  for (let round = 0; round < ROUNDS; round++) {
    for (const [name, fn] of Object.entries(contenders)) times[name].push(await timeOnce(fn, ws.dir));
  }
  const medians = Object.fromEntries(Object.entries(times).map(([k, v]) => [k, median(v)]));
  console.log(`workspace ${ws.dir}: ${ws.counts.entries} entries`);
  console.log(`counts (all agree): ${expected}`);
  for (const [name, ms] of Object.entries(medians)) console.log(`  ${name.padEnd(8)} ${ms.toFixed(1)} ms`);
  const fastestPeer = Math.min(medians.fdir, medians.readdir);
  const ratio = fastestPeer / medians.addon;
  console.log(`fastest peer / add-on: ${ratio.toFixed(2)} (goal >= ${TARGET})`);
}

module.exports = { roadWithAddon };

if (require.main === module) {
  main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
