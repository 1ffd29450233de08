'use strict';
// Element reference extraction: ElementJsonFileReference.findAll against two JavaScript peers
// that produce the same records (character offsets in code points), on generated element files
// of 1 MB and 10 MB and on a broken file that takes the tree-sitter path.
//
//   node --expose-gc bench/elements.js [--rounds N]
//
// Peers: (a) jsonc-parser's parseTree, (b) a cursor walk of the tree of the tree-sitter npm
// binding with tree-sitter-json; plus the bare tree-sitter parse of the same text. Each figure
// is the median of several rounds; the ratios are what matters (absolute times on a shared
// machine are noise). Then: extraction followed by reading every getter once against the
// jsonc-parser walk reading the same values; memory per live reference; and the cost of
// dropping and collecting 90,000 references against the jsonc peer's record objects.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, Uri,
} = require('..');

const args = process.argv.slice(2);
const roundsArg = args.indexOf('--rounds');
const ROUNDS = roundsArg >= 0 ? Number(args[roundsArg + 1]) : 7;

// --- generated element files -------------------------------------------------------------

// A deterministic PRNG, so that every run measures the same files.
function makeRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

const TEXTS = [
  'OK', 'Cancel', 'Café crème', 'Grüße aus Köln', '你好，世界', 'こんにちは', 'Привет, мир',
  'emoji 😀🎉👍', 'math 𝔸𝔹ℂ 𝄞', 'quote \\"inside\\"', 'line\\nbreak', '\\u00e9t\\u00e9',
  'path a/b/c', '%d items left', 'Добро пожаловать в приложение', '🇫🇷 drapeau',
];

// An element file of at least `targetBytes` bytes: string, color, plural and integer groups,
// entries with attributes, two-space indentation.
function elementFile(targetBytes, seed) {
  const random = makeRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const groups = { string: [], color: [], plural: [], integer: [] };
  const names = Object.keys(groups);
  let bytes = 0;
  for (let i = 0; bytes < targetBytes; ++i) {
    const type = names[i % names.length];
    let entry;
    if (type === 'string') {
      entry = `{"name": "text_${i}", "value": "${pick(TEXTS)} ${i}"` +
        (i % 5 === 0 ? ', "attr": {"translatable": false}}' : '}');
    } else if (type === 'color') {
      entry = `{"name": "color_${i}", "value": "#${(Math.floor(random() * 0xffffff)).toString(16)}"}`;
    } else if (type === 'plural') {
      entry = `{"name": "plural_${i}", "value": [{"quantity": "one", "value": "${pick(TEXTS)}"}, ` +
        `{"quantity": "other", "value": "${pick(TEXTS)}"}]}`;
    } else {
      entry = `{"name": "integer_${i}", "value": ${Math.floor(random() * 10000) - 5000}}`;
    }
    groups[type].push(entry);
    bytes += Buffer.byteLength(entry) + 6;
  }
  const body = names.map((type) => `  "${type}": [\n    ${groups[type].join(',\n    ')}\n  ]`);
  return `{\n${body.join(',\n')}\n}\n`;
}

// The same file with a trailing comma inside one entry near the start: not well-formed, so the
// add-on's scanner declines and tree-sitter decides.
function brokenFile(text) {
  const at = text.indexOf('"}', 1000) + 1;
  return `${text.slice(0, at)}, ${text.slice(at)}`;
}

// --- a workspace for the add-on ------------------------------------------------------------

function makeWorkspace(files) {
  const ws = fs.mkdtempSync(path.join(os.tmpdir(), 'zpd-bench-'));
  fs.writeFileSync(path.join(ws, 'build-profile.json5'), '{app:{}, modules:[{srcPath:"./entry"}]}');
  fs.mkdirSync(path.join(ws, 'entry'));
  fs.writeFileSync(path.join(ws, 'entry', 'build-profile.json5'), '{targets:[{name:"default"}]}');
  const element = path.join(ws, 'entry', 'src', 'main', 'resources', 'base', 'element');
  fs.mkdirSync(element, { recursive: true });
  for (const [name, text] of Object.entries(files)) {
    fs.writeFileSync(path.join(element, name), text);
  }
  return { ws, element };
}

function elementDirectoryOf(ws) {
  const detector = ProjectDetector.create(Uri.file(ws).toString());
  for (const project of Project.findAll(detector)) {
    for (const module of Module.findAll(project)) {
      for (const product of Product.findAll(module)) {
        for (const resource of Resource.findAll(product)) {
          for (const directory of ResourceDirectory.findAll(resource)) {
            const elementDirectory = ElementDirectory.from(directory);
            if (elementDirectory) return elementDirectory;
          }
        }
      }
    }
  }
  throw new Error(`no element directory found in ${ws}`);
}

const { recordsWithJsonc, recordsWithTreeSitter, parseWithTreeSitter } = require('./lib/element_peers');

function recordsWithAddon(file) {
  const references = ElementJsonFileReference.findAll(file);
  let check = 0;
  for (const reference of references) check += reference.getNameStart();
  return { references, check };
}

// Every getter of every reference, once.
function everyGetter(file) {
  let check = 0;
  for (const r of ElementJsonFileReference.findAll(file)) {
    check += r.getElementType().length + r.getFullElementType().length + r.getNameText().length +
      r.getNameFullText().length + r.getValueText().length + r.getValueFullText().length +
      r.getNameStart() + r.getNameEnd() + r.getValueStart() + r.getValueEnd() +
      r.toEtsFormat().length + r.toJsonFormat().length + (r.getElementJsonFile() === file ? 1 : 0);
  }
  return check;
}

const stripQuotes = (text) => {
  let from = 0;
  let to = text.length;
  if (from < to && text.charCodeAt(0) === 34) from++;
  if (from < to && text.charCodeAt(to - 1) === 34) to--;
  return text.slice(from, to);
};

// The same values from the jsonc-parser peer's records.
function everyValueWithJsonc(text, file) {
  let check = 0;
  for (const r of recordsWithJsonc(text)) {
    const type = stripQuotes(r.type);
    const name = stripQuotes(r.name);
    check += type.length + r.type.length + name.length + r.name.length + stripQuotes(r.value).length +
      r.value.length + r.nameStart + r.nameEnd + r.valueStart + r.valueEnd +
      `app.${type}.${name}`.length + `$${type}:${name}`.length + (file ? 1 : 0);
  }
  return check;
}

function addonRecord(reference) {
  return {
    type: reference.getFullElementType(),
    name: reference.getNameFullText(),
    value: reference.getValueFullText(),
    nameStart: reference.getNameStart(), nameEnd: reference.getNameEnd(),
    valueStart: reference.getValueStart(), valueEnd: reference.getValueEnd(),
  };
}

// --- timing ----------------------------------------------------------------------------------

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Lets the garbage of the previous round go, finalizers included: Node runs the finalizers of
// native objects from the event loop, so a purely synchronous loop would pile them up.
async function settle() {
  if (global.gc) global.gc();
  await new Promise((resolve) => setImmediate(resolve));
  if (global.gc) global.gc();
}

async function time(fn, rounds) {
  fn();  // warm-up
  const samples = [];
  for (let i = 0; i < rounds; ++i) {
    await settle();
    const start = process.hrtime.bigint();
    fn();
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(samples);
}

function sameRecords(label, expected, actual) {
  if (expected.length !== actual.length) {
    throw new Error(`${label}: ${actual.length} records, expected ${expected.length}`);
  }
  // Every record of small outputs, a spread sample of large ones.
  const step = Math.max(1, Math.floor(expected.length / 2000));
  for (let i = 0; i < expected.length; i += step) {
    const a = JSON.stringify(expected[i]);
    const b = JSON.stringify(actual[i]);
    if (a !== b) throw new Error(`${label}: record ${i} differs: ${b} vs ${a}`);
  }
}

async function main() {
  const tiny = elementFile(100 << 10, 3);
  const small = elementFile(1 << 20, 1);
  const large = elementFile(10 << 20, 2);
  const broken = brokenFile(small);
  const many = manyStrings(90000);
  const { ws, element } = makeWorkspace({ 'tiny.json': tiny, 'small.json': small, 'large.json': large,
    'broken.json': broken, 'many.json': many });
  try {
    const directory = elementDirectoryOf(ws);
    const results = {};
    for (const [label, name, text] of [['100 KB', 'tiny.json', tiny], ['1 MB', 'small.json', small],
      ['10 MB', 'large.json', large], ['broken 1 MB', 'broken.json', broken]]) {
      const file = ElementJsonFile.create(directory, path.join(element, name));
      if (!file) throw new Error(`ElementJsonFile.create gave null for ${name}`);
      if (file.getContent() !== text) throw new Error(`${name}: content differs from the file`);

      const addon = recordsWithAddon(file).references.map(addonRecord);
      const viaTreeSitter = recordsWithTreeSitter(text);
      sameRecords(`${label} tree-sitter peer vs add-on`, addon, viaTreeSitter);
      if (label !== 'broken 1 MB') sameRecords(`${label} jsonc-parser peer vs add-on`, addon, recordsWithJsonc(text));

      const rounds = label === '10 MB' ? Math.max(3, Math.ceil(ROUNDS / 2)) : ROUNDS;
      const r = {
        bytes: Buffer.byteLength(text),
        records: addon.length,
        addon: await time(() => recordsWithAddon(file), rounds),
        jsonc: label === 'broken 1 MB' ? NaN : await time(() => recordsWithJsonc(text), rounds),
        treeSitterWalk: await time(() => recordsWithTreeSitter(text), rounds),
        treeSitterParse: await time(() => parseWithTreeSitter(text), rounds),
        addonGetters: await time(() => everyGetter(file), rounds),
        jsoncGetters: label === 'broken 1 MB' ? NaN : await time(() => everyValueWithJsonc(text, file), rounds),
      };
      if (label !== 'broken 1 MB' && everyGetter(file) !== everyValueWithJsonc(text, file)) {
        throw new Error(`${label}: the getters and the jsonc-parser values differ`);
      }
      results[label] = r;
      const mbps = (ms) => (r.bytes / 1e6 / (ms / 1e3)).toFixed(1);
      console.log(`${label}: ${r.bytes} bytes, ${r.records} records`);
      console.log(`  add-on findAll + getNameStart   ${r.addon.toFixed(2)} ms (${mbps(r.addon)} MB/s)`);
      if (!Number.isNaN(r.jsonc)) {
        console.log(`  jsonc-parser peer               ${r.jsonc.toFixed(2)} ms (${mbps(r.jsonc)} MB/s)`);
      }
      console.log(`  tree-sitter npm walk peer       ${r.treeSitterWalk.toFixed(2)} ms (${mbps(r.treeSitterWalk)} MB/s)`);
      console.log(`  tree-sitter npm parse only      ${r.treeSitterParse.toFixed(2)} ms (${mbps(r.treeSitterParse)} MB/s)`);
      console.log(`  add-on findAll + every getter   ${r.addonGetters.toFixed(2)} ms`);
      if (!Number.isNaN(r.jsoncGetters)) {
        console.log(`  jsonc-parser + the same values  ${r.jsoncGetters.toFixed(2)} ms`);
      }
    }

    const ratio = (a, b) => (a / b).toFixed(2);
    const s = results['1 MB'];
    const l = results['10 MB'];
    const b = results['broken 1 MB'];
    console.log('\nratios (higher is better for the add-on; targets in brackets)');
    for (const [label, r] of [['100 KB', results['100 KB']], ['1 MB', s], ['10 MB', l]]) {
      console.log(`  ${label}: jsonc-parser / add-on ${ratio(r.jsonc, r.addon)} [>= 8], ` +
        `with every getter ${ratio(r.jsoncGetters, r.addonGetters)} [>= 3], ` +
        `tree-sitter walk / add-on ${ratio(r.treeSitterWalk, r.addon)} [>= 8], ` +
        `tree-sitter parse / add-on ${ratio(r.treeSitterParse, r.addon)}`);
    }
    console.log(`  add-on 10 MB / 1 MB time ${ratio(l.addon, s.addon)} [<= 11] ` +
      `(size ratio ${ratio(l.bytes, s.bytes)})`);
    console.log(`  broken 1 MB (tree-sitter path): tree-sitter walk / add-on ${ratio(b.treeSitterWalk, b.addon)}, ` +
      `add-on broken / well-formed ${ratio(b.addon, s.addon)}`);

    await memoryAndDrop(ElementJsonFile.create(directory, path.join(element, 'many.json')), many);
  } finally {
    fs.rmSync(ws, { recursive: true, force: true });
  }
}

// A file of `count` string entries.
function manyStrings(count) {
  const entries = [];
  for (let i = 0; i < count; i++) entries.push(`    {"name": "s${i}", "value": "Text number ${i}"}`);
  return `{\n  "string": [\n${entries.join(',\n')}\n  ]\n}\n`;
}

// Heap plus native memory: the JavaScript heap, buffers outside it, and the process's own
// allocations (resident size).
function footprint() {
  const m = process.memoryUsage();
  return { heap: m.heapUsed + m.external, rss: m.rss };
}

// Memory per live reference, and the time to drop and collect them all, against the jsonc peer's
// records of the same file.
async function memoryAndDrop(file, text) {
  const rounds = Math.max(3, ROUNDS);
  const measure = async (make) => {
    const heap = [];
    const rss = [];
    const drop = [];
    for (let i = 0; i < rounds; i++) {
      await settle();
      await settle();
      const before = footprint();
      let held = make();
      await settle();
      const after = footprint();
      heap.push((after.heap - before.heap) / held.length);
      rss.push((after.rss - before.rss) / held.length);
      const count = held.length;
      held = null;
      const start = process.hrtime.bigint();
      await settle();
      drop.push(Number(process.hrtime.bigint() - start) / 1e6 * (90000 / count));
    }
    return { heap: median(heap), rss: median(rss), drop: median(drop) };
  };
  const addon = await measure(() => ElementJsonFileReference.findAll(file));
  const jsonc = await measure(() => recordsWithJsonc(text));
  console.log(`\n90,000 references held, then dropped and collected`);
  for (const [label, m] of [['add-on references', addon], ['jsonc-parser records', jsonc]]) {
    console.log(`  ${label.padEnd(22)} heap+external ${m.heap.toFixed(0)} B, resident ${m.rss.toFixed(0)} B ` +
      `per object; drop and collect ${m.drop.toFixed(2)} ms`);
  }
  console.log(`  add-on bytes per live reference ${Math.max(addon.heap, addon.rss).toFixed(0)} [<= 200]`);
  console.log(`  drop and collect: add-on / jsonc-parser ${(addon.drop / jsonc.drop).toFixed(2)} [<= 1.2]`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
