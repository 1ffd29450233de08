// The tooling entry point on the example workspace: the index and the resource checks, compared
// with expectations written from the files by hand; lookups, entryAt, the worker build, errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import * as toolingEsm from '../../tooling/index.mjs';
import { addon, tempDir, writeTree } from './helpers.mjs';

const require = createRequire(import.meta.url);
const tooling = require('../../tooling/index.js');
const { ResourceIndex, DiagnosticSeverity } = tooling;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const example = path.join(root, 'examples/workspace');
const travel = path.join(example, 'travel');
const uriOf = (relative) => addon.Uri.file(path.join(travel, relative)).toString();

const MAIN = 'entry/src/main/resources';
const WIDGETS = 'widgets/src/main/resources';
const MCC = 'mcc460_mnc11_zh_Hans_CN-vertical-phone-dark-xxldpi';

// key, element file below travel/, folder, value, line and character of the name's opening quote.
const EXPECTED_DEFINITIONS = [
  ['app.color.background', `${MAIN}/base/element/color.json`, 'base', '#FFFFFF', 3, 14],
  ['app.color.background', `${MAIN}/en_US-dark/element/color.json`, 'en_US-dark', '#000000', 0, 22],
  ['app.color.primary', `${MAIN}/base/element/color.json`, 'base', '#0A59F7', 2, 14],
  // The first entry of the broken file sits inside the parser's error node and is lost.
  ['app.float.card_gap', `${WIDGETS}/base/element/float.json`, 'base', '8vp', 3, 14],
  ['app.string.app_name', `${MAIN}/base/element/string.json`, 'base', 'Travel', 2, 14],
  ['app.string.app_name', `${MAIN}/zh_CN/element/string.json`, 'zh_CN', '旅行', 2, 14],
  ['app.string.carrier_note', `${MAIN}/${MCC}/element/string.json`, MCC, '已连接到运营商网络', 0, 23],
  ['app.string.greeting', `${MAIN}/base/element/string.json`, 'base', 'Welcome, traveller! ✈', 3, 14],
  ['app.string.greeting', `${MAIN}/zh_CN/element/string.json`, 'zh_CN', '欢迎，旅行者！🧳', 3, 14],
  ['app.string.layout_hint', 'entry/src/tablet/resources/base/element/string.json', 'base', 'Two panes — größer', 0, 23],
  ['app.string.price', `${MAIN}/base/element/string.json`, 'base', '5 €', 4, 14],
  ['app.string.widget_footer', `${WIDGETS}/de_DE/element/string.json`, 'de_DE', 'Gute Fahrt! 🚆', 3, 14],
  ['app.string.widget_hint', `${WIDGETS}/base/element/extra.json`, 'base', 'Tap to open your itinerary', 2, 14],
  ['app.string.widget_title', `${WIDGETS}/base/element/extra.json`, 'base', 'Upcoming trip', 3, 14],
  ['app.string.widget_title', `${WIDGETS}/base/element/string.json`, 'base', 'Next trip', 0, 23],
  ['app.string.widget_title', `${WIDGETS}/de_DE/element/string.json`, 'de_DE', 'Nächste Reise', 2, 14],
];

// code, severity, file or folder below travel/, line, character, message.
const W = DiagnosticSeverity.Warning;
const E = DiagnosticSeverity.Error;
const EXPECTED_DIAGNOSTICS = [
  ['missing-translation', W, `${MAIN}/base/element/string.json`, 2, 14, 'string "app_name" is not translated in zh_Hans_CN'],
  ['missing-translation', W, `${MAIN}/base/element/string.json`, 3, 14, 'string "greeting" is not translated in zh_Hans_CN'],
  ['missing-translation', W, `${MAIN}/base/element/string.json`, 4, 14, 'string "price" is not translated in zh_CN'],
  ['missing-translation', W, `${MAIN}/base/element/string.json`, 4, 14, 'string "price" is not translated in zh_Hans_CN'],
  ['no-default', E, `${MAIN}/${MCC}/element/string.json`, 0, 23, `string "carrier_note" of ${MCC} has no default: base does not define it`],
  ['invalid-qualifier-folder', W, `${MAIN}/media`, 0, 0, '"media" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list'],
  ['missing-translation', W, `${WIDGETS}/base/element/extra.json`, 2, 14, 'string "widget_hint" is not translated in de_DE'],
  ['duplicate-definition', E, `${WIDGETS}/base/element/extra.json`, 3, 14, 'string "widget_title" is defined 2 times in base'],
  ['invalid-element-file', E, `${WIDGETS}/base/element/float.json`, 3, 4, "not a well-formed element file: expected ',' or ']'"],
  ['duplicate-definition', E, `${WIDGETS}/base/element/string.json`, 0, 23, 'string "widget_title" is defined 2 times in base'],
  ['no-default', E, `${WIDGETS}/de_DE/element/string.json`, 3, 14, 'string "widget_footer" of de_DE has no default: base does not define it'],
  ['invalid-qualifier-folder', W, `${WIDGETS}/zh-CN`, 0, 0, '"zh-CN" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list'],
];

const index = ResourceIndex.build(example);

test('the example workspace index holds exactly the hand-listed definitions', () => {
  const got = [];
  for (const key of index.keys()) {
    for (const d of index.definitions(key)) {
      got.push([d.key, path.relative(travel, d.path), d.folder.name, d.value, d.nameRange.start.line, d.nameRange.start.character]);
    }
  }
  const order = (a, b) => (a[0] + a[1] < b[0] + b[1] ? -1 : 1);
  assert.deepEqual(got.sort(order), [...EXPECTED_DEFINITIONS].sort(order));
  assert.deepEqual(index.keys(), [...new Set(EXPECTED_DEFINITIONS.map((row) => row[0]))]);
});

test('a definition says where it came from: module, products, resource root, folder and qualifiers', () => {
  const [zh] = index.definitions('$string:app_name').filter((d) => d.folder.name === 'zh_CN');
  assert.equal(zh.key, 'app.string.app_name');
  assert.equal(zh.reference, '$string:app_name');
  assert.equal(zh.type, 'string');
  assert.equal(zh.name, 'app_name');
  assert.equal(zh.uri, uriOf(`${MAIN}/zh_CN/element/string.json`));
  assert.deepEqual(zh.module, { name: 'entry', uri: uriOf('entry') });
  assert.equal(zh.product, 'default');
  // The main resource root belongs to both products of entry: it is indexed once.
  assert.deepEqual(zh.products, [{ module: 'entry', product: 'default' }, { module: 'entry', product: 'tablet' }]);
  assert.equal(zh.resource, uriOf(MAIN));
  assert.deepEqual(zh.folder, {
    name: 'zh_CN',
    uri: uriOf(`${MAIN}/zh_CN`),
    qualifiers: [
      { qualifier_type: 'LanguageCode', qualifier_value: 'zh' },
      { qualifier_type: 'RegionCode', qualifier_value: 'CN' },
    ],
  });
  assert.deepEqual(zh.nameRange, { start: { line: 2, character: 14 }, end: { line: 2, character: 24 } });
  assert.deepEqual(zh.valueRange, { start: { line: 2, character: 35 }, end: { line: 2, character: 39 } });
  // The model's own offsets, unchanged.
  const text = [...fs.readFileSync(zh.path, 'utf8')];
  assert.equal(text.slice(zh.nameOffsets.start, zh.nameOffsets.end).join(''), '"app_name"');
  assert.equal(text.slice(zh.valueOffsets.start, zh.valueOffsets.end).join(''), '"旅行"');
  const [tablet] = index.definitions('app.string.layout_hint');
  assert.equal(tablet.product, 'tablet');
  assert.equal(tablet.folder.qualifiers, 'base');
});

test('both reference forms find the same definitions; unknown keys find none', () => {
  assert.deepEqual(index.definitions('app.string.widget_title'), index.definitions('$string:widget_title'));
  assert.equal(index.definitions('app.string.widget_title').length, 3);
  for (const key of ['app.string.nothing', '$color:app_name', 'app.string.', '$:']) {
    assert.deepEqual(index.definitions(key), [], key);
  }
});

test('the example workspace diagnostics are exactly the hand-listed ones', () => {
  const got = index.diagnostics().map((d) => [d.code, d.severity, path.relative(travel, addon.Uri.parse(d.uri).fsPath()),
    d.range.start.line, d.range.start.character, d.message]);
  assert.deepEqual(got, EXPECTED_DIAGNOSTICS);
  for (const d of index.diagnostics()) {
    assert.equal(d.source, 'zelvo');
    assert.ok(d.resource === uriOf(MAIN) || d.resource === uriOf(WIDGETS), d.resource);
  }
});

test('a duplicate is reported at each place with the other place related', () => {
  const duplicates = index.diagnostics().filter((d) => d.code === 'duplicate-definition');
  assert.equal(duplicates.length, 2);
  const [a, b] = duplicates;
  assert.deepEqual(a.relatedInformation, [{ location: { uri: b.uri, range: b.range }, message: 'also defined here' }]);
  assert.deepEqual(b.relatedInformation, [{ location: { uri: a.uri, range: a.range }, message: 'also defined here' }]);
});

test('entryAt finds the entry under a position or an offset, on its name or its value', () => {
  const file = uriOf(`${MAIN}/base/element/string.json`);
  const cases = [
    [{ line: 4, character: 14 }, 'app.string.price', 'name'],     // the opening quote
    [{ line: 4, character: 21 }, 'app.string.price', 'name'],     // just past the closing quote
    [{ line: 4, character: 33 }, 'app.string.price', 'value'],
    [{ line: 4, character: 5 }, null, null],                      // the brace before the entry
    [{ line: 0, character: 0 }, null, null],
    [{ line: 99, character: 0 }, null, null],                     // past the end
  ];
  for (const [position, key, part] of cases) {
    const found = index.entryAt(file, position);
    assert.equal(found?.definition.key ?? null, key, JSON.stringify(position));
    assert.equal(found?.part ?? null, part, JSON.stringify(position));
  }
  const [price] = index.definitions('app.string.price');
  assert.equal(index.entryAt(file, price.valueOffsets.start).part, 'value');
  assert.equal(index.entryAt(addon.Uri.parse(file), price.nameOffsets.end).definition.key, 'app.string.price');
  assert.equal(index.entryAt(price.path, price.nameOffsets.start).definition.value, '5 €');
});

test('the index built in a worker holds the same data and answers the same', async () => {
  const remote = await ResourceIndex.buildInWorker(addon.Uri.file(example).toString());
  assert.deepEqual(remote.toJSON(), index.toJSON());
  assert.deepEqual(remote.keys(), index.keys());
  for (const key of index.keys()) assert.deepEqual(remote.definitions(key), index.definitions(key));
  assert.deepEqual(remote.diagnostics(), index.diagnostics());
});

test('bad input gives clear errors', async () => {
  const outside = path.join(root, 'package.json');
  const cases = [
    [() => index.definitions('title'), /not a resource reference: "title" \(expected app\.<type>\.<name> or \$<type>:<name>\)/, 'ERR_INVALID_REFERENCE'],
    [() => index.definitions('string:title'), /not a resource reference/, 'ERR_INVALID_REFERENCE'],
    [() => index.definitions(42), /a reference is a string/, undefined],
    [() => index.entryAt(outside, 0), /not in the index: .*package\.json/, 'ERR_NOT_INDEXED'],
    [() => index.entryAt('https://host/a.json', 0), /must be a path or a file URI/, 'ERR_INVALID_URI'],
    [() => index.entryAt(uriOf(`${MAIN}/base/element/string.json`), { line: -1, character: 0 }), /a line must be a non-negative integer/, undefined],
    [() => index.refresh(outside), /not in the index: .*package\.json lies in no indexed element folder/, 'ERR_NOT_INDEXED'],
    [() => ResourceIndex.build(path.join(example, 'missing')), /no such folder: .*missing/, 'ENOENT'],
    [() => ResourceIndex.build(outside), /not a folder: .*package\.json/, 'ENOTDIR'],
    [() => ResourceIndex.build(''), /the workspace folder is a path or a file URI/, undefined],
  ];
  for (const [fn, message, code] of cases) {
    assert.throws(fn, (error) => {
      assert.match(error.message, message);
      assert.equal(error.code, code);
      return true;
    });
  }
  await assert.rejects(ResourceIndex.buildInWorker(path.join(example, 'missing')), { code: 'ENOENT', message: /no such folder/ });
});

test('a file that has vanished cannot be refreshed, and the index keeps its entries', () => {
  const ws = writeTree(tempDir(), {
    'build-profile.json5': '{ app: {}, modules: [{ srcPath: "./m" }] }',
    'm/build-profile.json5': '{ targets: [{ name: "default" }] }',
    'm/src/main/resources/base/element/string.json': '{ "string": [{ "name": "a", "value": "A" }] }',
  });
  const file = path.join(ws, 'm/src/main/resources/base/element/string.json');
  const local = ResourceIndex.build(ws);
  fs.rmSync(file);
  assert.throws(() => local.refresh(file), { code: 'ENOENT', message: /cannot refresh .*string\.json: the file no longer exists/ });
  assert.equal(local.definitions('app.string.a').length, 1);
  local.refresh();
  assert.deepEqual(local.keys(), []);
});

test('the ES module face exports the same functions', () => {
  for (const name of Object.keys(tooling)) assert.equal(toolingEsm[name], tooling[name], name);
  assert.equal(toolingEsm.default, tooling);
});
