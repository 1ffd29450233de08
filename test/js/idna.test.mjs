// Hosts through Uri.parse against the IDNA cases of the web platform and against the URL
// Standard's JavaScript reference implementation (whatwg-url with tr46, the same Unicode version
// as our tables): every scalar value in https://a<c>b/, seeded random multi-label mixes, and
// long hosts. Node's own URL is compared too, but only reported: its IDNA tables are older.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const { Uri } = require('../..');
const whatwg = require('whatwg-url');

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dataFile = path.resolve(root, '../shared/conformance/url/IdnaTestV2.json');
const noData = fs.existsSync(dataFile) ? false : `no conformance data at ${dataFile}`;
if (noData && process.env.CI) throw new Error(`CI is set but ${noData}`);

/** The host Uri.parse gives for `url`, or null when it falls back to file:///. */
function ourHost(url) {
  const uri = Uri.parse(url);
  return uri.toString() === 'file:///' ? null : uri.host();
}

/** The host of the reference implementation, or null on failure. */
function referenceHost(url) {
  const record = whatwg.basicURLParse(url);
  return record === null ? null : whatwg.serializeHost(record.host);
}

function nodeHost(url) {
  return URL.canParse(url) ? new URL(url).hostname : null;
}

const show = (text) => JSON.stringify(text).replace(/[^\x20-\x7e]/gu, (c) =>
  `\\u{${c.codePointAt(0).toString(16)}}`);

// Cases of the IdnaTestV2 file (Unicode 16 data) that tr46 at Unicode 17 decides otherwise:
// U+32931 and U+32B9A (CJK Extension J) were unassigned in Unicode 16 and are valid in 17.
const NEWER_THAN_THE_FILE = new Map([
  ['\u{32931}20.\u97f3.\ua866' + '1.', 'U+32931 is assigned in Unicode 17'],
  ['xn--20-9802c.xn--0w5a.xn--1-eg4e.', 'Punycode of U+32931, assigned in Unicode 17'],
  ['xn--9-i0j5967eg3qz.ss', 'Punycode of U+32B9A, assigned in Unicode 17'],
]);

test('IdnaTestV2.json hosts inside https://<input>/x', { skip: noData }, () => {
  const cases = JSON.parse(fs.readFileSync(dataFile, 'utf8')).filter((c) => typeof c === 'object');
  const wrong = [];
  const newer = new Set();
  for (const c of cases) {
    if (c.input === '') continue;
    const url = `https://${c.input}/x`;
    const uri = Uri.parse(url);
    const host = uri.toString() === 'file:///' ? null : uri.host();
    let expected = c.output;
    if (NEWER_THAN_THE_FILE.has(c.input)) {
      newer.add(c.input);
      expected = referenceHost(url);
      assert.notEqual(expected, c.output, `${show(c.input)}: tr46 now agrees with the file`);
    }
    if (host !== expected || (host !== null && uri.path() !== '/x')) {
      wrong.push(`${show(c.input)}: ${host === null ? 'invalid' : show(uri.toString())}, expected ${show(expected)} ${c.comment ?? ''}`);
    }
  }
  assert.deepEqual(wrong, []);
  assert.deepEqual([...newer].sort(), [...NEWER_THAN_THE_FILE.keys()].sort(), 'every listed case is in the file');
});

/** Differences of ours against the reference, and against Node, over a list of URLs. */
function compare(urls) {
  const reference = [];
  const node = [];
  for (const url of urls) {
    const ours = ourHost(url);
    const expected = referenceHost(url);
    if (ours !== expected) reference.push(`${show(url)}: ${show(ours)}, reference ${show(expected)}`);
    const theirs = nodeHost(url);
    if (ours !== theirs) node.push(`${show(url)}: ${show(ours)}, Node ${show(theirs)}`);
  }
  return { reference, node };
}

/** Reports the differences from Node's URL: a count and the first few here, all of them in a
 *  file under build-idna/ named after the test. */
function reportNode(t, differences) {
  const dir = path.join(root, 'build-idna');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `node-differences-${t.name.replace(/[^a-z0-9]+/giu, '-')}.txt`);
  fs.writeFileSync(file, differences.map((line) => `${line}\n`).join(''));
  t.diagnostic(`${differences.length} hosts differ from Node's URL (its IDNA tables are older and it skips the bidi rule; not a failure); all in ${path.relative(root, file)}`);
  for (const line of differences.slice(0, 20)) t.diagnostic(line);
}

test('every scalar value in https://a<c>b/ against the reference implementation', (t) => {
  const urls = [];
  for (let cp = 0; cp <= 0x10ffff; cp++) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    urls.push(`https://a${String.fromCodePoint(cp)}b/`);
  }
  const { reference, node } = compare(urls);
  reportNode(t, node);
  assert.deepEqual(reference, []);
});

// A deterministic PRNG, so that each run checks the same mixes.
function makeRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

// Pieces that exercise the mapping, NFC, Punycode, the joiner and the bidi rules together.
const PIECES = [
  'a', 'Z', '0', '9', '-', '--', 'xn--', 'XN--', 'ss', 'ß', 'ẞ', 'ς', 'Σ', 'ﬀ', 'İ', 'K', 'Å',
  '\u0301', '\u0323', 'e\u0301', '\u1100', '\u1161', '\u11a8', '가', '\u200c', '\u200d',
  '\u094d', 'क', '\u0628', '\u0644', '\u0627', '\u0660', '\u06f0', '\u05d0', '\u05b4', '\u0661',
  '1', '\u00ad', '\u180e', '\u3002', '\uff0e', '\uff21', '\u2488', '☕', '😀', '例', 'テ',
  'п', 'ü', 'ö', '\ufffd', '%41', '%C3%BC', '%', '\u0000', '\u{32931}', '\u{e0100}', '\u{10ffff}',
  'xn--zca', 'xn--a', 'xn--1ug', 'xn--bcher-kva', 'xn--53h', 'xn--ls8h', 'xn--4db', '-3ya',
];

test('seeded random multi-label hosts against the reference implementation', (t) => {
  const random = makeRandom(0x1d7a);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const urls = [];
  for (let i = 0; i < 5000; i++) {
    const labels = [];
    const count = 1 + Math.floor(random() * 4);
    for (let l = 0; l < count; l++) {
      let label = '';
      const pieces = 1 + Math.floor(random() * 5);
      for (let p = 0; p < pieces; p++) label += pick(PIECES);
      labels.push(label);
    }
    urls.push(`https://${labels.join(pick(['.', '.', '.', '\u3002']))}/`);
  }
  const { reference, node } = compare(urls);
  reportNode(t, node);
  assert.deepEqual(reference, []);
});

// Combining marks of many classes, old and new, in random order after a base: NFC must reorder
// and compose them as the reference's normalizer does.
const MARK_RANGES = [[0x300, 0x36f], [0x483, 0x487], [0x591, 0x5bd], [0x64b, 0x65f], [0x93c, 0x94d],
  [0x1ab0, 0x1aeb], [0x1dc0, 0x1dff], [0x20d0, 0x20f0], [0xfe20, 0xfe2f], [0x10efa, 0x10eff],
  [0x1e6e3, 0x1e6f5], [0x1d165, 0x1d169]];
const BASES = ['a', 'e', 'o', 'u', 'ɛ', 'α', 'ж', 'क', 'ᄀ', '가', 'ב'];

test('seeded random runs of combining marks against the reference implementation', (t) => {
  const random = makeRandom(0xc0de);
  const marks = MARK_RANGES.flatMap(([first, last]) => Array.from({ length: last - first + 1 }, (_, i) => first + i));
  const urls = [];
  for (let i = 0; i < 3000; i++) {
    let label = BASES[Math.floor(random() * BASES.length)];
    const count = 1 + Math.floor(random() * 4);
    for (let m = 0; m < count; m++) label += String.fromCodePoint(marks[Math.floor(random() * marks.length)]);
    urls.push(`https://x${label}y.com/`);
  }
  const { reference, node } = compare(urls);
  reportNode(t, node);
  assert.deepEqual(reference, []);
});

test('long hosts: 500,000 labels, one label of 100,000 code points, long Punycode', () => {
  const manyLabels = Array.from({ length: 500000 }, (_, i) => 'üéöß'[i % 4]).join('.');
  const longLabel = 'aé'.repeat(50000);
  const longPunycode = `xn--${'a'.repeat(5000)}-${'9'.repeat(50)}`;
  const spread = Array.from({ length: 3000 }, (_, i) => String.fromCodePoint(0x4e00 + ((i * 7919) % 20000))).join('');
  const { reference } = compare([manyLabels, longLabel, longPunycode, spread, `${spread}\u0628`]
    .map((host) => `https://${host}/`));
  assert.deepEqual(reference, []);
  // Far beyond the 1,000 code points some IDNA libraries allow.
  assert.notEqual(ourHost(`https://${longLabel}/`), null);
});
