// The toolkit's full case mapping and Alphabetic property, as the qualifier analysis uses them,
// for every Unicode scalar value against the JavaScript engine's toUpperCase, toLowerCase and
// /\p{Alphabetic}/u. A small C++ program built from the toolkit's sources prints its view; when
// the engine is at another Unicode version than the tables, the comparison is skipped and says so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const buildDir = path.join(root, 'build-unicode-dump');
const binary = path.join(buildDir, 'unicode_properties_dump');
const unicodeDir = path.join(root, 'src/utils/unicode');

/** Builds the dump program (when a source is newer) and returns its output, or a skip reason. */
function dump() {
  const sources = [path.join(root, 'test/tools/unicode_properties_dump.cpp'),
    ...fs.readdirSync(unicodeDir).filter((f) => f.endsWith('.cpp')).map((f) => path.join(unicodeDir, f))];
  const headers = fs.readdirSync(unicodeDir).filter((f) => f.endsWith('.h')).map((f) => path.join(unicodeDir, f));
  const built = fs.existsSync(binary) ? fs.statSync(binary).mtimeMs : 0;
  if ([...sources, ...headers].some((file) => fs.statSync(file).mtimeMs > built)) {
    fs.mkdirSync(buildDir, { recursive: true });
    const compiler = process.env.CXX || 'c++';
    const result = spawnSync(compiler, ['-std=c++20', '-O1', '-Wall', '-Wextra', '-Werror',
      `-I${path.join(root, 'src')}`, ...sources, '-o', binary], { encoding: 'utf8' });
    if (result.error) return { skip: `no C++ compiler (${compiler}): ${result.error.message}` };
    assert.equal(result.status, 0, result.stderr);
  }
  const run = spawnSync(binary, [], { encoding: 'utf8', maxBuffer: 256 << 20 });
  assert.equal(run.status, 0, run.stderr);
  return { text: run.stdout };
}

const codePoints = (text) => [...text].map((c) => c.codePointAt(0));

test('full case mapping and Alphabetic of every scalar value against the engine', (t) => {
  const { text, skip } = dump();
  if (skip) {
    if (process.env.CI) assert.fail(skip);
    t.skip(skip);
    return;
  }
  const lines = text.split('\n');
  const tablesVersion = lines[0];
  const engineVersion = process.versions.unicode;
  assert.match(tablesVersion, /^\d+\.\d+\.\d+$/u);
  if (!tablesVersion.startsWith(`${engineVersion}.`) && tablesVersion !== engineVersion) {
    t.skip(`the engine is at Unicode ${engineVersion}, the tables at ${tablesVersion}: nothing to compare`);
    return;
  }
  const ours = new Map();
  for (const line of lines.slice(1)) {
    if (line === '') continue;
    const [cp, upper, lower, alphabetic] = line.split(' ');
    ours.set(parseInt(cp, 16), { upper, lower, alphabetic: alphabetic === '1' });
  }
  const parse = (field, cp) => (field === '=' ? [cp] : field.split(',').map((h) => parseInt(h, 16)));
  const wrong = [];
  const alphabetic = /\p{Alphabetic}/u;
  for (let cp = 0; cp <= 0x10ffff; cp++) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    const c = String.fromCodePoint(cp);
    const mine = ours.get(cp) ?? { upper: '=', lower: '=', alphabetic: false };
    const name = `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`;
    const checks = [
      ['upper', parse(mine.upper, cp), codePoints(c.toUpperCase())],
      ['lower', parse(mine.lower, cp), codePoints(c.toLowerCase())],
      ['Alphabetic', mine.alphabetic, alphabetic.test(c)],
    ];
    for (const [what, actual, expected] of checks) {
      if (JSON.stringify(actual) !== JSON.stringify(expected)) {
        wrong.push(`${name} ${what}: ${JSON.stringify(actual)}, engine ${JSON.stringify(expected)}`);
      }
    }
  }
  assert.deepEqual(wrong, []);
});

test('the committed tables are what the generator writes from the pinned data', (t) => {
  // The generator takes the classes of the newest combining marks from the engine's normalizer.
  if (process.versions.unicode !== '17.0') {
    t.skip(`the engine is at Unicode ${process.versions.unicode}; the generator needs 17.0`);
    return;
  }
  const result = spawnSync(process.execPath, [path.join(root, 'tools/gen_unicode_tables.mjs'), '--check'],
    { encoding: 'utf8' });
  assert.equal(result.status, 0, `${result.stdout}${result.stderr}`);
});

test('the same data through QualifierUtils for every scalar value', async (t) => {
  const { createRequire } = await import('node:module');
  const { QualifierUtils } = createRequire(import.meta.url)('../..');
  if (process.versions.unicode !== '17.0') {
    t.skip(`the engine is at Unicode ${process.versions.unicode}, the tables at 17.0: nothing to compare`);
    return;
  }
  const first = (text) => String.fromCodePoint(text.codePointAt(0));
  const isAsciiLetter = (c) => /^[A-Za-z]$/u.test(c);
  // A two-character value is a language code when its case-mapped first characters, which are
  // ASCII letters, are one: the ASCII spelling asks the code list without any case data.
  const languageCode = (value) => {
    const [a, b] = [...value];
    const pair = first(a.toUpperCase()) + first(b.toLowerCase());
    return isAsciiLetter(pair[0]) && isAsciiLetter(pair.slice(1)) && QualifierUtils.isLanguageCode(pair);
  };
  const alphabetic = /^\p{Alphabetic}+$/u;
  const wrong = [];
  for (let cp = 0x80; cp <= 0x10ffff; cp++) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    const c = String.fromCodePoint(cp);
    const name = `U+${cp.toString(16).toUpperCase()}`;
    for (const value of [`${c}a`, `a${c}`]) {
      if (QualifierUtils.isLanguageCode(value) !== languageCode(value)) wrong.push(`${name} isLanguageCode(${value})`);
    }
    if (QualifierUtils.isColorMode(`dar${c}`) !== (`dar${c}`.toLowerCase() === 'dark')) wrong.push(`${name} isColorMode`);
    // A locale piece of three or four bytes is a language code when it is all Alphabetic (or,
    // with two characters, a language code by case mapping).
    const piece = Buffer.byteLength(c) >= 3 ? c : `a${c}`;
    const expected = alphabetic.test(piece) || ([...piece].length === 2 && languageCode(piece));
    if ((QualifierUtils.analyzeQualifier(`zh_${piece}`).length > 0) !== expected) wrong.push(`${name} locale piece`);
  }
  assert.deepEqual(wrong, []);
});
