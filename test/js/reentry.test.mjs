// JavaScript that runs in the middle of a native call: inherited setters, toJSON of arguments,
// deep values converted in a worker near its stack limit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Worker } from 'node:worker_threads';
import { addon } from './helpers.mjs';
import { productsWith } from './road.mjs';

const { Project, Module, Product } = addon;

// Installs a setter (and getter) under `key` of `target` that counts its calls and runs `act`
// once; returns a function that removes it and gives the count.
function trap(target, key, act) {
  let calls = 0;
  Object.defineProperty(target, key, {
    configurable: true,
    get() { calls++; act(); return undefined; },
    set() { calls++; act(); },
  });
  return () => { delete target[key]; return calls; };
}

test('converting a build profile meets no inherited setter, whatever the setter would do', () => {
  const profile = { name: 'entry', targets: [{ name: 'default', list: [1, [2, { deep: 'x' }]] }], zeta: { a: 1 } };
  const { module, entry } = productsWith(profile.targets);
  const project = module.getProject();
  fs.writeFileSync(path.join(entry, 'build-profile.json5'), JSON.stringify(profile));
  Module.reload(module);
  const expected = module.getParsedBuildProfile();
  const projectExpected = project.getParsedBuildProfile();
  // What a hostile setter does: replace the very values being converted.
  const hostile = () => {
    fs.writeFileSync(path.join(entry, 'build-profile.json5'), JSON.stringify({ name: 'entry', other: 'x'.repeat(4096) }));
    Module.reload(module);
    Project.reload(project);
  };
  const cases = [
    [Array.prototype, 0],
    [Array.prototype, 1],
    [Object.prototype, 'name'],
    [Object.prototype, 'targets'],
    [Object.prototype, 'deep'],
    [Object.prototype, 'modules'],
  ];
  for (const [target, key] of cases) {
    const remove = trap(target, key, hostile);
    let got;
    let projectGot;
    try {
      got = module.getParsedBuildProfile();
      projectGot = project.getParsedBuildProfile();
      Product.findAll(module).map((p) => p.getCurrentTargetConfig());
    } finally {
      assert.equal(remove(), 0, `a trap under ${String(key)} ran`);
    }
    assert.deepEqual(got, expected, String(key));
    assert.deepEqual(projectGot, projectExpected, String(key));
    assert.equal(Object.getPrototypeOf(got.targets), Array.prototype);
  }
});

test('"__proto__" in a profile stays an own key and never reaches a setter', () => {
  const { module, entry } = productsWith([{ name: 'default' }]);
  fs.writeFileSync(path.join(entry, 'build-profile.json5'), '{"name": "entry", "__proto__": {"polluted": 1}, "targets": []}');
  Module.reload(module);
  const profile = module.getParsedBuildProfile();
  assert.deepEqual(Object.keys(profile), ['__proto__', 'name', 'targets']);
  assert.equal(Object.getPrototypeOf(profile), Object.prototype);
  assert.equal({}.polluted, undefined);
});

test('an argument whose toJSON reloads the parent leaves every object whole', () => {
  const { module } = productsWith([{ name: 'default' }]);
  const project = module.getProject();
  const before = module.getParsedBuildProfile();
  const sneaky = { toJSON() { Project.reload(project); Module.reload(module); return 'x'; } };
  for (const call of [() => Module.create(project, sneaky), () => addon.Uri.parse(sneaky), () => addon.Uri.file(sneaky)]) {
    assert.throws(call, { code: 'StringExpected' });
  }
  assert.deepEqual(module.getParsedBuildProfile(), before);
  assert.equal(Module.findAll(project).length, 1);
});

test('a 999-level profile converts in a worker with a small stack, called deep down', async () => {
  const { module, entry } = productsWith([{ name: 'default' }]);
  const depth = 999;
  fs.writeFileSync(path.join(entry, 'build-profile.json5'),
    `{"name": "entry", "targets": [], "deep": ${'['.repeat(depth - 3)}1${']'.repeat(depth - 3)}}`);
  Module.reload(module);
  const depthOf = (value) => { let n = 0; while (Array.isArray(value)) { value = value[0]; n++; } return n; };
  const expectedDepth = depthOf(module.getParsedBuildProfile().deep);
  assert.equal(expectedDepth, depth - 3);
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    const addon = require(workerData.index);
    const [project] = addon.Project.findAll(addon.ProjectDetector.create(workerData.ws));
    const [module] = addon.Module.findAll(project);
    // Recurse until close to the stack limit, then convert at several depths on the way back.
    const results = [];
    function down(n) {
      if (n > 0) { try { down(n - 1); } catch { /* the stack ran out below: convert here */ } }
      if (n % 50 === 0) {
        let value = module.getParsedBuildProfile().deep;
        let d = 0;
        while (Array.isArray(value)) { value = value[0]; d++; }
        results.push(d);
      }
    }
    down(100000);
    parentPort.postMessage(results);`;
  const results = await new Promise((resolve, reject) => {
    const worker = new Worker(source, {
      eval: true,
      workerData: { index: new URL('../../index.js', import.meta.url).pathname, ws: addon.Uri.file(path.dirname(entry)).toString() },
      resourceLimits: { stackSizeMb: 1 },
    });
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => reject(new Error(`worker exited with ${code}`)));
  });
  assert.ok(results.length > 0);
  for (const d of results) assert.equal(d, expectedDepth);
});
