'use strict';
// A deterministic synthetic workspace for benchmarks: many application projects with their
// build profiles, module folders with deep source trees and resource roots, and the bulky
// folders a real workspace carries that every walk must skip (node_modules, vq_modules, .git,
// .hvigor, .idea). Generated once per parameter set; later calls reuse the folder through a
// stamp file, so repeated benchmark runs cost nothing.
//
//   const { generate } = require('./workspace');
//   const ws = generate();            // or generate(dir, { projects: 10, seed: 7 })
//   ws.dir, ws.counts.projects, ws.counts.entries ...
//
// Run directly, `node bench/workspace.js [dir]` prints the folder and its counts.

const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');

const kGeneratorVersion = 4;
const kStampName = '.zpd-workspace.json';
const kDefaults = {
  seed: 20240611,
  projects: 66,
  // Per project, each drawn uniformly from [min, max].
  modules: [2, 5],
  sourceFiles: [110, 300],
  nodeModulesPackages: [80, 170],
  gitObjects: [250, 700],
};

/// A small seeded generator (mulberry32): the same seed gives the same workspace everywhere.
function makeRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (min, max) => min + Math.floor(next() * (max - min + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const kWords = [
  'home', 'cart', 'order', 'profile', 'search', 'detail', 'settings', 'message', 'payment',
  'login', 'feed', 'camera', 'player', 'map', 'weather', 'wallet', 'calendar', 'notes',
  'gallery', 'account', 'share', 'device', 'health', 'music', 'video', 'news', 'chat',
];
const kProjectNames = [
  'shopping', 'travel', 'fitness', 'reader', 'banking', 'recipes', 'tasks', 'photos',
  'podcast', 'school', 'transit', 'clinic', 'market', 'library', 'studio', 'garden',
];
const kPackages = [
  'lodash', 'axios', 'dayjs', 'protobufjs', 'long', 'tslib', 'eventemitter3', 'immer',
  'zod', 'uuid', 'semver', 'chalk', 'debug', 'ms', 'qs', 'yaml', 'json5', 'minimist',
  'picomatch', 'micromatch', 'braces', 'fill-range', 'to-regex-range', 'is-number',
  'fast-glob', 'glob-parent', 'merge2', 'reusify', 'run-parallel', 'queue-microtask',
];
const kStrings = [
  ['app_name', 'Shopping'],
  ['module_desc', 'module description'],
  ['entry_label', 'Welcome'],
  ['cart_title', '购物车'],
  ['size_label', 'Größe wählen'],
  ['greeting', 'こんにちは、世界'],
  ['rocket', 'Launch 🚀 now'],
  ['fancy', '𝔘𝔫𝔦𝔠𝔬𝔡𝔢 text'],
  ['price_format', '%1$s × %2$d'],
  ['empty_hint', 'Nothing here yet…'],
  ['quote', 'He said \\"hi\\"'],
];
const kColors = [
  ['start_window_background', '#FFFFFF'],
  ['primary', '#FF0A59F7'],
  ['text_secondary', '#99000000'],
  ['divider', '#33182431'],
  ['accent', '$color:primary'],
];

/// Builds the tree, counting what it makes: every entry, the entries a pruning walk visits,
/// and the candidate build-profile.json5 files, projects, modules and products it should find.
class Builder {
  constructor(root, random) {
    this.root = root;
    this.random = random;
    this.counts = {
      entries: 0, dirs: 0, files: 0, symlinks: 0, bytes: 0,
      visited: 1, candidates: 0, projects: 0, modules: 0, products: 0,
    };
  }

  static pruned(name) {
    return name === 'node_modules' || name === 'vq_modules' || name.startsWith('.');
  }

  /// Whether a pruning walk reaches `rel` (relative to the root).
  visible(rel) {
    return !rel.split('/').some(Builder.pruned);
  }

  /// Counts a new entry; the result says whether a pruning walk sees it.
  count(rel, kind) {
    this.counts.entries++;
    this.counts[kind]++;
    const visible = this.visible(rel);
    if (visible) this.counts.visited++;
    return visible;
  }

  dir(rel) {
    fs.mkdirSync(path.join(this.root, rel));
    this.count(rel, 'dirs');
  }

  file(rel, content) {
    fs.writeFileSync(path.join(this.root, rel), content);
    const visible = this.count(rel, 'files');
    this.counts.bytes += Buffer.byteLength(content);
    if (visible && path.basename(rel) === 'build-profile.json5') this.counts.candidates++;
  }

  link(target, rel) {
    fs.symlinkSync(target, path.join(this.root, rel));
    this.count(rel, 'symlinks');
  }
}

function projectProfile(modules, random) {
  const entries = modules
    .map((m) => `    {
      name: '${m.name}',
      srcPath: '${m.srcPath}',${m.listedTargets ? `
      targets: [
        {
          name: 'default',
          flavors: ['default'${random.chance(0.3) ? ", 'lite'" : ''}],
        },
      ],` : ''}
    },`)
    .join('\n');
  return `{
  // Application-wide settings shared by every module.
  app: {
    bundle: 'com.example.${random.pick(kProjectNames)}',
    version: { code: ${random.int(1, 400)}, name: '1.${random.int(0, 9)}.0' },
    flavors: [
      { name: 'default', minimumSdk: 12 },${random.chance(0.3) ? `
      { name: 'lite', minimumSdk: 11, },` : ''}
    ],
    modes: [{ name: 'debug' }, { name: 'release' }],
  },
  /* Every module of the application; srcPath is relative to this folder. */
  modules: [
${entries}
  ],
}
`;
}

function moduleProfile(name, targets) {
  const rows = targets
    .map((t) => {
      if (t === 'default') return "    { name: 'default' },";
      if (t === 'phone') {
        return `    {
      name: 'phone',
      resource: { directories: ['./src/main/resources_phone', './src/main/resources'] },
    },`;
      }
      return `    {
      name: '${t}',
      source: { sourceRoots: ['./src/${t}'] },
      platform: "generic", // quoted both ways on purpose
    },`;
    })
    .join('\n');
  return `// Module-level build profile.
{
  name: '${name}',
  kind: 'feature',
  options: {
    native: { path: './src/main/cpp/CMakeLists.txt', arguments: '' },
  },
  optionSets: [{ name: 'release', minify: { enable: false, rules: ['./rules.txt'] } }],
  targets: [
${rows}
  ],
}
`;
}

function elementFile(kind, rows) {
  const body = rows
    .map(([name, value]) => `    {\n      "name": "${name}",\n      "value": "${value}"\n    }`)
    .join(',\n');
  return `{\n  "${kind}": [\n${body}\n  ]\n}\n`;
}

function sourceFile(component, random) {
  const fields = random.int(1, 6);
  let text = `import { Logger } from '../common/Logger';\n\nexport class ${component} {\n`;
  for (let i = 0; i < fields; i++) text += `  value${i}: string = 'v${i}';\n`;
  text += `\n  title(): string {\n    return $r('app.string.app_name');\n  }\n}\n`;
  return text;
}

const kPng = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');

function makeResources(b, root, random, withPhone) {
  b.dir(root);
  const qualifiers = ['base', 'en_US', 'zh_CN', 'zh_CN-dark', 'dark', 'rawfile'];
  for (const q of qualifiers) {
    const dir = `${root}/${q}`;
    b.dir(dir);
    if (q === 'rawfile') {
      for (let i = 0; i < random.int(2, 8); i++) b.file(`${dir}/data-${i}.bin`, `raw ${i}\n`);
      b.dir(`${dir}/config`);
      b.file(`${dir}/config/settings.json`, '{ "debug": false }\n');
      continue;
    }
    b.dir(`${dir}/element`);
    const strings = kStrings.slice(0, random.int(4, kStrings.length));
    for (let i = 0; i < random.int(0, 30); i++) strings.push([`label_${i}`, `Label ${i} · ${random.pick(kWords)}`]);
    b.file(`${dir}/element/string.json`, elementFile('string', strings));
    if (q === 'base' || q.endsWith('dark')) b.file(`${dir}/element/color.json`, elementFile('color', kColors));
    if (q === 'base') {
      b.file(`${dir}/element/float.json`, elementFile('float', [['page_text_font_size', '50px'], ['gap', '12px']]));
      b.file(`${dir}/element/boolean.json`, elementFile('boolean', [['is_debug', 'false']]));
      b.dir(`${dir}/media`);
      for (let i = 0; i < random.int(4, 20); i++) b.file(`${dir}/media/icon_${i}.png`, kPng);
      b.dir(`${dir}/profile`);
      b.file(`${dir}/profile/main_pages.json`, '{\n  "src": [\n    "pages/Index"\n  ]\n}\n');
    }
  }
  if (withPhone) {
    const phone = root.replace(/resources$/, 'resources_phone');
    b.dir(phone);
    b.dir(`${phone}/base`);
    b.dir(`${phone}/base/element`);
    b.file(`${phone}/base/element/string.json`, elementFile('string', [['app_name', 'Phone']]));
  }
}

function makeSourceTree(b, root, random, count) {
  b.dir(root);
  const dirs = [root];
  for (const top of ['entry', 'pages', 'components', 'viewmodel', 'common', 'model', 'service']) {
    b.dir(`${root}/${top}`);
    dirs.push(`${root}/${top}`);
  }
  // Feature folders nest several levels deep, as larger applications do.
  for (let i = 0; i < Math.max(2, count / 25); i++) {
    let dir = random.pick(dirs);
    const depth = random.int(1, 5);
    for (let d = 0; d < depth; d++) {
      const next = `${dir}/${random.pick(kWords)}${d}`;
      if (dirs.includes(next)) {
        dir = next;
        continue;
      }
      b.dir(next);
      dirs.push(next);
      dir = next;
    }
  }
  for (let i = 0; i < count; i++) {
    const dir = random.pick(dirs);
    const capital = (word) => word[0].toUpperCase() + word.slice(1);
    const name = `${capital(random.pick(kWords))}${capital(random.pick(kWords))}${i}`;
    b.file(`${dir}/${name}.ets`, sourceFile(name, random));
  }
}

function makeModule(b, dir, name, random, sourceFiles) {
  const targets = ['default'];
  if (random.chance(0.5)) targets.push('phone');
  if (random.chance(0.3)) targets.push('tablet');
  b.dir(dir);
  b.file(`${dir}/build-profile.json5`, moduleProfile(name, targets));
  if (b.visible(dir)) {
    b.counts.modules++;
    b.counts.products += targets.length;
  }
  b.file(`${dir}/build.ts`, "export { moduleTasks } from './tasks';\n");
  b.file(`${dir}/package.json5`, `{\n  name: '${name}',\n  version: '1.0.0',\n  dependencies: {},\n}\n`);
  b.file(`${dir}/rules.txt`, '-keep-names\n');
  b.dir(`${dir}/src`);
  b.dir(`${dir}/src/main`);
  makeSourceTree(b, `${dir}/src/main/ets`, random, sourceFiles);
  makeResources(b, `${dir}/src/main/resources`, random, targets.includes('phone'));
  if (targets.includes('tablet')) makeSourceTree(b, `${dir}/src/tablet`, random, 10);
  b.dir(`${dir}/src/test`);
  for (let i = 0; i < random.int(1, 5); i++) b.file(`${dir}/src/test/Unit${i}.test.ets`, "describe('unit', () => {});\n");
  if (random.chance(0.6)) {
    // Build outputs are not skipped by name, so they count as visited entries.
    b.dir(`${dir}/build`);
    b.dir(`${dir}/build/default`);
    b.dir(`${dir}/build/default/intermediates`);
    for (let i = 0; i < random.int(10, 60); i++) b.file(`${dir}/build/default/intermediates/chunk-${i}.bin`, 'bin');
  }
}

function makeNodeModules(b, dir, random, packages, depth) {
  b.dir(dir);
  for (let i = 0; i < packages; i++) {
    const name = `${random.pick(kPackages)}-${i}`;
    const pkg = `${dir}/${name}`;
    b.dir(pkg);
    b.file(`${pkg}/package.json`, `{ "name": "${name}", "version": "1.${i}.0", "main": "index.js" }\n`);
    b.file(`${pkg}/index.js`, "module.exports = require('./lib');\n");
    b.file(`${pkg}/README.md`, `# ${name}\n`);
    b.dir(`${pkg}/lib`);
    for (let f = 0; f < random.int(3, 25); f++) b.file(`${pkg}/lib/part${f}.js`, `exports.p${f} = ${f};\n`);
    // Some packages ship example projects; a walk that fails to skip node_modules finds them.
    if (random.chance(0.05)) b.file(`${pkg}/build-profile.json5`, projectProfile([{ name: 'entry', srcPath: './entry' }], random));
    if (depth < 2 && random.chance(0.08)) makeNodeModules(b, `${pkg}/node_modules`, random, random.int(2, 8), depth + 1);
  }
}

function makeGit(b, dir, random, objects) {
  b.dir(dir);
  b.file(`${dir}/HEAD`, 'ref: refs/heads/main\n');
  b.file(`${dir}/config`, '[core]\n\trepositoryformatversion = 0\n');
  b.dir(`${dir}/refs`);
  b.dir(`${dir}/refs/heads`);
  b.file(`${dir}/refs/heads/main`, `${'0'.repeat(40)}\n`);
  b.dir(`${dir}/objects`);
  const fanout = new Set();
  const made = new Set();
  for (let i = 0; i < objects; i++) {
    const hex = Math.floor(random.next() * 0xffffffff).toString(16).padStart(8, '0').repeat(5);
    const sub = hex.slice(0, 2);
    if (!fanout.has(sub)) {
      b.dir(`${dir}/objects/${sub}`);
      fanout.add(sub);
    }
    const file = `${dir}/objects/${sub}/${hex.slice(2)}`;
    if (!made.has(file)) b.file(file, 'x');
    made.add(file);
  }
}

function makeToolFolders(b, project, random) {
  const hv = `${project}/.hvigor`;
  b.dir(hv);
  for (const sub of ['cache', 'outputs', 'report', 'dependencyMap']) {
    b.dir(`${hv}/${sub}`);
    for (let i = 0; i < random.int(10, 40); i++) b.file(`${hv}/${sub}/item-${i}.json`, '{}\n');
  }
  // A cached copy of the project's profile: found only by a walk that enters dot-folders.
  b.file(`${hv}/cache/build-profile.json5`, projectProfile([{ name: 'entry', srcPath: './entry' }], random));
  b.dir(`${project}/.idea`);
  for (const f of ['workspace.xml', 'modules.xml', 'misc.xml', 'vcs.xml']) b.file(`${project}/.idea/${f}`, '<project/>\n');
  b.file(`${project}/.gitignore`, '/node_modules\n/.hvigor\n/build\n');
}

function makeProject(b, dir, random, options, index) {
  b.dir(dir);
  const moduleCount = random.int(...options.modules);
  const modules = [];
  for (let m = 0; m < moduleCount; m++) {
    const name = m === 0 ? 'entry' : `${random.pick(['feature', 'library', 'shared'])}_${kWords[(index + m) % kWords.length]}`;
    const nested = m > 0 && random.chance(0.4);
    modules.push({ name, srcPath: nested ? `./features/${name}` : `./${name}`, listedTargets: random.chance(0.7) });
  }
  // The odd entry whose folder is gone: listed, but not a module.
  const stale = random.chance(0.15) ? { name: 'removed', srcPath: './removed_module', listedTargets: false } : null;
  b.file(`${dir}/build-profile.json5`, projectProfile(stale ? [...modules, stale] : modules, random));
  if (b.visible(dir)) b.counts.projects++;
  b.file(`${dir}/build.ts`, "export { appTasks } from './tasks';\n");
  b.file(`${dir}/package.json5`, "{\n  modelVersion: '5.0.0',\n  dependencies: {},\n}\n");
  b.file(`${dir}/local.properties`, 'sdk.dir=/opt/sdk\n');
  b.file(`${dir}/README.md`, `# Project ${index}\n`);
  b.dir(`${dir}/shared`);
  b.file(`${dir}/shared/app.json5`, `{\n  app: { bundle: 'com.example.p${index}', version: 1 },\n}\n`);
  makeResources(b, `${dir}/shared/resources`, random, false);
  if (modules.some((m) => m.srcPath.startsWith('./features/'))) b.dir(`${dir}/features`);
  for (const m of modules) {
    makeModule(b, `${dir}/${m.srcPath.slice(2)}`, m.name, random, random.int(...options.sourceFiles));
  }
  makeNodeModules(b, `${dir}/node_modules`, random, random.int(...options.nodeModulesPackages), 0);
  makeGit(b, `${dir}/.git`, random, random.int(...options.gitObjects));
  makeToolFolders(b, dir, random);
  if (random.chance(0.15)) {
    b.dir(`${dir}/vq_modules`);
    // A vendored project below a skipped folder: nothing of it is found.
    makeProject(b, `${dir}/vq_modules/vendored`, random, { ...options, modules: [1, 1], sourceFiles: [20, 40], nodeModulesPackages: [5, 10], gitObjects: [5, 10] }, index + 1000);
  }
  // A link to a module folder, which the walk must not follow.
  if (random.chance(0.3)) b.link(`./${modules[0].srcPath.slice(2)}`, `${dir}/entry-link`);
}

function parametersOf(options) {
  return { version: kGeneratorVersion, ...kDefaults, ...options };
}

function defaultDir(parameters) {
  const hash = crypto.createHash('sha256').update(JSON.stringify(parameters)).digest('hex').slice(0, 12);
  // Below the temp folder, never in a folder whose name begins with "." (find's -name '.*').
  return path.join(os.tmpdir(), 'zpd-bench', `workspace-${hash}`);
}

/// Generates the workspace in `dir` (default: a folder under the temp folder named after the
/// parameters) unless a stamp shows it was generated with the same parameters.
/// Returns { dir, counts, reused }.
function generate(dir, options = {}) {
  const parameters = parametersOf(options);
  const root = path.resolve(dir || defaultDir(parameters));
  if (root.split(path.sep).some((c) => c.startsWith('.'))) {
    throw new Error(`the workspace path must have no component beginning with ".": ${root}`);
  }
  const stampPath = path.join(root, kStampName);
  try {
    const stamp = JSON.parse(fs.readFileSync(stampPath, 'utf8'));
    if (JSON.stringify(stamp.parameters) === JSON.stringify(parameters)) {
      return { dir: root, counts: stamp.counts, reused: true };
    }
  } catch {
    // No stamp or a different one: generate afresh.
  }
  fs.rmSync(root, { recursive: true, force: true });
  fs.mkdirSync(root, { recursive: true });
  const random = makeRandom(parameters.seed);
  const b = new Builder(root, random);
  // Projects sit at the top level and inside group folders; plus folders that are no project.
  b.dir('samples');
  b.dir('docs');
  for (let i = 0; i < 40; i++) b.file(`docs/page-${i}.md`, `# Page ${i}\n`);
  b.dir('scratch');
  b.file('scratch/build-profile.json5', '{ app: { }, modules: [ // never closed\n');
  b.dir('tools');
  b.dir('tools/lint');
  b.file('tools/lint/build-profile.json5', "{ name: 'lint', targets: [{ name: 'default' }] }\n");
  for (let p = 0; p < parameters.projects; p++) {
    const name = `${kProjectNames[p % kProjectNames.length]}-${String(p).padStart(2, '0')}`;
    makeProject(b, p % 4 === 3 ? `samples/${name}` : name, random, parameters, p);
  }
  makeGit(b, '.git', random, 300);
  // The stamp is an entry too (skipped, as a dot-file); written last, so that a generation cut
  // short is never reused.
  b.counts.entries++;
  b.counts.files++;
  fs.writeFileSync(stampPath, JSON.stringify({ parameters, counts: b.counts }, null, 2));
  return { dir: root, counts: b.counts, reused: false };
}

module.exports = { generate };

if (require.main === module) {
  const started = process.hrtime.bigint();
  const result = generate(process.argv[2]);
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  console.log(result.dir);
  console.log(JSON.stringify(result.counts, null, 2));
  console.log(result.reused ? 'reused (stamp matches)' : `generated in ${ms.toFixed(0)} ms`);
}
