// Input that lies, never ends, nests deep, repeats itself or changes under the walk: every call
// gives its result or the empty one, and the process lives on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { addon, tempDir, writeTree, detectorFor } from './helpers.mjs';

const { Project, Module } = addon;
const INDEX = fileURLToPath(new URL('../../index.js', import.meta.url));
const linux = process.platform === 'linux';

/** Runs `source` (CommonJS, `a` is the add-on) in a fresh Node process, so that a crash is a
 *  failed assertion instead of the end of the test run; gives what it printed as JSON. */
function isolated(source, args = [], nodeFlags = [], options = {}) {
  const program = `const a = require(${JSON.stringify(INDEX)}); const args = ${JSON.stringify(args)};\n${source}`;
  const result = spawnSync(process.execPath, [...nodeFlags, '-e', program], { encoding: 'utf8', maxBuffer: 16 << 20, ...options });
  assert.equal(result.signal, null, `killed by ${result.signal}: ${result.stderr}`);
  assert.equal(result.status, 0, result.stderr);
  return JSON.parse(result.stdout);
}

test('files that lie about their size or never end are unreadable, never fatal', { skip: !linux }, () => {
  const element = 'app/ok/src/main/resources/base/element';
  const ws = writeTree(tempDir(), {
    'app/build-profile.json5': '{ app: {}, modules: [{ srcPath: "./ok" }, { srcPath: "./huge" }, { srcPath: "./endless" }] }',
    'app/ok/build-profile.json5': '{ name: "ok", targets: [{ name: "default" }] }',
    'app/huge/build-profile.json5': '',
    'app/endless/': null,
    'huge/build-profile.json5': '',
    [`${element}/ok.json`]: '{"string": [{"name": "a", "value": "b"}]}',
    [`${element}/huge.json`]: '',
  });
  // A sparse file of 1 TiB takes no disk; /proc/self/pagemap says 0 bytes and yields data without end.
  for (const file of ['app/huge/build-profile.json5', 'huge/build-profile.json5', `${element}/huge.json`]) {
    fs.truncateSync(path.join(ws, file), 2 ** 40);
  }
  fs.symlinkSync('/proc/self/pagemap', path.join(ws, 'app/endless/build-profile.json5'));
  fs.symlinkSync('/proc/self/pagemap', path.join(ws, element, 'endless.json'));
  const seen = isolated(`
    const [ws, element] = args;
    const d = a.ProjectDetector.create(a.Uri.file(ws).toString());
    const projects = a.Project.findAll(d);
    const project = projects[0];
    const modules = a.Module.findAll(project);
    const [product] = a.Product.findAll(modules[0]);
    const [resource] = a.Resource.findAll(product);
    const directory = a.ElementDirectory.from(a.ResourceDirectory.findAll(resource)[0]);
    const files = a.ElementJsonFile.findAll(directory);
    const endless = a.ElementJsonFile.create(directory, ws + '/' + element + '/endless.json');
    const out = {
      projects: projects.map((p) => p.getUri().fsPath()),
      hugeProject: a.Project.create(d, ws + '/huge'),
      modules: modules.map((m) => m.getModuleName()),
      hugeModule: a.Module.create(project, ws + '/app/huge'),
      endlessModule: a.Module.create(project, ws + '/app/endless'),
      files: files.map((f) => [a.Uri.basename(f.getUri()), f.getContent()]),
      endless: endless && endless.getContent(),
    };
    // The same files met on a reload: the old state stays, or the content is empty.
    require('fs').truncateSync(ws + '/app/ok/build-profile.json5', 2 ** 40);
    a.Module.reload(modules[0]);
    out.reloadedModule = modules[0].getBuildProfileContent();
    require('fs').truncateSync(ws + '/app/build-profile.json5', 2 ** 40);
    a.Project.reload(project);
    out.reloadedProject = project.getParsedBuildProfile().modules.length;
    const ok = files.find((f) => a.Uri.basename(f.getUri()) === 'ok.json');
    require('fs').truncateSync(ws + '/' + element + '/ok.json', 2 ** 40);
    a.ElementJsonFile.reload(ok);
    out.reloadedFile = ok.getContent();
    console.log(JSON.stringify(out));`, [ws, element]);
  assert.deepEqual(seen.projects, [`${ws}/app`]);
  assert.equal(seen.hugeProject, null);
  assert.deepEqual(seen.modules, ['ok']);
  assert.equal(seen.hugeModule, null);
  assert.equal(seen.endlessModule, null);
  assert.deepEqual(seen.files.sort(), [['huge.json', ''], ['ok.json', '{"string": [{"name": "a", "value": "b"}]}']]);
  assert.equal(seen.endless, '');
  assert.equal(seen.reloadedModule, '{ name: "ok", targets: [{ name: "default" }] }');
  assert.equal(seen.reloadedProject, 3);
  assert.equal(seen.reloadedFile, '');
});

test('a profile nested to the limit is read a few frames above a small stack\'s end', { skip: !linux }, () => {
  // Near the JavaScript stack limit of a worker only a little native stack is left: reading,
  // reloading and dropping a profile 999 levels deep must fit in it as a flat one does.
  const ws = writeTree(tempDir(), {
    'deep/build-profile.json5': `{ app: {}, modules: [], deep: ${'['.repeat(998)}${']'.repeat(998)} }`,
    'flat/build-profile.json5': '{ app: {}, modules: [] }',
  });
  const seen = isolated(`
    const { Worker } = require('node:worker_threads');
    const source = \`
      const { parentPort, workerData } = require('node:worker_threads');
      const a = require(workerData.index);
      let at = 0;
      function down(n, fn) { at = n; return n === 0 ? fn() : down(n - 1, fn) + 0; }
      try { down(1e7, () => 0); } catch {}
      const reachable = 1e7 - at;
      const d = a.ProjectDetector.create(a.Uri.file(workerData.ws).toString());
      const results = [];
      for (const margin of [800, 500, 300]) {
        for (const folder of ['flat', 'deep']) {
          results.push(down(reachable - margin, () => {
            const p = a.Project.create(d, workerData.ws + '/' + folder);
            a.Project.reload(p);
            return p.getBuildProfileContent().length > 0;
          }));
        }
      }
      parentPort.postMessage(results);\`;
    const worker = new Worker(source, { eval: true, workerData: { index: ${JSON.stringify(INDEX)}, ws: args[0] },
                                        resourceLimits: { stackSizeMb: 1 } });
    worker.on('message', (results) => console.log(JSON.stringify(results)));
    worker.on('error', (error) => { console.error(error); process.exit(1); });`, [ws], ['--jitless']);
  assert.deepEqual(seen, Array(6).fill(1));
});

test('entries naming one folder share its read, and each reloads alone', () => {
  const pad = 'p'.repeat(100 * 1024);
  const profile = (n) => `{ name: "m", targets: [{ name: "default" }], n: ${n}, pad: "${pad}" }`;
  const ws = writeTree(tempDir(), {
    'build-profile.json5': `{ app: {}, modules: [${'{ srcPath: "./m" }, '.repeat(200)}{ srcPath: "./m/" }] }`,
    'm/build-profile.json5': profile(1),
  });
  const [project] = Project.findAll(detectorFor(ws));
  const modules = Module.findAll(project);
  assert.equal(modules.length, 201);
  assert.equal(new Set(modules).size, 201, 'one object per entry');
  fs.writeFileSync(path.join(ws, 'm/build-profile.json5'), profile(2));
  Module.reload(modules[7]);
  assert.equal(modules[7].getParsedBuildProfile().n, 2);
  for (const i of [0, 6, 8, 200]) {
    assert.equal(modules[i].getBuildProfileContent(), profile(1), `module ${i} keeps its read`);
    assert.equal(modules[i].getParsedBuildProfile().n, 1);
  }
});

test('a folder swapped for a link during the walk is never read from outside', { skip: !linux }, async () => {
  const inside = '{ app: { where: "inside" }, modules: [] }';
  const ws = writeTree(tempDir(), { 'ws/p/build-profile.json5': inside, 'ws/q/': null });
  const outside = writeTree(tempDir(), { 'p/build-profile.json5': '{ app: { where: "outside" }, modules: [] }' });
  const swapper = spawn(process.execPath, ['-e', `
    const fs = require('fs');
    const [p, real, target] = process.argv.slice(1);
    let swaps = 0;
    process.stdin.on('data', () => process.exit(0));
    const swap = () => {
      for (let i = 0; i < 200; i++, swaps++) {
        fs.renameSync(p, real); fs.symlinkSync(target, p); fs.unlinkSync(p); fs.renameSync(real, p);
      }
      if (swaps === 200) console.log('swapping');
      setImmediate(swap);
    };
    swap();`, path.join(ws, 'ws/p'), path.join(ws, 'ws/p.real'), path.join(outside, 'p')], { stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve) => swapper.stdout.once('data', resolve));
  const detector = detectorFor(path.join(ws, 'ws'));
  const wheres = new Set();
  let found = 0;
  for (let i = 0; i < 20000; i++) {
    for (const project of Project.findAll(detector)) {
      found++;
      wheres.add(project.getParsedBuildProfile().app.where);
    }
  }
  swapper.stdin.write('stop\n');
  await new Promise((resolve) => swapper.on('exit', resolve));
  assert.ok(found > 0, 'the project was found at times');
  assert.deepEqual([...wheres], ['inside']);
});

test('folders and profiles without permission are skipped, as an unprivileged user sees them', { skip: !linux }, () => {
  // Permissions do not bind root, and CI runs as root: the calls then run as the user nobody.
  const profile = '{ app: {}, modules: [] }';
  const ws = writeTree(tempDir(), {
    'ok/build-profile.json5': profile,
    'locked/app/build-profile.json5': profile,
    'secret/build-profile.json5': profile,
  });
  fs.chmodSync(ws, 0o755);
  fs.chmodSync(path.join(ws, 'locked'), 0o000);
  fs.chmodSync(path.join(ws, 'secret/build-profile.json5'), 0o000);
  const unprivileged = process.getuid?.() === 0 ? { uid: 65534, gid: 65534 } : {};
  try {
    const seen = isolated(`
      const d = a.ProjectDetector.create(a.Uri.file(args[0]).toString());
      console.log(JSON.stringify({
        found: a.Project.findAll(d).map((p) => p.getUri().fsPath()),
        secret: a.Project.create(d, args[0] + '/secret'),
        locked: a.Project.create(d, args[0] + '/locked/app'),
      }));`, [ws], [], unprivileged);
    assert.deepEqual(seen, { found: [`${ws}/ok`], secret: null, locked: null });
  } finally {
    fs.chmodSync(path.join(ws, 'locked'), 0o755);
  }
});
