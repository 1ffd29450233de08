// Parent links under the garbage collector: a reachable leaf keeps its whole chain alive.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addon, collect } from './helpers.mjs';
import { productsWith } from './road.mjs';

const { Module, Product, Resource, ResourceDirectory, ElementDirectory, ElementJsonFile, ElementJsonFileReference } = addon;
const TREE = {
  'entry/src/main/resources/base/element/string.json': '{"string": [{"name": "title", "value": "T"}]}',
};

test('a leaf keeps its chain alive, and parent getters return the very parents', async () => {
  let reference;
  const weak = {};
  {
    const { module, products } = productsWith([{ name: 'default' }], TREE);
    const [resource] = Resource.findAll(products[0]);
    const [directory] = ResourceDirectory.findAll(resource);
    const element = ElementDirectory.from(directory);
    const [file] = ElementJsonFile.findAll(element);
    [reference] = ElementJsonFileReference.findAll(file);
    Object.assign(weak, {
      module: new WeakRef(module), product: new WeakRef(products[0]), resource: new WeakRef(resource),
      directory: new WeakRef(directory), element: new WeakRef(element), file: new WeakRef(file),
      project: new WeakRef(module.getProject()), detector: new WeakRef(module.getProject().getProjectDetector()),
    });
  }
  await collect();
  const file = reference.getElementJsonFile();
  assert.equal(file, weak.file.deref());
  const chain = file.getElementDirectory().getResourceDirectory().getResource().getProduct().getModule();
  assert.equal(chain, weak.module.deref());
  assert.equal(chain.getProject().getProjectDetector(), weak.detector.deref());
  assert.equal(reference.toEtsFormat(), 'app.string.title');
  assert.equal(Product.findAll(chain).length, 1);
});

test('objects no longer reachable are collected, and dropping them keeps memory bounded', async () => {
  // Made in a plain function: an async function's frame may keep its locals alive.
  const weakModule = (() => {
    const { module } = productsWith([{ name: 'default' }]);
    Product.findAll(module);
    return new WeakRef(module);
  })();
  await collect();
  assert.equal(weakModule.deref(), undefined);

  const { module } = productsWith([{ name: 'default' }], TREE);
  const round = () => {
    for (const product of Product.findAll(module)) {
      for (const resource of Resource.findAll(product)) {
        for (const directory of ResourceDirectory.findAll(resource)) {
          for (const file of ElementJsonFile.findAll(ElementDirectory.from(directory))) {
            ElementJsonFileReference.findAll(file).forEach((r) => r.getNameText());
          }
        }
      }
    }
  };
  // 100,000 create-and-drop cycles of the road below the module, RSS read after a collection
  // every 10,000: memory settles after a warm-up, and later chunks must not add to it.
  const rss = [];
  for (let chunk = 0; chunk < 10; chunk++) {
    for (let i = 0; i < 10000; i++) round();
    await collect(6);
    rss.push(process.memoryUsage().rss);
  }
  const growth = rss[9] - rss[2];
  assert.ok(growth < 32 * 1024 * 1024, `RSS grew by ${growth} bytes over 70,000 cycles: ${rss}`);
  assert.equal(Module.findAll(module.getProject()).length, 1);
});
