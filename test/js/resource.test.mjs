// Resource, ResourceDirectory and ElementDirectory.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { addon, throwsWith, listingOrder } from './helpers.mjs';
import { productsWith, resourceDirectoryWith } from './road.mjs';

const { Resource, ResourceDirectory, ElementDirectory } = addon;
const fsPaths = (objects) => objects.map((o) => o.getUri().fsPath());

test('Resource.findAll: listed existing folders, else the default whether it exists or not', () => {
  const { ws, entry, products } = productsWith([
    { name: 'default' },
    { name: 'phone', resource: { directories: [] } },
    { name: 'listed', resource: { directories: ['./res', '../common/res', 'missing', 7, './file.txt', './res'] } },
    { name: 'none', resource: { directories: ['./missing'] } },
  ], { 'entry/res/': null, 'common/res/': null, 'entry/file.txt': 'x' });
  const [def, phone, listed, none] = products;
  assert.deepEqual(fsPaths(Resource.findAll(def)), [`${entry}/src/main/resources`]);
  assert.deepEqual(fsPaths(Resource.findAll(phone)), [`${entry}/src/phone/resources`]);
  assert.deepEqual(fsPaths(Resource.findAll(listed)), [`${entry}/res`, `${ws}/common/res`, entry, `${entry}/res`]);
  assert.deepEqual(Resource.findAll(none), []);
  assert.equal(Resource.findAll(def)[0].getProduct(), def);
});

test('Resource.findAll of a product whose target is gone is empty', () => {
  const { entry, module, products } = productsWith([{ name: 'gone' }]);
  fs.writeFileSync(path.join(entry, 'build-profile.json5'), '{ targets: [] }');
  addon.Module.reload(module);
  assert.deepEqual(Resource.findAll(products[0]), []);
});

test('Resource.create follows links and refuses files', () => {
  const { entry, products } = productsWith([{ name: 'default' }], { 'entry/dir/': null, 'entry/file': 'x' });
  fs.symlinkSync(path.join(entry, 'dir'), path.join(entry, 'link'));
  const [product] = products;
  assert.equal(Resource.create(product, path.join(entry, 'link')).getUri().fsPath(), `${entry}/link`);
  assert.equal(Resource.create(product, path.join(entry, 'file')), null);
  assert.equal(Resource.create(product, path.join(entry, 'nothing')), null);
  throwsWith(assert, () => Resource.findAll({}), 'Unwrap value [zelvo_project_detector::product::Product] from class Reference failed');
  throwsWith(assert, () => Resource.prototype.getUri.call(product), 'Failed to unwrap exclusive reference of `Resource` type from napi value');
});

test('ResourceDirectory.findAll lists admissible folders in listing order', () => {
  const names = ['base', 'rawfile', 'resfile', 'en_US', 'zh_CN', 'dark', 'media', '.git', 'en-US', 'Base'];
  const tree = Object.fromEntries(names.map((n) => [`entry/src/main/resources/${n}/`, null]));
  tree['entry/src/main/resources/zh_TW'] = 'a file';
  const { entry, products } = productsWith([{ name: 'default' }], tree);
  const root = path.join(entry, 'src/main/resources');
  fs.mkdirSync(path.join(root, 'target'));
  fs.symlinkSync(path.join(root, 'target'), path.join(root, 'zh_HK'));
  const [resource] = Resource.findAll(products[0]);
  const expected = listingOrder(root).filter((n) => ['base', 'rawfile', 'resfile', 'en_US', 'zh_CN', 'dark'].includes(n));
  const found = ResourceDirectory.findAll(resource);
  assert.deepEqual(found.map((d) => path.basename(d.getUri().fsPath())), expected);
  assert.equal(found[0].getResource(), resource);
  assert.notEqual(ResourceDirectory.create(resource, path.join(root, 'zh_HK')), null);
});

test('ResourceDirectory.create checks the folder and its name', () => {
  const { entry, resource } = resourceDirectoryWith({
    'entry/src/main/resources/foo/': null,
    'entry/src/main/resources/zh_CN/': null,
    'entry/src/main/resources/file/zh_CN': 'x',
  });
  const root = path.join(entry, 'src/main/resources');
  assert.equal(ResourceDirectory.create(resource, path.join(root, 'foo')), null);
  assert.equal(ResourceDirectory.create(resource, path.join(root, 'nothing')), null);
  assert.equal(ResourceDirectory.create(resource, path.join(root, 'file/zh_CN')), null);
  assert.equal(ResourceDirectory.create(resource, `${root}/zh_CN/`).getUri().fsPath(), `${root}/zh_CN`);
  assert.equal(ResourceDirectory.findAll(Resource.create(resource.getProduct(), path.join(root, 'foo'))).length, 0);
});

test('getQualifiers: the special name as a string, else typed records', () => {
  const tree = {};
  for (const name of ['base', 'zh_CN', 'mcc460_mnc11', 'rawfile']) tree[`entry/src/main/resources/${name}/`] = null;
  const { entry, resource } = resourceDirectoryWith(tree);
  const qualifiersOf = (name) =>
    ResourceDirectory.create(resource, path.join(entry, 'src/main/resources', name)).getQualifiers();
  assert.equal(qualifiersOf('base'), 'base');
  assert.equal(qualifiersOf('rawfile'), 'rawfile');
  assert.deepEqual(qualifiersOf('zh_CN'), [
    { qualifier_type: 'LanguageCode', qualifier_value: 'zh' },
    { qualifier_type: 'RegionCode', qualifier_value: 'CN' },
  ]);
  assert.deepEqual(qualifiersOf('mcc460_mnc11'), [
    { qualifier_type: 'MCC', qualifier_value: 'mcc460' },
    { qualifier_type: 'MNC', qualifier_value: 'mnc11' },
  ]);
  assert.deepEqual(Object.keys(qualifiersOf('zh_CN')[0]), ['qualifier_type', 'qualifier_value']);
});

test('ElementDirectory.from finds the "element" folder, through links', () => {
  const { entry, resource, directory } = resourceDirectoryWith({
    'entry/src/main/resources/base/element/': null,
    'entry/src/main/resources/zh_CN/element': 'a file',
    'entry/src/main/resources/dark/Element/': null,
    'entry/src/main/resources/en_US/': null,
    'target/': null,
  });
  const root = path.join(entry, 'src/main/resources');
  const element = ElementDirectory.from(directory);
  assert.equal(element.getUri().fsPath(), `${root}/base/element`);
  assert.equal(element.getResourceDirectory(), directory);
  assert.notEqual(ElementDirectory.from(directory), element);
  const at = (name) => ResourceDirectory.create(resource, path.join(root, name));
  assert.equal(ElementDirectory.from(at('zh_CN')), null);
  assert.equal(ElementDirectory.from(at('dark')), null);
  assert.equal(ElementDirectory.from(at('en_US')), null);
  fs.symlinkSync(path.join(entry, '../target'), path.join(root, 'en_US/element'));
  assert.notEqual(ElementDirectory.from(at('en_US')), null);
  throwsWith(assert, () => ElementDirectory.from(resource),
    'Unwrap value [zelvo_project_detector::resource_directory::ResourceDirectory] from class Reference failed');
});
