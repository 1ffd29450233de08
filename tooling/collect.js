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
const HIGH_SURROGATE = /[\uD800-\uDBFF]/;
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

/** Text without one leading and one trailing double quote, as the model strips its texts. */
function stripQuotes(text) {
  const start = text.startsWith('"') ? 1 : 0;
  const end = text.length > start && text.endsWith('"') ? text.length - 1 : text.length;
  return text.slice(start, end);
}

/**
 * The code point to UTF-16 step for one text: identity when it has no surrogate pair, else a
 * cursor that walks forward from the last answer (the model's offsets mostly rise).
 */
function utf16Mapper(text) {
  if (!HIGH_SURROGATE.test(text)) return (offset) => offset;
  let point = 0;
  let unit = 0;
  return (offset) => {
    if (offset < point) {
      point = 0;
      unit = 0;
    }
    while (point < offset && unit < text.length) {
      const code = text.charCodeAt(unit);
      unit += code >= 0xd800 && code <= 0xdbff && (text.charCodeAt(unit + 1) & 0xfc00) === 0xdc00 ? 2 : 1;
      point++;
    }
    return unit;
  };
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

// Escapes the JSON grammar's string tokens allow after a backslash: " \\ / b f n r t u.
const ESCAPED = new Set([34, 92, 47, 98, 102, 110, 114, 116, 117]);

/**
 * The end of the string token that opens at UTF-16 offset `start`, as { unit, points } (past
 * the closing quote; its length in code points), or null when the token is not plain: a line
 * break, an escape the grammar lacks or the end of the text stops it. For a plain token this is
 * where the parser's lexer ends the string as well.
 */
function plainStringEnd(text, start) {
  if (text.charCodeAt(start) !== 34) return null;
  let pairs = 0;
  for (let i = start + 1; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === 34) return { unit: i + 1, points: i + 1 - start - pairs };
    if (code === 10) return null;
    if (code === 92) {
      if (!ESCAPED.has(text.charCodeAt(i + 1))) return null;
      i++;
    } else if (code >= 0xd800 && code <= 0xdbff && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      pairs++;
      i++;
    }
  }
  return null;
}

/**
 * Reads one element file through the model: its URI, path, text and entries. Each entry costs
 * three calls into the model (its type and where its name and value start); the strings' ends
 * and texts are read from the file's text, which the model's offsets index, and asked of the
 * model only where a string is not plain.
 */
function readElementFile(file, root, folder) {
  const uri = file.getUri();
  const fsPath = uri.fsPath();
  const text = file.getContent();
  const utf16 = utf16Mapper(text);
  const records = [];
  for (const reference of ElementJsonFileReference.findAll(file)) {
    const nameStart = reference.getNameStart();
    const nameFrom = utf16(nameStart);
    const nameToken = plainStringEnd(text, nameFrom);
    const nameEnd = nameToken === null ? reference.getNameEnd() : nameStart + nameToken.points;
    const nameTo = nameToken === null ? utf16(nameEnd) : nameToken.unit;
    const valueStart = reference.getValueStart();
    const valueFrom = utf16(valueStart);
    const valueToken = plainStringEnd(text, valueFrom);
    const valueEnd = valueToken === null ? reference.getValueEnd() : valueStart + valueToken.points;
    const valueTo = valueToken === null ? utf16(valueEnd) : valueToken.unit;
    const type = reference.getElementType();
    const name = stripQuotes(text.slice(nameFrom, nameTo));
    records.push({
      key: keyOf(type, name), type, name, value: stripQuotes(text.slice(valueFrom, valueTo)),
      nameStart, nameEnd, valueStart, valueEnd,
    });
  }
  return { uri: uri.toString(), path: fsPath, root, folder, text, records };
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
