// ElementJsonFile and ElementJsonFileReference.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { addon, throwsWith, listingOrder } from './helpers.mjs';
import { resourceDirectoryWith } from './road.mjs';

const { ElementDirectory, ElementJsonFile, ElementJsonFileReference } = addon;

function elementFolder(files) {
  const tree = { 'entry/src/main/resources/base/element/': null };
  for (const [name, content] of Object.entries(files)) tree[`entry/src/main/resources/base/element/${name}`] = content;
  const { directory, entry } = resourceDirectoryWith(tree);
  return { element: ElementDirectory.from(directory), folder: path.join(entry, 'src/main/resources/base/element') };
}

const EXAMPLE = '{"string": [{"name": "title", "value": "Café"}, {"name": "ok", "value": "OK"}]}';

test('findAll lists regular ".json" files only', () => {
  const { element, folder } = elementFolder({ 'a.json': '{}', 'b.JSON': '{}', '.json': '{}', 'c.json.bak': '{}', 'd.json/': null, 'f.json': '{}' });
  fs.symlinkSync(path.join(folder, 'a.json'), path.join(folder, 'e.json'));
  const files = ElementJsonFile.findAll(element);
  const expected = listingOrder(folder).filter((n) => n === 'a.json' || n === 'f.json');
  assert.deepEqual(files.map((f) => addon.Uri.basename(f.getUri())), expected);
  assert.equal(files[0].getElementDirectory(), element);
  assert.notEqual(ElementJsonFile.create(element, path.join(folder, 'e.json')), null);
  assert.notEqual(ElementJsonFile.create(element, path.join(folder, '.json')), null);
  assert.equal(ElementJsonFile.create(element, path.join(folder, 'b.JSON')), null);
  assert.equal(ElementJsonFile.create(element, path.join(folder, 'd.json')), null);
  assert.equal(ElementJsonFile.create(element, path.join(folder, 'none.json')), null);
  throwsWith(assert, () => ElementJsonFile.findAll({}),
    'Unwrap value [zelvo_project_detector::element_directory::ElementDirectory] from class Reference failed');
});

test('content is read once; reload refreshes it, also to empty', () => {
  const { element, folder } = elementFolder({ 'a.json': '{"x": 1}', 'bad.json': Buffer.from([0x7b, 0xff, 0x7d]) });
  const [file] = ElementJsonFile.findAll(element).filter((f) => f.getUri().fsPath().endsWith('a.json'));
  fs.writeFileSync(path.join(folder, 'a.json'), '{"x": 2}');
  assert.equal(file.getContent(), '{"x": 1}');
  assert.deepEqual(file.parse(), { x: 1 });
  assert.equal(ElementJsonFile.reload(file), undefined);
  assert.deepEqual(file.parse(), { x: 2 });
  fs.rmSync(path.join(folder, 'a.json'));
  ElementJsonFile.reload(file);
  assert.equal(file.getContent(), '');
  assert.equal(ElementJsonFile.create(element, path.join(folder, 'bad.json')).getContent(), '');
  throwsWith(assert, () => ElementJsonFile.reload(element), 'Failed to recover `ElementJsonFile` type from napi value');
});

test('parse throws an error naming the file and the place where the text breaks', () => {
  const { element, folder } = elementFolder({ 'broken.json': '{\n  "a": [1,\n  }' , 'empty.json': '' });
  for (const name of ['broken.json', 'empty.json']) {
    const file = ElementJsonFile.create(element, path.join(folder, name));
    assert.throws(() => file.parse(), (error) => {
      assert.match(error.message, new RegExp(`${name}.*line \\d+, column \\d+`));
      return true;
    });
  }
});

test('a FIFO named like an element file is never read', { skip: process.platform !== 'linux' }, () => {
  const { element, folder } = elementFolder({ 'a.json': '{}' });
  spawnSync('mkfifo', [path.join(folder, 'pipe.json')]);
  assert.equal(ElementJsonFile.create(element, path.join(folder, 'pipe.json')), null);
  const [file] = ElementJsonFile.findAll(element);
  fs.rmSync(path.join(folder, 'a.json'));
  spawnSync('mkfifo', [path.join(folder, 'a.json')]);
  ElementJsonFile.reload(file);
  assert.equal(file.getContent(), '');
});

function referencesOf(text) {
  const { element, folder } = elementFolder({ 'x.json': text });
  const file = ElementJsonFile.create(element, path.join(folder, 'x.json'));
  return { file, refs: ElementJsonFileReference.findAll(file) };
}
const summary = (r) => [r.getElementType(), r.getNameText(), r.getValueText(), r.getNameStart(), r.getNameEnd(), r.getValueStart(), r.getValueEnd()];

test('references carry types, names, values and character offsets', () => {
  const { file, refs } = referencesOf(EXAMPLE);
  assert.deepEqual(refs.map(summary), [['string', 'title', 'Café', 21, 28, 39, 45], ['string', 'ok', 'OK', 57, 61, 72, 76]]);
  const [first] = refs;
  assert.equal(first.getFullElementType(), '"string"');
  assert.equal(first.getNameFullText(), '"title"');
  assert.equal(first.getValueFullText(), '"Café"');
  assert.equal(first.toEtsFormat(), 'app.string.title');
  assert.equal(first.toJsonFormat(), '$string:title');
  assert.equal(first.getElementJsonFile(), file);
  assert.notEqual(ElementJsonFileReference.findAll(file)[0], first);
});

test('entry shapes that yield a record, and those that do not', () => {
  const cases = [
    ['{"color": [{"value": "#fff", "name": "white"}]}', [['color', 'white', '#fff']]],
    ['{"s": [{"name": "a", "name": "b", "value": "v"}]}', [['s', 'b', 'v']]],
    ['{"s": [{"name": "a", "value": ["x"]}, {"name": "n", "value": 3}, {"Name": "a", "value": "v"}]}', []],
    ['{"s": {"name": "a", "value": "v"}, "t": "x", "u": 3}', []],
    ['{"a": [{"name": "1", "value": "1"}]} {"b": [{"name": "2", "value": "2"}]}', [['a', '1', '1'], ['b', '2', '2']]],
    ['{"s": [{"name" /* c */ : "a", // c\n "value": "v"}]}', [['s', 'a', 'v']]],
    ['{"s": [{"name": "a", "value": "x\\"y"}]}', [['s', 'a', 'x\\"y']]],
    ['{"": [{"name": "title", "value": "v"}]}', [['', 'title', 'v']]],
    ['[{"s": [{"name": "a", "value": "v"}]}]', []],
    ['', []],
    // Broken text: what the syntax tree still shows in shape is found, error nodes are skipped.
    ['{"s": [{"name": "a", "value": "v"}, {"name": "b", "value": ', []],
    ['{"s": [{"name": "a", "value": "v"} {"name": "b", "value": "w"}]}', [['s', 'b', 'w']]],
    ['{"s": [{"name": "a", "value": "v", }], "t": [{"name": "b", "value": "w"}]}', [['s', 'a', 'v'], ['t', 'b', 'w']]],
  ];
  for (const [text, expected] of cases) {
    assert.deepEqual(referencesOf(text).refs.map((r) => [r.getElementType(), r.getNameText(), r.getValueText()]), expected, text);
  }
  assert.equal(referencesOf('{"": [{"name": "title", "value": "v"}]}').refs[0].toEtsFormat(), 'app..title');
});

test('offsets count characters outside the Basic Multilingual Plane once', () => {
  const { refs } = referencesOf('{"s": [{"name": "😀", "value": "𝄞x"}]}');
  const [ref] = refs;
  assert.equal(ref.getNameEnd() - ref.getNameStart(), 3);
  assert.equal(ref.getValueEnd() - ref.getValueStart(), 4);
  assert.equal(ref.getNameStart(), 16);
  const name = '{"s": [{"name": "abcde", "value": "v"}]}';
  const [five] = referencesOf(name).refs;
  assert.equal(five.getNameEnd() - five.getNameStart(), 7);
});

test('a name with an escaped quote at its end keeps it', () => {
  const [ref] = referencesOf('{"s": [{"name": "a\\"", "value": "v"}]}').refs;
  assert.equal(ref.getNameText(), 'a\\"');
  assert.equal(ref.toJsonFormat(), '$s:a\\"');
});

test('references are a snapshot of the content at the time of findAll', () => {
  const { file, refs } = referencesOf(EXAMPLE);
  fs.writeFileSync(file.getUri().fsPath(), '{}');
  ElementJsonFile.reload(file);
  assert.equal(refs[0].getNameText(), 'title');
  assert.deepEqual(ElementJsonFileReference.findAll(file), []);
  throwsWith(assert, () => ElementJsonFileReference.findAll({}),
    'Unwrap value [zelvo_project_detector::files::element_json_file::ElementJsonFile] from class Reference failed');
});

test('an element file whose name is not valid UTF-8 is not found under a replaced name', () => {
  const { element, folder } = elementFolder({ 'ok.json': '{}' });
  fs.writeFileSync(Buffer.concat([Buffer.from(`${folder}/bad`), Buffer.from([0xff]), Buffer.from('.json')]), '{}');
  const names = ElementJsonFile.findAll(element).map((f) => addon.Uri.basename(f.getUri()));
  assert.deepEqual(names, ['ok.json']);
});

test('reference objects: prototype, refused `new`, and every foreign `this` refused', () => {
  const { file, refs } = referencesOf(EXAMPLE);
  const [ref] = refs;
  assert.equal(Object.getPrototypeOf(ref), ElementJsonFileReference.prototype);
  assert.ok(ref instanceof ElementJsonFileReference);
  assert.equal(Array.isArray(refs), true);
  assert.equal(Object.getPrototypeOf(refs), Array.prototype);
  assert.deepEqual(Object.keys(ref), []);
  throwsWith(assert, () => new ElementJsonFileReference(), 'Class contains no `constructor`, can not new it!');
  const methods = Object.keys(ElementJsonFileReference.prototype);
  assert.deepEqual(methods, ['getElementJsonFile', 'getElementType', 'getFullElementType', 'getNameEnd',
    'getNameFullText', 'getNameStart', 'getNameText', 'getValueEnd', 'getValueFullText', 'getValueStart',
    'getValueText', 'toEtsFormat', 'toJsonFormat']);
  const foreign = [{}, Object.create(ElementJsonFileReference.prototype), { ...ref }, new Proxy(ref, {}),
    file, addon.Uri.parse('file:///a'), 1, 'x', null, undefined, Symbol('s')];
  for (const name of methods) {
    const descriptor = Object.getOwnPropertyDescriptor(ElementJsonFileReference.prototype, name);
    assert.deepEqual([descriptor.writable, descriptor.enumerable, descriptor.configurable], [true, true, true]);
    for (const self of foreign) {
      throwsWith(assert, () => descriptor.value.call(self),
        'Failed to unwrap exclusive reference of `ElementJsonFileReference` type from napi value', 'InvalidArg');
    }
  }
  // A reference of another file is still a reference.
  const other = referencesOf('{"s": [{"name": "n", "value": "v"}]}').refs[0];
  assert.equal(ElementJsonFileReference.prototype.getNameText.call(other), 'n');
});

test('every getter of every reference of a larger file matches the text at its offsets', () => {
  const entries = [];
  for (let i = 0; i < 3000; i++) entries.push(`{"name": "n${i}😀", "value": "v\\"${'é'.repeat(i % 7)}${i}"}`);
  const text = `{"a": [${entries.slice(0, 1000).join(', ')}], "b": [${entries.slice(1000).join(',\n')}], "": [{"value": "x", "name": "y"}]}`;
  const { refs } = referencesOf(text);
  assert.equal(refs.length, 3001);
  const chars = [...text];
  const at = (start, end) => chars.slice(start, end).join('');
  refs.forEach((r, i) => {
    const type = i < 1000 ? 'a' : i < 3000 ? 'b' : '';
    assert.equal(r.getFullElementType(), `"${type}"`);
    assert.equal(r.getElementType(), type);
    assert.equal(r.getNameFullText(), at(r.getNameStart(), r.getNameEnd()));
    assert.equal(r.getValueFullText(), at(r.getValueStart(), r.getValueEnd()));
    assert.equal(r.getNameText(), r.getNameFullText().slice(1, -1));
    assert.equal(r.getValueText(), r.getValueFullText().slice(1, -1));
    assert.equal(r.toEtsFormat(), `app.${type}.${r.getNameText()}`);
    assert.equal(r.toJsonFormat(), `$${type}:${r.getNameText()}`);
  });
  assert.equal(refs[3000].getNameText(), 'y');
});

test('one 200 KB element type with 5,000 entries under it costs memory of the order of the file', () => {
  const key = 'k'.repeat(200 * 1024);
  const entries = Array.from({ length: 5000 }, (_, i) => `{"name": "n${i}", "value": "v"}`);
  const { file } = referencesOf(`{"${key}": [${entries.join(', ')}]}`);
  const before = process.memoryUsage();
  const refs = ElementJsonFileReference.findAll(file);
  const after = process.memoryUsage();
  assert.equal(refs.length, 5000);
  assert.equal(refs[4999].getElementType().length, key.length);
  const grown = (after.rss - before.rss) + (after.heapUsed - before.heapUsed);
  assert.ok(grown < 64 * 1024 * 1024, `findAll grew memory by ${grown} bytes`);
});
