// The resource checks rule by rule, each on a small resource root made for it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { tempDir, writeTree } from './helpers.mjs';

const require = createRequire(import.meta.url);
const { ResourceIndex, DiagnosticSeverity } = require('../../tooling/index.js');

const group = (type, rows) => ({ [type]: rows.map(([name, value]) => ({ name, value })) });
const element = (...groups) => JSON.stringify(Object.assign({}, ...groups));
const strings = (...rows) => element(group('string', rows));

/** A one-module workspace whose resource root holds `tree` (paths below the root). */
function rootWith(tree) {
  const files = {
    'build-profile.json5': '{ app: {}, modules: [{ srcPath: "./m" }] }',
    'm/build-profile.json5': '{ targets: [{ name: "default" }] }',
  };
  for (const [relative, text] of Object.entries(tree)) files[`m/src/main/resources/${relative}`] = text;
  return writeTree(tempDir(), files);
}

/** The diagnostics as [code, place below the root, message], sorted. */
function findings(ws) {
  const rootPath = path.join(ws, 'm/src/main/resources');
  return ResourceIndex.build(ws).diagnostics()
    .map((d) => [d.code, path.relative(rootPath, new URL(d.uri).pathname), d.message])
    .sort((a, b) => (a.join() < b.join() ? -1 : 1));
}

// name, the root's files, the expected findings.
const CASES = [
  ['a complete translation has no finding', {
    'base/element/string.json': strings(['a', 'A'], ['b', 'B']),
    'de_DE/element/string.json': strings(['b', 'b'], ['a', 'a']),
  }, []],
  ['the folders of one locale translate together; other qualifiers do not split it', {
    'base/element/string.json': strings(['a', 'A'], ['b', 'B']),
    'zh_CN/element/string.json': strings(['a', '甲']),
    'zh_CN-dark/element/string.json': strings(['b', '乙']),
  }, []],
  ['a locale folder without string-like entries is no translation; other types are not translated', {
    'base/element/string.json': strings(['a', 'A']),
    'base/element/color.json': element(group('color', [['fg', '#000']])),
    'en_US-dark/element/color.json': element(group('color', [['fg', '#FFF']])),
    'fr/element/plural.json': element(group('plural', [['p', 'x']])),
    'base/element/plural.json': element(group('plural', [['p', 'x']]), group('strarray', [['s', 'y']])),
  }, [
    ['missing-translation', 'base/element/plural.json', 'strarray "s" is not translated in fr'],
    ['missing-translation', 'base/element/string.json', 'string "a" is not translated in fr'],
  ]],
  ['folders without a language never lack translations', {
    'base/element/string.json': strings(['a', 'A']),
    'dark/element/string.json': strings(['a', 'dark A']),
    'CN/element/color.json': element(group('color', [['fg', '#000']])),
  }, [
    ['no-default', 'CN/element/color.json', 'color "fg" of CN has no default: base does not define it'],
  ]],
  ['without a base folder every qualified entry lacks its default', {
    'zh_CN/element/string.json': strings(['a', '甲']),
    'rawfile/element/string.json': strings(['raw', 'x']),
  }, [
    ['no-default', 'zh_CN/element/string.json', 'string "a" of zh_CN has no default: base does not define it'],
  ]],
  ['a default of another type does not count', {
    'base/element/color.json': element(group('color', [['a', '#000']])),
    'dark/element/string.json': strings(['a', 'A']),
  }, [
    ['no-default', 'dark/element/string.json', 'string "a" of dark has no default: base does not define it'],
  ]],
  ['duplicates within one file and across files, each place reported', {
    'base/element/string.json': strings(['a', '1'], ['a', '2']),
    'base/element/more.json': strings(['a', '3'], ['b', 'B']),
    'dark/element/string.json': strings(['b', 'x']),
    'dark/element/other.json': element(group('color', [['b', '#000']])),
  }, [
    ['duplicate-definition', 'base/element/more.json', 'string "a" is defined 3 times in base'],
    ['duplicate-definition', 'base/element/string.json', 'string "a" is defined 3 times in base'],
    ['duplicate-definition', 'base/element/string.json', 'string "a" is defined 3 times in base'],
    ['no-default', 'dark/element/other.json', 'color "b" of dark has no default: base does not define it'],
  ]],
  ['only real sub-folders whose names the model rejects are invalid', {
    'base/element/string.json': strings(['a', 'A']),
    'zh-CN/element/string.json': strings(['a', 'x']),
    'Base/.keep': '',
    '_/.keep': '',
    '.git/.keep': '',
    'media/.keep': '',
    'en_US/.keep': '',
    'notes.txt': 'a file, not a folder',
  }, [
    ['invalid-qualifier-folder', 'Base', '"Base" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list'],
    ['invalid-qualifier-folder', '_', '"_" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list'],
    ['invalid-qualifier-folder', 'media', '"media" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list'],
    ['invalid-qualifier-folder', 'zh-CN', '"zh-CN" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list'],
  ]],
  ['an element file is judged by the JSON5 reader', {
    'base/element/json5.json': '// comments and trailing commas are JSON5\n{ "string": [{ "name": "a", "value": "A", },], }',
    'base/element/broken.json': '{ "string": [{ "name": "b", "value": "B" }] ',
    'base/element/empty.json': '',
  }, [
    ['invalid-element-file', 'base/element/broken.json', 'not a well-formed element file: unexpected end of text'],
    ['invalid-element-file', 'base/element/empty.json', 'not a well-formed element file: the file is empty'],
  ]],
];

test('each check finds what its rule says and nothing else', () => {
  for (const [label, tree, expected] of CASES) {
    assert.deepEqual(findings(rootWith(tree)), expected, label);
  }
});

test('severities and related places follow the codes', () => {
  const ws = rootWith({
    'base/element/string.json': strings(['a', '1'], ['a', '2'], ['t', 'T']),
    'de/element/string.json': strings(['x', 'X']),
    'oops/.keep': '',
  });
  const diagnostics = ResourceIndex.build(ws).diagnostics();
  const severity = Object.fromEntries(diagnostics.map((d) => [d.code, d.severity]));
  assert.deepEqual(severity, {
    'duplicate-definition': DiagnosticSeverity.Error,
    'missing-translation': DiagnosticSeverity.Warning,
    'no-default': DiagnosticSeverity.Error,
    'invalid-qualifier-folder': DiagnosticSeverity.Warning,
  });
  const missing = diagnostics.filter((d) => d.code === 'missing-translation');
  assert.deepEqual(missing.map((d) => d.message).sort(), ['string "a" is not translated in de', 'string "t" is not translated in de']);
  assert.deepEqual(missing[0].relatedInformation.map((r) => [new URL(r.location.uri).pathname, r.message]),
    [[path.join(ws, 'm/src/main/resources/de/element/string.json'), 'de lacks it']]);
});

test('a file the model cannot read as UTF-8 is reported as such', () => {
  const ws = rootWith({ 'base/element/string.json': strings(['a', 'A']) });
  fs.writeFileSync(path.join(ws, 'm/src/main/resources/base/element/latin1.json'), Buffer.from([0x7b, 0x22, 0xe9, 0x22, 0x7d]));
  assert.deepEqual(findings(ws), [['invalid-element-file', 'base/element/latin1.json', 'not a well-formed element file: the file is not readable UTF-8 text']]);
});
