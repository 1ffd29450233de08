'use strict';
// An index of every element entry of a workspace: where each reference is defined, which entry
// lies under a position, and what the resource checks find.

const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { LineIndex } = require('./positions');
const { parseReference, keyOf, etsForm, jsonForm } = require('./reference');
const {
  collect, readElementFile, elementFolderFor, problemOf, rejectedFolders, pathOf, failure, ElementJsonFile,
} = require('./collect');
const { computeDiagnostics } = require('./diagnostics');

const copyQualifiers = (qualifiers) => (typeof qualifiers === 'string' ? qualifiers
  : qualifiers.map((q) => ({ qualifier_type: q.qualifier_type, qualifier_value: q.qualifier_value })));
const copyRange = (range) => ({ start: { ...range.start }, end: { ...range.end } });

/** A diagnostic that shares nothing with the index's own. */
function copyDiagnostic(d) {
  const copy = { ...d, range: copyRange(d.range) };
  if (d.relatedInformation !== undefined) {
    copy.relatedInformation = d.relatedInformation.map((r) => ({
      location: { uri: r.location.uri, range: copyRange(r.location.range) }, message: r.message,
    }));
  }
  return copy;
}

/** Hands out the index's own diagnostics, not copies, to this package's commands. */
const OWN_DIAGNOSTICS = Symbol('own diagnostics');

/** The public shape of a definition: plain data, a fresh object on every call. */
function definitionOf(file, record, root, lines) {
  const folder = root.folders[file.folder];
  const [first] = root.products;
  return {
    key: etsForm(record.type, record.name),
    reference: jsonForm(record.type, record.name),
    type: record.type,
    name: record.name,
    value: record.value,
    uri: file.uri,
    path: file.path,
    module: { name: first.module.name, uri: first.module.uri },
    product: first.product,
    products: root.products.map((p) => ({ module: p.module.name, product: p.product })),
    resource: root.uri,
    folder: { name: folder.name, uri: folder.uri, qualifiers: copyQualifiers(folder.qualifiers) },
    nameOffsets: { start: record.nameStart, end: record.nameEnd },
    valueOffsets: { start: record.valueStart, end: record.valueEnd },
    nameRange: lines.rangeOf(record.nameStart, record.nameEnd),
    valueRange: lines.rangeOf(record.valueStart, record.valueEnd),
  };
}

const sameKeys = (a, b) => a.length === b.length && a.every((record, i) => record.key === b[i].key);

class ResourceIndex {
  #snapshot;
  #handles;
  #byPath = new Map();
  #byKey = new Map();
  // Each indexed file's place in walk order: the entries of a key stay sorted by it.
  #order = new Map();
  #lines = new WeakMap();
  #problems = new WeakMap();
  #rejected = new WeakMap();
  #diagnostics = null;

  /** Use `ResourceIndex.build` or `ResourceIndex.buildInWorker`. */
  constructor(snapshot, handles = null) {
    if (snapshot === null || typeof snapshot !== 'object' || !Array.isArray(snapshot.files)) {
      throw new TypeError('make a ResourceIndex with ResourceIndex.build(folder) or ResourceIndex.buildInWorker(folder)');
    }
    this.#adopt(snapshot, handles ?? { files: new Map(), elementFolders: new Map() });
  }

  /** Builds the index of a workspace folder (a path or a file URI) on this thread. */
  static build(folder) {
    const handles = { files: new Map(), elementFolders: new Map() };
    return new ResourceIndex(collect(folder, handles), handles);
  }

  /**
   * Builds the index in a worker thread and resolves with it; this thread stays free meanwhile.
   * Only plain data comes back: the model's objects stay in the worker, which then ends.
   */
  static buildInWorker(folder) {
    let location;
    try {
      location = pathOf(folder, 'the workspace folder');
    } catch (error) {
      return Promise.reject(error);
    }
    return new Promise((resolve, reject) => {
      const worker = new Worker(path.join(__dirname, 'worker.js'), { workerData: { folder: location } });
      let settled = false;
      const files = [];
      worker.on('message', (message) => {
        if (message.files) {
          files.push(...message.files);
          setImmediate(() => worker.postMessage('next'));  // after whatever else this thread has to do
          return;
        }
        settled = true;
        if (message.error) reject(failure(message.error.message, message.error.code));
        else resolve(new ResourceIndex({ ...message.snapshot, files }));
      });
      worker.once('error', (error) => {
        settled = true;
        reject(error);
      });
      worker.once('exit', (code) => {
        if (!settled) reject(failure(`the index worker stopped with exit code ${code}`, 'ERR_WORKER_EXIT'));
      });
    });
  }

  /** The workspace folder as a file URI. */
  get workspace() {
    return this.#snapshot.workspace;
  }

  /** Every reference defined anywhere, in the app.<type>.<name> form, sorted. */
  keys() {
    const keys = [];
    for (const entries of this.#byKey.values()) {
      const { record } = entries[0];
      keys.push(etsForm(record.type, record.name));
    }
    return keys.sort();
  }

  /** The URIs of the indexed element files, in walk order. */
  files() {
    return this.#snapshot.files.map((file) => file.uri);
  }

  /**
   * Every definition of a reference (`app.string.title` or `$string:title`), in walk order;
   * empty when nothing defines it. Throws for text in neither form.
   */
  definitions(reference) {
    const { type, name } = parseReference(reference);
    const entries = this.#byKey.get(keyOf(type, name));
    if (entries === undefined) return [];
    return entries.map(({ file, record }) => this.#definition(file, record));
  }

  /**
   * The entry whose name or value string holds `position` in an indexed element file, as
   * { definition, part } with part "name" or "value", or null. The position is an editor
   * position { line, character } or a code point offset; a string's closing quote end counts.
   */
  entryAt(fileUri, position) {
    const file = this.#fileOf(fileUri);
    const lines = this.#linesOf(file);
    const offset = typeof position === 'number' ? position : lines.offsetAt(position);
    if (!Number.isInteger(offset) || offset < 0) {
      throw new RangeError(`an offset must be a non-negative integer, not ${offset}`);
    }
    for (const record of file.records) {
      const part = record.nameStart <= offset && offset <= record.nameEnd ? 'name'
        : record.valueStart <= offset && offset <= record.valueEnd ? 'value' : null;
      if (part !== null) return { definition: this.#definition(file, record), part };
    }
    return null;
  }

  /** Converts a code point offset in an indexed file to an editor position { line, character }. */
  positionAt(fileUri, offset) {
    return this.#linesOf(this.#fileOf(fileUri)).positionAt(offset);
  }

  /** Converts an editor position in an indexed file to a code point offset. */
  offsetAt(fileUri, position) {
    return this.#linesOf(this.#fileOf(fileUri)).offsetAt(position);
  }

  /**
   * Re-reads one element file (after a save) and updates the index without walking again; a new
   * file in an indexed element folder joins the index. Without an argument, walks the whole
   * workspace again. Throws for a file outside the index or one that no longer exists.
   */
  refresh(fileUri) {
    if (fileUri === undefined) {
      const handles = { files: new Map(), elementFolders: new Map() };
      this.#adopt(collect(this.#snapshot.folder, handles), handles);
      return;
    }
    const fsPath = pathOf(fileUri, 'an element file');
    const old = this.#byPath.get(fsPath);
    const folderPath = path.dirname(fsPath);
    const place = old ?? this.#placeOfNewFile(folderPath);
    if (place === null) throw failure(`not in the index: ${fsPath} lies in no indexed element folder`, 'ERR_NOT_INDEXED');
    let stat = null;
    try {
      stat = fs.statSync(fsPath);
    } catch {
      stat = null;
    }
    if (stat === null || !stat.isFile()) {
      throw failure(`cannot refresh ${fsPath}: the file no longer exists (refresh() walks the workspace again)`, 'ENOENT');
    }
    const handle = this.#fileObject(place, fsPath);
    if (old !== undefined) ElementJsonFile.reload(handle);
    const fresh = readElementFile(handle, place.root, place.folder);
    const files = this.#snapshot.files;
    if (old === undefined) {
      // After the last file of its folder: where a walk that lists it last would put it.
      let at = files.length;
      for (let i = files.length - 1; i >= 0; i--) {
        if (files[i].root === place.root && files[i].folder === place.folder) {
          at = i + 1;
          break;
        }
      }
      files.splice(at, 0, fresh);
      this.#order = new Map(files.map((file, i) => [file, i]));
    } else {
      const at = this.#order.get(old);
      files[at] = fresh;
      this.#order.delete(old);
      this.#order.set(fresh, at);
      if (sameKeys(old.records, fresh.records)) {
        // The usual save: the same entries with other values or places. They keep their places.
        this.#repoint(old, fresh);
        this.#byPath.set(fresh.path, fresh);
        this.#diagnostics = null;
        return;
      }
      this.#unindex(old);
    }
    this.#byPath.set(fresh.path, fresh);
    this.#insertFile(fresh);
    this.#diagnostics = null;
  }

  /** The resource checks of every resource root, in the shape editors take (see diagnostics.js). */
  diagnostics() {
    return this[OWN_DIAGNOSTICS]().map(copyDiagnostic);
  }

  [OWN_DIAGNOSTICS]() {
    if (this.#diagnostics === null) {
      this.#diagnostics = computeDiagnostics(this.#snapshot, {
        linesOf: (file) => this.#linesOf(file),
        problemOf: (file) => this.#problemOf(file),
        rejectedOf: (root) => this.#rejectedOf(root),
      });
    }
    return this.#diagnostics;
  }

  /** The plain data the index holds (what a worker hands back). */
  toJSON() {
    return structuredClone(this.#snapshot);
  }

  #adopt(snapshot, handles) {
    this.#snapshot = snapshot;
    this.#handles = handles;
    this.#byPath = new Map();
    this.#byKey = new Map();
    this.#order = new Map(snapshot.files.map((file, i) => [file, i]));
    this.#lines = new WeakMap();
    this.#problems = new WeakMap();
    this.#rejected = new WeakMap();
    this.#diagnostics = null;
    for (const file of snapshot.files) {
      this.#byPath.set(file.path, file);
      this.#indexFile(file);
    }
  }

  #indexFile(file) {
    for (const record of file.records) {
      const key = record.key;
      const entries = this.#byKey.get(key);
      if (entries === undefined) this.#byKey.set(key, [{ file, record }]);
      else entries.push({ file, record });
    }
  }

  /** Points the entries of `old` at the records of `fresh`, which has the same keys in order. */
  #repoint(old, fresh) {
    old.records.forEach((record, i) => {
      const entry = this.#byKey.get(record.key).find((candidate) => candidate.record === record);
      entry.file = fresh;
      entry.record = fresh.records[i];
    });
  }

  #unindex(file) {
    for (const record of file.records) {
      const key = record.key;
      const entries = this.#byKey.get(key);
      if (entries === undefined) continue;
      const kept = entries.filter((entry) => entry.file !== file);
      if (kept.length === 0) this.#byKey.delete(key);
      else this.#byKey.set(key, kept);
    }
  }

  /** Adds the entries of a file to keys whose entries are in walk order, keeping that order. */
  #insertFile(file) {
    const at = this.#order.get(file);
    for (const record of file.records) {
      const entries = this.#byKey.get(record.key);
      if (entries === undefined) {
        this.#byKey.set(record.key, [{ file, record }]);
        continue;
      }
      // After every entry of a file up to this one (this file's earlier records included).
      let low = 0;
      let high = entries.length;
      while (low < high) {
        const middle = (low + high) >>> 1;
        if (this.#order.get(entries[middle].file) <= at) low = middle + 1;
        else high = middle;
      }
      entries.splice(low, 0, { file, record });
    }
  }

  #placeOfNewFile(folderPath) {
    if (path.basename(folderPath) !== 'element') return null;
    const resourceFolder = path.dirname(folderPath);
    const roots = this.#snapshot.roots;
    for (let r = 0; r < roots.length; r++) {
      const f = roots[r].folders.findIndex((folder) => folder.path === resourceFolder);
      if (f >= 0) return { root: r, folder: f };
    }
    return null;
  }

  /** The model's object of an element file at a place of the index, made when this thread has none. */
  #fileObject(place, fsPath) {
    let handle = this.#handles.files.get(fsPath);
    if (handle === undefined) {
      const root = this.#snapshot.roots[place.root];
      const elements = this.#elementFolder(root, place.folder, path.dirname(fsPath));
      handle = ElementJsonFile.create(elements, fsPath);
      if (handle === null) throw failure(`not an element file: ${fsPath}`, 'ERR_NOT_INDEXED');
      this.#handles.files.set(fsPath, handle);
    }
    return handle;
  }

  #problemOf(file) {
    let problem = this.#problems.get(file);
    if (problem === undefined) {
      problem = problemOf(file.text, file.path, () => this.#fileObject(file, file.path));
      this.#problems.set(file, problem);
    }
    return problem;
  }

  #rejectedOf(root) {
    let rejected = this.#rejected.get(root);
    if (rejected === undefined) {
      rejected = rejectedFolders(root);
      this.#rejected.set(root, rejected);
    }
    return rejected;
  }

  #elementFolder(root, folderIndex, folderPath) {
    let elements = this.#handles.elementFolders.get(folderPath);
    if (elements === undefined) {
      elements = elementFolderFor(this.#snapshot, root, root.folders[folderIndex]);
      if (elements === null) {
        throw failure(`cannot refresh in ${folderPath}: the folder is no longer part of the workspace `
          + '(refresh() walks it again)', 'ENOENT');
      }
      this.#handles.elementFolders.set(folderPath, elements);
    }
    return elements;
  }

  #fileOf(fileUri) {
    const fsPath = pathOf(fileUri, 'an element file');
    const file = this.#byPath.get(fsPath);
    if (file === undefined) throw failure(`not in the index: ${fsPath}`, 'ERR_NOT_INDEXED');
    return file;
  }

  #linesOf(file) {
    let lines = this.#lines.get(file);
    if (lines === undefined) {
      lines = new LineIndex(file.text);
      this.#lines.set(file, lines);
    }
    return lines;
  }

  #definition(file, record) {
    return definitionOf(file, record, this.#snapshot.roots[file.root], this.#linesOf(file));
  }
}

module.exports = { ResourceIndex, OWN_DIAGNOSTICS };
