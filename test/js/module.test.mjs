// Module and Product: resolving "modules" entries, module names, targets and their folders.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { addon, tempDir, writeTree, detectorFor, throwsWith } from './helpers.mjs';

const { Project, Module, Product } = addon;

function projectWith(modules, tree = {}) {
  const ws = writeTree(tempDir(), { 'app/build-profile.json5': JSON.stringify({ app: {}, modules }), ...tree });
  const project = Project.create(detectorFor(ws), path.join(ws, 'app'));
  return { ws, app: path.join(ws, 'app'), project };
}

test('srcPath entries resolve against the project folder', () => {
  const { ws, app, project } = projectWith(
    [{ srcPath: './entry' }, { srcPath: '../shared/lib' }, { srcPath: 'entry/../feature//' }, { srcPath: './missing' },
      { srcPath: './nomodule' }, { srcPath: './entry', name: 'again' }],
    {
      'app/entry/build-profile.json5': '{ name: "entry", targets: [] }',
      'app/feature/build-profile.json5': '{ targets: [] }',
      'shared/lib/build-profile.json5': '{ name: 7, targets: [] }',
      'app/nomodule/build-profile.json5': '{ name: "x" }',
    });
  const modules = Module.findAll(project);
  assert.deepEqual(modules.map((m) => m.getUri().fsPath()),
    [`${app}/entry`, `${ws}/shared/lib`, `${app}/feature`, `${app}/entry`]);
  assert.deepEqual(modules.map((m) => m.getModuleName()), ['entry', '', '', 'entry']);
  assert.notEqual(modules[0], modules[3]);
  for (const m of modules) assert.equal(m.getProject(), project);
  assert.equal(modules[0].getBuildProfileUri().fsPath(), `${app}/entry/build-profile.json5`);
});

test('an entry without a string srcPath names the project folder itself', () => {
  const { app, project } = projectWith([{ name: 'x' }, 5, { srcPath: 3 }]);
  assert.deepEqual(Module.findAll(project), []);
  fs.writeFileSync(path.join(app, 'build-profile.json5'), '{ app: {}, modules: [{}, 5, { srcPath: 3 }], targets: [] }');
  Project.reload(project);
  assert.deepEqual(Module.findAll(project).map((m) => m.getUri().fsPath()), [app, app, app]);
});

test('absolute and escaping srcPath values are followed', () => {
  const other = writeTree(tempDir(), { 'm/build-profile.json5': '{ targets: [] }' });
  const { project } = projectWith([{ srcPath: path.join(other, 'm') }, { srcPath: '../../../../../../../../..' }]);
  const modules = Module.findAll(project);
  assert.equal(modules[0].getUri().fsPath(), path.join(other, 'm'));
});

test('Module.create accepts any module folder; relative text is not resolved', () => {
  const elsewhere = writeTree(tempDir(), { 'build-profile.json5': '{ name: "lone", targets: [] }' });
  const { project } = projectWith([]);
  const module = Module.create(project, elsewhere);
  assert.equal(module.getModuleName(), 'lone');
  assert.equal(module.getProject(), project);
  assert.equal(Module.create(project, 'entry'), null);
  throwsWith(assert, () => Module.findAll({}), 'Unwrap value [zelvo_project_detector::project::Project] from class Reference failed');
  throwsWith(assert, () => Module.findAll(detectorFor('/')), 'Unwrap value [zelvo_project_detector::project::Project] from class Reference failed');
});

test('reload changes the profile but not the module name; Project.reload adds modules', () => {
  const { app, project } = projectWith([{ srcPath: './entry' }], { 'app/entry/build-profile.json5': '{ name: "a", targets: [] }', 'app/more/build-profile.json5': '{ targets: [] }' });
  const [module] = Module.findAll(project);
  fs.writeFileSync(path.join(app, 'entry/build-profile.json5'), '{ name: "b", targets: [{ name: "t" }] }');
  assert.equal(Module.reload(module), undefined);
  assert.equal(module.getModuleName(), 'a');
  assert.deepEqual(module.getParsedBuildProfile().targets, [{ name: 't' }]);
  fs.writeFileSync(path.join(app, 'build-profile.json5'), JSON.stringify({ app: {}, modules: [{ srcPath: './entry' }, { srcPath: './more' }] }));
  assert.equal(Module.findAll(project).length, 1);
  Project.reload(project);
  assert.equal(Module.findAll(project).length, 2);
  throwsWith(assert, () => Module.reload(project), 'Failed to recover `Module` type from napi value');
});

function moduleWith(targets) {
  const { app, project } = projectWith([{ srcPath: './entry' }], { 'app/entry/build-profile.json5': JSON.stringify({ targets }) });
  return { folder: path.join(app, 'entry'), module: Module.findAll(project)[0] };
}
const paths = (uris) => uris.map((u) => u.fsPath());

test('one product per target, named by its string "name"', () => {
  const { module } = moduleWith([5, 'x', { source: {} }, { name: 'phone' }, { name: 'phone', v: 2 }]);
  const products = Product.findAll(module);
  assert.deepEqual(products.map((p) => p.getName()), ['', '', '', 'phone', 'phone']);
  assert.equal(products[0].getCurrentTargetConfig(), 5);
  assert.equal(products[2].getCurrentTargetConfig(), 5);
  assert.deepEqual(products[4].getCurrentTargetConfig(), { name: 'phone' });
  assert.equal(products[0].getModule(), module);
  assert.notEqual(Product.findAll(module)[0], products[0]);
  throwsWith(assert, () => Product.findAll({}), 'Unwrap value [zelvo_project_detector::module::Module] from class Reference failed');
  throwsWith(assert, () => Product.findAll(addon.Uri.parse('file:///')), 'Unwrap value [zelvo_project_detector::module::Module] from class Reference failed');
});

test('source and resource folders: listed, or the defaults of the product name', () => {
  const { folder, module } = moduleWith([
    { name: 'default' },
    { name: 'phone' },
    { name: 'Default' },
    { name: '' },
    { name: 'listed', source: { sourceRoots: ['./src/main', '../common/src', 7, '/abs/x/'] }, resource: { directories: [] } },
    { name: '/rooted' },
  ]);
  const [def, phone, upper, empty, listed, rooted] = Product.findAll(module);
  const entry = folder;
  assert.deepEqual(paths(def.getSourceDirectories()), [`${entry}/src/main`]);
  assert.deepEqual(paths(def.getResourceDirectories()), [`${entry}/src/main/resources`]);
  assert.deepEqual(paths(phone.getSourceDirectories()), [`${entry}/src/phone`]);
  assert.deepEqual(paths(upper.getResourceDirectories()), [`${entry}/src/Default/resources`]);
  assert.deepEqual(paths(empty.getSourceDirectories()), [`${entry}/src`]);
  assert.deepEqual(paths(empty.getResourceDirectories()), [`${entry}/src/resources`]);
  assert.deepEqual(paths(listed.getSourceDirectories()),
    [`${entry}/src/main`, `${path.dirname(entry)}/common/src`, entry, '/abs/x']);
  assert.deepEqual(paths(listed.getResourceDirectories()), [`${entry}/src/listed/resources`]);
  assert.deepEqual(paths(rooted.getSourceDirectories()), ['/rooted']);
});

test('a target that is null has a product with no folders', () => {
  const { module } = moduleWith([null, { name: 'default' }]);
  const [unnamed] = Product.findAll(module);
  assert.equal(unnamed.getName(), '');
  assert.equal(unnamed.getCurrentTargetConfig(), null);
  assert.deepEqual(unnamed.getSourceDirectories(), []);
  assert.deepEqual(unnamed.getResourceDirectories(), []);
  assert.deepEqual(addon.Resource.findAll(unnamed), []);
});

test('after the module drops a target its product answers empty', () => {
  const { folder, module } = moduleWith([{ name: 'tablet' }]);
  const [tablet] = Product.findAll(module);
  fs.writeFileSync(path.join(folder, 'build-profile.json5'), '{ targets: [] }');
  Module.reload(module);
  assert.equal(tablet.getCurrentTargetConfig(), null);
  assert.deepEqual(tablet.getSourceDirectories(), []);
  assert.deepEqual(tablet.getResourceDirectories(), []);
  assert.equal(tablet.getName(), 'tablet');
  assert.deepEqual(Product.findAll(module), []);
});
