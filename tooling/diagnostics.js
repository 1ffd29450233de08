'use strict';
// The resource checks, one resource root at a time, as diagnostics in the shape editors take:
// { uri, range, severity, code, source, message, relatedInformation }, plus the resource root.
//
//   missing-translation       warning  a string-like entry of base that a language folder lacks
//   no-default                error    an entry of a qualifier folder that base does not define
//   duplicate-definition      error    one type and name twice in one folder (each place, both related)
//   invalid-qualifier-folder  warning  a sub-folder of the root that is no resource folder
//   invalid-element-file      error    an element file the JSON5 reader rejects, where it stops

const DiagnosticSeverity = Object.freeze({ Error: 1, Warning: 2, Information: 3, Hint: 4 });
const SOURCE = 'zelvo';

/** Element types whose values are text for people, and so are translated. */
const STRING_LIKE = new Set(['string', 'plural', 'strarray']);

const ZERO_RANGE = Object.freeze({ start: { line: 0, character: 0 }, end: { line: 0, character: 0 } });

/** The code point offset of a 1-based line and column as the JSON5 reader counts them. */
function offsetOfLineColumn(text, line, column) {
  let offset = 0;
  let current = 1;
  let i = 0;
  while (current < line && i < text.length) {
    const unit = text.charCodeAt(i);
    if (unit === 13 && text.charCodeAt(i + 1) === 10) {
      i += 2;
      offset += 2;
      current++;
      continue;
    }
    if (unit === 10 || unit === 13 || unit === 0x2028 || unit === 0x2029) current++;
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) i++;
    i++;
    offset++;
  }
  return offset + column - 1;
}

/** The locale a folder's qualifiers name: its language, script and region codes, as zh_Hans_CN. */
const localeOf = (qualifiers) => qualifiers
  .filter((q) => q.qualifier_type === 'LanguageCode' || q.qualifier_type === 'RegionCode')
  .map((q) => q.qualifier_value)
  .join('_');

const describeType = (record) => `${record.type} "${record.name}"`;

function compareDiagnostics(a, b) {
  if (a.uri !== b.uri) return a.uri < b.uri ? -1 : 1;
  return (a.range.start.line - b.range.start.line)
    || (a.range.start.character - b.range.start.character)
    || (a.code < b.code ? -1 : a.code > b.code ? 1 : 0)
    || (a.message < b.message ? -1 : a.message > b.message ? 1 : 0);
}

/**
 * Every diagnostic of an index's data, sorted by URI and position. The index supplies, for an
 * element file of the data, its LineIndex and its problem (or null), and for a resource root the
 * sub-folders the model rejected.
 */
function computeDiagnostics(snapshot, { linesOf, problemOf, rejectedOf }) {
  const out = [];
  const add = (root, uri, range, severity, code, message, related = []) => {
    const diagnostic = { uri, range, severity, code, source: SOURCE, message, resource: root.uri };
    if (related.length > 0) diagnostic.relatedInformation = related;
    out.push(diagnostic);
  };
  const nameLocation = (file, record) => ({ uri: file.uri, range: linesOf(file).rangeOf(record.nameStart, record.nameEnd) });

  // Entries of every folder of every root: key -> [{ file, record }] in walk order.
  const entries = snapshot.roots.map((root) => root.folders.map(() => new Map()));
  for (const file of snapshot.files) {
    const byKey = entries[file.root][file.folder];
    for (const record of file.records) {
      const key = record.key;
      const list = byKey.get(key);
      if (list === undefined) byKey.set(key, [{ file, record }]);
      else list.push({ file, record });
    }
    const problem = problemOf(file);
    if (problem !== null) {
      const root = snapshot.roots[file.root];
      const lines = linesOf(file);
      const at = Math.min(offsetOfLineColumn(file.text, problem.line, problem.column), lines.codePoints);
      add(root, file.uri, lines.rangeOf(at, Math.min(at + 1, lines.codePoints)), DiagnosticSeverity.Error,
        'invalid-element-file', `not a well-formed element file: ${problem.reason}`);
    }
  }

  snapshot.roots.forEach((root, r) => {
    for (const folder of rejectedOf(root)) {
      add(root, folder.uri, ZERO_RANGE, DiagnosticSeverity.Warning, 'invalid-qualifier-folder',
        `"${folder.name}" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list`);
    }
    const baseIndex = root.folders.findIndex((folder) => folder.kind === 'base');
    const base = baseIndex >= 0 ? entries[r][baseIndex] : new Map();
    root.folders.forEach((folder, f) => {
      const here = entries[r][f];
      for (const list of here.values()) {
        if (list.length < 2) continue;
        for (const place of list) {
          const others = list.filter((other) => other !== place)
            .map((other) => ({ location: nameLocation(other.file, other.record), message: 'also defined here' }));
          add(root, place.file.uri, nameLocation(place.file, place.record).range, DiagnosticSeverity.Error,
            'duplicate-definition', `${describeType(place.record)} is defined ${list.length} times in ${folder.name}`, others);
        }
      }
      if (folder.kind !== 'qualified') return;
      for (const [key, list] of here) {
        if (base.has(key)) continue;
        for (const { file, record } of list) {
          add(root, file.uri, nameLocation(file, record).range, DiagnosticSeverity.Error, 'no-default',
            `${describeType(record)} of ${folder.name} has no default: base does not define it`);
        }
      }
    });
    // Translations, one locale (language, script and region) at a time: a locale's folders
    // together are its translation, and only folders that hold text for people take part. Each
    // such folder is named by its first element file that holds some, where a translation goes.
    const locales = new Map();
    root.folders.forEach((folder, f) => {
      if (!folder.language) return;
      const here = entries[r][f];
      const text = [...here.values()].find(([{ record }]) => STRING_LIKE.has(record.type));
      if (text === undefined) return;
      const place = { name: folder.name, uri: text[0].file.uri };
      const locale = localeOf(folder.qualifiers);
      const known = locales.get(locale);
      if (known === undefined) locales.set(locale, { folders: [place], keys: [here] });
      else {
        known.folders.push(place);
        known.keys.push(here);
      }
    });
    for (const [locale, { folders, keys }] of locales) {
      for (const [key, list] of base) {
        const [{ file, record }] = list;
        if (!STRING_LIKE.has(record.type) || keys.some((here) => here.has(key))) continue;
        add(root, file.uri, nameLocation(file, record).range, DiagnosticSeverity.Warning, 'missing-translation',
          `${describeType(record)} is not translated in ${locale}`,
          folders.map((folder) => ({ location: { uri: folder.uri, range: ZERO_RANGE }, message: `${folder.name} lacks it` })));
      }
    }
  });
  return out.sort(compareDiagnostics);
}

module.exports = { computeDiagnostics, DiagnosticSeverity, STRING_LIKE, offsetOfLineColumn };
