// Builds a small workspace and walks to a product, for the resource and element tests.
import path from 'node:path';
import { addon, tempDir, writeTree, detectorFor } from './helpers.mjs';

/** A workspace with one project, one module "entry" with the given targets, plus `tree`. */
export function productsWith(targets, tree = {}) {
  const ws = writeTree(tempDir(), {
    'build-profile.json5': '{ app: {}, modules: [{ srcPath: "./entry" }] }',
    'entry/build-profile.json5': JSON.stringify({ name: 'entry', targets }),
    ...tree,
  });
  const [project] = addon.Project.findAll(detectorFor(ws));
  const [module] = addon.Module.findAll(project);
  return { ws, entry: path.join(ws, 'entry'), module, products: addon.Product.findAll(module) };
}

/** The resource directory `name` under entry/src/main/resources, made with ResourceDirectory.create. */
export function resourceDirectoryWith(tree, name = 'base') {
  const { ws, entry, products } = productsWith([{ name: 'default' }], tree);
  const [resource] = addon.Resource.findAll(products[0]);
  const directory = addon.ResourceDirectory.create(resource, path.join(entry, 'src/main/resources', name));
  return { ws, entry, resource, directory };
}
