// Hostile workspaces: deep trees, odd names, special files, huge files, workers torn down in
// mid-use. Every call returns its result or the empty one; nothing hangs or crashes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { Worker } from 'node:worker_threads';
import { addon, tempDir, writeTree, detectorFor, collect } from './helpers.mjs';
import { productsWith } from './road.mjs';

const { Project, Module, ElementDirectory, ElementJsonFile, ElementJsonFileReference, ResourceDirectory, Resource } = addon;
const PROJECT = '{ app: {}, modules: [{ srcPath: "./entry" }] }';
const folders = (projects) => projects.map((p) => p.getUri().fsPath());

test('a tree 10,000 levels deep is walked to its end', () => {
  const ws = writeTree(tempDir(), { 'top/build-profile.json5': PROJECT });
  const start = process.cwd();
  try {
    process.chdir(ws);
    for (let i = 0; i < 10000; i++) {
      fs.mkdirSync('d');
      process.chdir('d');
    }
    fs.writeFileSync('build-profile.json5', PROJECT);
  } finally {
    process.chdir(start);
  }
  // The deepest folder's path is far beyond PATH_MAX: it cannot be opened by path, so it is no
  // project, but the walk gets there and back and finds the rest.
  assert.deepEqual(folders(Project.findAll(detectorFor(ws))), [`${ws}/top`]);
  spawnSync('rm', ['-rf', path.join(ws, 'd')]);
});

test('names that are not valid UTF-8 neither match nor break anything', () => {
  const ws = writeTree(tempDir(), { 'ok/build-profile.json5': PROJECT });
  const bad = Buffer.concat([Buffer.from(`${ws}/`), Buffer.from([0x2e, 0xff]), Buffer.from('x')]);
  fs.mkdirSync(bad);
  fs.writeFileSync(Buffer.concat([bad, Buffer.from('/build-profile.json5')]), PROJECT);
  const found = folders(Project.findAll(detectorFor(ws)));
  // ".\xFFx" begins with a dot but is not valid UTF-8, so the walk enters it; its path text
  // then holds U+FFFD and names no folder on disk.
  assert.deepEqual(found, [`${ws}/ok`]);
});

test('sockets, FIFOs and devices named like candidates are never read', { skip: process.platform !== 'linux' }, async () => {
  const { entry, products } = productsWith([{ name: 'default' }], {
    'entry/src/main/resources/base/element/ok.json': '{"string": [{"name": "a", "value": "b"}]}',
    'sock/': null,
  });
  const ws = path.dirname(entry);
  const element = path.join(entry, 'src/main/resources/base/element');
  spawnSync('mkfifo', [path.join(element, 'fifo.json')]);
  const server = net.createServer();
  await new Promise((resolve) => server.listen(path.join(ws, 'sock/build-profile.json5'), resolve));
  try {
    fs.symlinkSync('/dev/zero', path.join(element, 'zero.json'));
    const detector = detectorFor(ws);
    assert.equal(Project.findAll(detector).length, 1);
    assert.equal(Project.create(detector, path.join(ws, 'sock')), null);
    const [resource] = Resource.findAll(products[0]);
    const [directory] = ResourceDirectory.findAll(resource);
    const elementDirectory = ElementDirectory.from(directory);
    assert.deepEqual(ElementJsonFile.findAll(elementDirectory).map((f) => addon.Uri.basename(f.getUri())), ['ok.json']);
    for (const name of ['fifo.json', 'zero.json']) {
      assert.equal(ElementJsonFile.create(elementDirectory, path.join(element, name)), null, name);
    }
    if (process.getuid?.() === 0 && spawnSync('mknod', [path.join(element, 'null.json'), 'c', '1', '3']).status === 0) {
      assert.equal(ElementJsonFile.create(elementDirectory, path.join(element, 'null.json')), null);
    }
  } finally {
    server.close();
  }
});

test('a 100 MB build profile is read and parsed whole', () => {
  const ws = tempDir();
  const big = 'x'.repeat(100 * 1024 * 1024);
  fs.writeFileSync(path.join(ws, 'build-profile.json5'), `{ app: { blob: "${big}" }, modules: [] }`);
  const [project] = Project.findAll(detectorFor(ws));
  assert.equal(project.getParsedBuildProfile().app.blob.length, big.length);
  fs.writeFileSync(path.join(ws, 'build-profile.json5'), `{ app: {}, modules: [${'['.repeat(5000)}${']'.repeat(5000)}] }`);
  Project.reload(project);
  assert.equal(project.getParsedBuildProfile().app.blob.length, big.length, 'too deep a file is refused');
});

test('deeply nested and broken element files give their records or none', () => {
  const deep = `{"s": [${'['.repeat(100000)}{"name": "a", "value": "b"}]}`;
  const cases = [[deep, 0], ['\0\0\0', 0], ['{"s": [{"name": "\u{1F600}", "value": "\uD7FF"}]}', 1]];
  const tree = {};
  cases.forEach(([text], i) => { tree[`entry/src/main/resources/base/element/c${i}.json`] = text; });
  const { entry, products } = productsWith([{ name: 'default' }], tree);
  const [resource] = Resource.findAll(products[0]);
  const element = ElementDirectory.from(ResourceDirectory.findAll(resource)[0]);
  cases.forEach(([, expected], i) => {
    const file = ElementJsonFile.create(element, path.join(entry, `src/main/resources/base/element/c${i}.json`));
    assert.equal(ElementJsonFileReference.findAll(file).length, expected, `case ${i}`);
  });
});

test('workers that load the module and are terminated in mid-use leave the process sound', async () => {
  const { entry } = productsWith([{ name: 'default' }], {
    'entry/src/main/resources/base/element/s.json': '{"string": [{"name": "a", "value": "b"}]}',
  });
  const ws = path.dirname(entry);
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    const a = require(${JSON.stringify(new URL('../../index.js', import.meta.url).pathname)});
    const road = () => {
      const d = a.ProjectDetector.create(a.Uri.file(workerData).toString());
      let n = 0;
      for (const p of a.Project.findAll(d)) for (const m of a.Module.findAll(p)) for (const pr of a.Product.findAll(m))
        for (const r of a.Resource.findAll(pr)) for (const rd of a.ResourceDirectory.findAll(r)) {
          const e = a.ElementDirectory.from(rd);
          if (e) for (const f of a.ElementJsonFile.findAll(e)) n += a.ElementJsonFileReference.findAll(f).length;
        }
      return n;
    };
    parentPort.postMessage(road());
    for (;;) road();`;
  const before = process.memoryUsage().rss;
  for (let i = 0; i < 50; i++) {
    const worker = new Worker(source, { eval: true, workerData: ws });
    const first = await new Promise((resolve, reject) => {
      worker.once('message', resolve);
      worker.once('error', reject);
    });
    assert.equal(first, 1);
    await worker.terminate();
  }
  await collect();
  const growth = process.memoryUsage().rss - before;
  assert.ok(growth < 256 * 1024 * 1024, `RSS grew by ${growth} bytes over 50 workers`);
  assert.equal(Module.findAll(Project.findAll(detectorFor(ws))[0]).length, 1);
});
