'use strict';
// One walk of the model's road over a workspace, kept as plain data: the resource roots with
// their folders, and every element file with its text and its entries. Plain data can cross
// from a worker thread; the model's objects, when kept, stay with the thread that made them.

const fs = require('node:fs');
const path = require('node:path');
const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, Uri,
} = require('../index.js');
const { keyOf } = require('./reference');

const URI_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const PARSE_POSITION = /at line (\d+), column (\d+): ([\s\S]*)$/;

function failure(message, code) {
  const error = new Error(message);
  error.code = code;
  return error;
}

/**
 * The absolute path named by a folder or file given as a path, as a file URI text or as a `Uri`.
 * Throws for a URI that names no local file.
 */
function pathOf(location, what = 'a location') {
  if (location !== null && typeof location === 'object' && typeof location.fsPath === 'function') {
    location = location.toString();
  }
  if (typeof location !== 'string' || location === '') {
    throw new TypeError(`${what} is a path or a file URI, not ${location === '' ? 'an empty string' : typeof location}`);
  }
  if (!URI_SCHEME.test(location)) return path.resolve(location);
  const uri = Uri.parse(location);
  const fsPath = uri.scheme() === 'file' ? uri.fsPath() : '';
  if (fsPath === '') {
    throw failure(`${what} must be a path or a file URI: ${location}`, 'ERR_INVALID_URI');
  }
  return path.normalize(fsPath);
}

/** The workspace folder as an absolute path; throws when it is missing or not a folder. */
function workspaceFolderOf(location) {
  const folder = pathOf(location, 'the workspace folder');
  let stat;
  try {
    stat = fs.statSync(folder);
  } catch {
    throw failure(`no such folder: ${folder}`, 'ENOENT');
  }
  if (!stat.isDirectory()) throw failure(`not a folder: ${folder}`, 'ENOTDIR');
  return folder;
}

/**
 * Why an element file is not well-formed, or null. The model's JSON5 reader judges; the strict
 * JSON parser of the engine is asked first because it is much faster and accepts nothing that
 * JSON5 rejects. `fileObject()` gives the model's object of the file, asked for only then.
 */
function problemOf(text, fsPath, fileObject) {
  try {
    JSON.parse(text);
    return null;
  } catch {
    // fall through to the model's verdict and its position
  }
  try {
    fileObject().parse();
    return null;
  } catch (error) {
    const match = PARSE_POSITION.exec(error.message);
    const problem = match === null
      ? { line: 1, column: 1, reason: error.message }
      : { line: Number(match[1]), column: Number(match[2]), reason: match[3] };
    if (text === '') {
      let size = 0;
      try {
        size = fs.statSync(fsPath).size;
      } catch {
        size = 0;
      }
      problem.reason = size > 0 ? 'the file is not readable UTF-8 text' : 'the file is empty';
    }
    return problem;
  }
}

/** Reads one element file through the model: its URI, path, text and entries. */
function readElementFile(file, root, folder) {
  const uri = file.getUri();
  const records = [];
  for (const reference of ElementJsonFileReference.findAll(file)) {
    const type = reference.getElementType();
    const name = reference.getNameText();
    records.push({
      key: keyOf(type, name), type, name, value: reference.getValueText(),
      nameStart: reference.getNameStart(), nameEnd: reference.getNameEnd(),
      valueStart: reference.getValueStart(), valueEnd: reference.getValueEnd(),
    });
  }
  return { uri: uri.toString(), path: uri.fsPath(), root, folder, text: file.getContent(), records };
}

/** Sub-folders of a resource root that the model does not admit (dot-folders aside). */
function rejectedFolders(root) {
  const rootPath = root.path;
  const admitted = new Set(root.folders.map((folder) => folder.name));
  let entries;
  try {
    entries = fs.readdirSync(rootPath, { withFileTypes: true });
  } catch {
    return [];
  }
  const rejected = [];
  for (const entry of entries) {
    if (!entry.isDirectory() || entry.name.startsWith('.') || admitted.has(entry.name)) continue;
    const folderPath = path.join(rootPath, entry.name);
    rejected.push({ name: entry.name, path: folderPath, uri: Uri.file(folderPath).toString() });
  }
  return rejected;
}

function folderOf(directory) {
  const uri = directory.getUri();
  const fsPath = uri.fsPath();
  const name = path.basename(fsPath);
  const qualifiers = directory.getQualifiers();
  return {
    name,
    path: fsPath,
    uri: uri.toString(),
    qualifiers,
    kind: typeof qualifiers === 'string' ? qualifiers : 'qualified',
    language: Array.isArray(qualifiers) && qualifiers.some((q) => q.qualifier_type === 'LanguageCode'),
  };
}

/**
 * Walks the workspace folder once: projects, modules, products, resource roots (each root once,
 * however many products name it), resource folders, element folders, element files, entries.
 * With `handles`, the element folder and element file objects are kept there by path.
 */
function collect(location, handles = null) {
  const folder = workspaceFolderOf(location);
  const workspace = Uri.file(folder).toString();
  const detector = ProjectDetector.create(workspace);
  const roots = [];
  const files = [];
  const rootByPath = new Map();
  for (const project of Project.findAll(detector)) {
    const projectPath = project.getUri().fsPath();
    for (const module of Module.findAll(project)) {
      const moduleUri = module.getUri();
      const moduleInfo = { name: module.getModuleName(), uri: moduleUri.toString(), path: moduleUri.fsPath() };
      for (const product of Product.findAll(module)) {
        const productName = product.getName();
        for (const resource of Resource.findAll(product)) {
          const rootUri = resource.getUri();
          const rootPath = rootUri.fsPath();
          const known = rootByPath.get(rootPath);
          if (known !== undefined) {
            known.products.push({ module: moduleInfo, product: productName });
            continue;
          }
          const rootIndex = roots.length;
          const root = {
            uri: rootUri.toString(), path: rootPath, projectPath, products: [{ module: moduleInfo, product: productName }],
            folders: [],
          };
          roots.push(root);
          rootByPath.set(rootPath, root);
          for (const directory of ResourceDirectory.findAll(resource)) {
            const info = folderOf(directory);
            const folderIndex = root.folders.length;
            root.folders.push(info);
            const elements = ElementDirectory.from(directory);
            if (elements === null) continue;
            if (handles !== null) handles.elementFolders.set(path.join(info.path, 'element'), elements);
            for (const file of ElementJsonFile.findAll(elements)) {
              const entry = readElementFile(file, rootIndex, folderIndex);
              if (handles !== null) handles.files.set(entry.path, file);
              files.push(entry);
            }
          }
        }
      }
    }
  }
  return { workspace, folder, roots, files };
}

/**
 * The element folder object for a folder of a snapshot, made again from paths alone (for an
 * index whose walk ran in another thread). Null when that folder no longer belongs to the model.
 */
function elementFolderFor(snapshot, root, folder) {
  const detector = ProjectDetector.create(snapshot.workspace);
  const project = Project.create(detector, root.projectPath);
  if (project === null) return null;
  for (const { module: moduleInfo, product: productName } of root.products) {
    const module = Module.create(project, moduleInfo.path);
    if (module === null) continue;
    const products = Product.findAll(module);
    const product = products.find((p) => p.getName() === productName) ?? products[0];
    if (product === undefined) continue;
    const resource = Resource.create(product, root.path);
    if (resource === null) continue;
    const directory = ResourceDirectory.create(resource, folder.path);
    if (directory === null) return null;
    return ElementDirectory.from(directory);
  }
  return null;
}

module.exports = {
  collect, readElementFile, elementFolderFor, problemOf, rejectedFolders, pathOf, failure, ElementJsonFile,
};
