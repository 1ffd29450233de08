// refresh(file) after an edit leaves the index as a fresh build of the edited workspace would
// be, for an index built on this thread and for one built in a worker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { tempDir, writeTree } from './helpers.mjs';

const require = createRequire(import.meta.url);
const { ResourceIndex } = require('../../tooling/index.js');

const entries = (rows) => JSON.stringify({ string: rows.map(([name, value]) => ({ name, value })) }, null, 2);

function workspace() {
  return writeTree(tempDir(), {
    'build-profile.json5': '{ app: {}, modules: [{ srcPath: "./m" }] }',
    'm/build-profile.json5': '{ targets: [{ name: "default" }, { name: "phone", resource: { directories: ["./src/main/resources"] } }] }',
    'm/src/main/resources/base/element/a.json': entries([['title', 'Title'], ['shared', 'A']]),
    'm/src/main/resources/base/element/b.json': entries([['shared', 'B'], ['only_b', 'b']]),
    'm/src/main/resources/zh_CN/element/a.json': entries([['title', '标题'], ['shared', '共']]),
  });
}

const A = 'm/src/main/resources/base/element/a.json';
const ZH = 'm/src/main/resources/zh_CN/element/a.json';

// name, file edited, new text (a function of the old one).
const EDITS = [
  ['a value changes', A, (t) => t.replace('"Title"', '"New title"')],
  ['an entry is renamed', A, (t) => t.replace('"title"', '"heading"')],
  ['an entry is added in front of the others', A, () => entries([['first', '1'], ['title', 'Title'], ['shared', 'A']])],
  ['a duplicate appears within the file', A, () => entries([['shared', 'A'], ['title', 'Title'], ['shared', 'again']])],
  ['the translation loses an entry', ZH, () => entries([['title', '标题']])],
  ['astral characters and other line endings move every position', A, (t) => `😀\r\n${t.replace(/\n/g, '\r')}`],
  ['the file breaks', A, (t) => t.slice(0, t.length - 3)],
  ['the file is emptied', ZH, () => ''],
];

const everyDefinition = (index) => index.keys().map((key) => [key, index.definitions(key)]);

function assertSame(actual, expected, label) {
  assert.deepEqual(actual.toJSON(), expected.toJSON(), label);
  assert.deepEqual(everyDefinition(actual), everyDefinition(expected), label);
  assert.deepEqual(actual.diagnostics(), expected.diagnostics(), label);
}

test('refresh after an edit equals a fresh build', async () => {
  for (const [label, file, edit] of EDITS) {
    const ws = workspace();
    const local = ResourceIndex.build(ws);
    const remote = await ResourceIndex.buildInWorker(ws);
    local.diagnostics();  // computed before the edit, so that a stale copy would show
    const target = path.join(ws, file);
    fs.writeFileSync(target, edit(fs.readFileSync(target, 'utf8')));
    local.refresh(target);
    remote.refresh(`file://${target}`);
    const fresh = ResourceIndex.build(ws);
    assertSame(local, fresh, `${label} (built here)`);
    assertSame(remote, fresh, `${label} (built in a worker)`);
  }
});

test('a new file in an indexed element folder joins the index', async () => {
  const ws = workspace();
  const local = ResourceIndex.build(ws);
  const remote = await ResourceIndex.buildInWorker(ws);
  const added = path.join(ws, 'm/src/main/resources/zh_CN/element/more.json');
  fs.writeFileSync(added, entries([['only_b', '乙'], ['shared', 'dup']]));
  local.refresh(added);
  remote.refresh(added);
  const fresh = ResourceIndex.build(ws);
  // Where the walk lists a new file is up to the file system: compare in path order.
  const byPath = (index) => index.toJSON().files.sort((a, b) => (a.path < b.path ? -1 : 1));
  const definitionsByPath = (index) => everyDefinition(index).map(([key, list]) => [key, list.sort((a, b) => (a.path < b.path ? -1 : 1))]);
  for (const index of [local, remote]) {
    assert.deepEqual(byPath(index), byPath(fresh));
    assert.deepEqual(definitionsByPath(index), definitionsByPath(fresh));
    assert.deepEqual(index.diagnostics(), fresh.diagnostics());
    assert.equal(index.definitions('$string:shared').length, 4);
  }
  const stray = path.join(ws, 'm/src/main/resources/zh_CN/element/notes.txt');
  fs.writeFileSync(stray, 'x');
  assert.throws(() => local.refresh(stray), { code: 'ERR_NOT_INDEXED', message: /not an element file/ });
});

test('refresh() walks the whole workspace again', () => {
  const ws = workspace();
  const index = ResourceIndex.build(ws);
  fs.rmSync(path.join(ws, ZH));
  fs.mkdirSync(path.join(ws, 'm/src/main/resources/en_US/element'), { recursive: true });
  fs.writeFileSync(path.join(ws, 'm/src/main/resources/en_US/element/a.json'), entries([['title', 'Title']]));
  index.refresh();
  assertSame(index, ResourceIndex.build(ws), 'after refresh()');
  assert.deepEqual(index.definitions('app.string.title').map((d) => d.folder.name).sort(), ['base', 'en_US']);
});

test('an index built in a worker cannot refresh a file whose module has left the workspace', async () => {
  const ws = workspace();
  const remote = await ResourceIndex.buildInWorker(ws);
  fs.writeFileSync(path.join(ws, 'm/build-profile.json5'), '{ name: "m" }');  // no "targets": no module
  assert.throws(() => remote.refresh(path.join(ws, A)), { code: 'ENOENT', message: /the folder is no longer part of the workspace/ });
  remote.refresh();
  assert.deepEqual(remote.keys(), []);
});
