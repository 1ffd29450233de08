// ProjectDetector and Project: the workspace walk, the project test, build profiles and reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { addon, tempDir, writeTree, detectorFor, fileUri, throwsWith } from './helpers.mjs';

const { ProjectDetector, Project, Uri } = addon;
const PROJECT = '{ app: {}, modules: [] }';
const MODULE = '{ targets: [] }';
const folders = (projects) => projects.map((p) => p.getUri().fsPath());

test('ProjectDetector.create reads its argument as a URI', () => {
  const cases = [
    ['file:///home/user/ws', '/home/user/ws', 'file:///home/user/ws'],
    ['file:///home/user/my%20ws', '/home/user/my ws', 'file:///home/user/my%20ws'],
    ['/home/user/ws', '/', 'file:///'],
    ['', '/', 'file:///'],
  ];
  for (const [input, fsPath, href] of cases) {
    const folder = ProjectDetector.create(input).getWorkspaceFolder();
    assert.equal(folder.fsPath(), fsPath, input);
    assert.equal(folder.toString(), href, input);
  }
  const detector = ProjectDetector.create('file:///ws');
  assert.notEqual(detector.getWorkspaceFolder(), detector.getWorkspaceFolder());
  assert.ok(detector.getWorkspaceFolder().isEqual(detector.getWorkspaceFolder()));
  assert.throws(() => ProjectDetector.create(), { code: 'StringExpected' });
  assert.throws(() => ProjectDetector.create(42), { message: /^Failed to convert JavaScript value `42`/ });
});

test('findAll walks depth first, skips ignored folders and keeps project-level files only', () => {
  const ws = writeTree(tempDir(), {
    'app1/build-profile.json5': PROJECT,
    'app1/entry/build-profile.json5': MODULE,
    'app1/nested/build-profile.json5': PROJECT,
    '.cache/app2/build-profile.json5': PROJECT,
    'lib/node_modules/x/build-profile.json5': PROJECT,
    'lib/vq_modules/y/build-profile.json5': PROJECT,
    '.hidden/build-profile.json5': PROJECT,
    'dirnamed/build-profile.json5/': null,
    'broken/build-profile.json5': '{ app: {}, modules: [ }',
    'wrongapp/build-profile.json5': '{ app: [], modules: [] }',
    'wrongmodules/build-profile.json5': '{ app: {}, modules: {} }',
    'empty/build-profile.json5': '',
    'deep/a/b/c/d/e/build-profile.json5': "// comment\n{app: {'k': 1,}, modules: [],}",
  });
  const found = folders(Project.findAll(detectorFor(ws)));
  assert.deepEqual([...found].sort(), [`${ws}/app1`, `${ws}/app1/nested`, `${ws}/deep/a/b/c/d/e`].sort());
  // Pre-order: a folder's own file is seen before the projects below it.
  assert.ok(found.indexOf(`${ws}/app1`) < found.indexOf(`${ws}/app1/nested`));
});

test('the workspace itself can be a project; a missing one or a dot-folder path gives nothing', () => {
  const ws = writeTree(tempDir(), { 'build-profile.json5': PROJECT });
  assert.deepEqual(folders(Project.findAll(detectorFor(ws))), [ws]);
  assert.deepEqual(Project.findAll(detectorFor(path.join(ws, 'missing'))), []);
  const dotted = writeTree(tempDir(), { '.work/ws/app/build-profile.json5': PROJECT });
  assert.deepEqual(Project.findAll(detectorFor(path.join(dotted, '.work/ws'))), []);
});

test('links: the walk follows none below the root, create reads through them', () => {
  const ws = writeTree(tempDir(), { 'real/build-profile.json5': PROJECT, 'linked/': null, 'outside/app/build-profile.json5': PROJECT });
  fs.symlinkSync(path.join(ws, 'real/build-profile.json5'), path.join(ws, 'linked/build-profile.json5'));
  fs.symlinkSync(path.join(ws, 'real'), path.join(ws, 'alias'));
  fs.symlinkSync(ws, path.join(ws, 'real/loop'));
  const detector = detectorFor(ws);
  assert.deepEqual(folders(Project.findAll(detector)).sort(), [`${ws}/outside/app`, `${ws}/real`].sort());
  assert.equal(Project.create(detector, path.join(ws, 'linked')).getUri().fsPath(), `${ws}/linked`);
  // The root itself is followed when it is a link.
  assert.deepEqual(folders(Project.findAll(detectorFor(path.join(ws, 'alias')))), [`${ws}/alias`]);
});

test('FIFOs, sockets and unreadable folders neither block nor stop the walk', { skip: process.platform !== 'linux' }, () => {
  const ws = writeTree(tempDir(), { 'fifo/': null, 'ok/build-profile.json5': PROJECT, 'locked/app/build-profile.json5': PROJECT });
  spawnSync('mkfifo', [path.join(ws, 'fifo/build-profile.json5')]);
  const detector = detectorFor(ws);
  assert.equal(Project.create(detector, path.join(ws, 'fifo')), null);
  fs.chmodSync(path.join(ws, 'locked'), 0o000);
  try {
    const found = folders(Project.findAll(detector));
    assert.ok(found.includes(`${ws}/ok`));
    if (process.getuid?.() !== 0) assert.ok(!found.includes(`${ws}/locked/app`));
  } finally {
    fs.chmodSync(path.join(ws, 'locked'), 0o755);
  }
});

test('create tests one folder given as a path or a file URI', () => {
  const ws = writeTree(tempDir(), { 'app/build-profile.json5': PROJECT, 'app/entry/build-profile.json5': MODULE, 'file.txt': 'x' });
  const detector = detectorFor(ws);
  const byPath = Project.create(detector, path.join(ws, 'app'));
  const byUri = Project.create(detector, fileUri(path.join(ws, 'app')));
  assert.ok(byPath.getUri().isEqual(byUri.getUri()));
  assert.equal(byPath.getProjectDetector(), detector);
  for (const other of [path.join(ws, 'file.txt'), path.join(ws, 'missing'), path.join(ws, 'app/entry'), 'app']) {
    assert.equal(Project.create(detector, other), null, other);
  }
  throwsWith(assert, () => Project.create({}, ws), 'Unwrap value [zelvo_project_detector::project_detector::ProjectDetector] from class Reference failed');
  throwsWith(assert, () => Project.findAll(Uri.parse('file:///')), 'Unwrap value [zelvo_project_detector::project_detector::ProjectDetector] from class Reference failed');
  assert.throws(() => Project.create(detector, 42), { code: 'StringExpected' });
});

test('build profile accessors: verbatim text, sorted members, big integers, non-finite numbers', () => {
  const text = "// keep me\n{modules: [], app: {b: 1, a: 2}, big: 18446744073709551615, neg: -5, half: 1.5, inf: Infinity, nan: NaN, 'q': 'x',}";
  const ws = writeTree(tempDir(), { 'build-profile.json5': text });
  const [project] = Project.findAll(detectorFor(ws));
  assert.equal(project.getBuildProfileContent(), text);
  assert.equal(project.getBuildProfileUri().toString(), `${fileUri(ws)}/build-profile.json5`);
  const parsed = project.getParsedBuildProfile();
  assert.deepEqual(Object.keys(parsed), ['app', 'big', 'half', 'inf', 'modules', 'nan', 'neg', 'q']);
  assert.deepEqual(Object.keys(parsed.app), ['a', 'b']);
  assert.equal(parsed.big, '18446744073709551615');
  assert.equal(parsed.neg, -5);
  assert.equal(parsed.half, 1.5);
  assert.equal(parsed.inf, null);
  assert.equal(parsed.nan, null);
  assert.notEqual(project.getParsedBuildProfile(), parsed);
});

test('a "__proto__" key stays an ordinary member', () => {
  const ws = writeTree(tempDir(), { 'build-profile.json5': '{"app": {"__proto__": {"polluted": true}}, "modules": []}' });
  const [project] = Project.findAll(detectorFor(ws));
  const { app } = project.getParsedBuildProfile();
  assert.equal(Object.getPrototypeOf(app), Object.prototype);
  assert.deepEqual(Object.keys(app), ['__proto__']);
  assert.equal(app.polluted, undefined);
});

test('reload accepts only a good new file and otherwise keeps the old state', () => {
  const ws = writeTree(tempDir(), { 'build-profile.json5': PROJECT });
  const [project] = Project.findAll(detectorFor(ws));
  const file = path.join(ws, 'build-profile.json5');
  fs.writeFileSync(file, '{ app: { broken');
  assert.equal(Project.reload(project), undefined);
  assert.equal(project.getBuildProfileContent(), PROJECT);
  fs.writeFileSync(file, '{ app: {}, modules: [{ srcPath: "./x" }] }');
  Project.reload(project);
  assert.deepEqual(project.getParsedBuildProfile().modules, [{ srcPath: './x' }]);
  fs.rmSync(file);
  Project.reload(project);
  assert.deepEqual(project.getParsedBuildProfile().modules, [{ srcPath: './x' }]);
  throwsWith(assert, () => Project.reload({}), 'Failed to recover `Project` type from napi value');
  throwsWith(assert, () => Project.prototype.getUri.call({}), 'Failed to unwrap exclusive reference of `Project` type from napi value');
});
