// Editor positions: zero-based lines ended by \n, \r\n or \r, UTF-16 columns, against the
// model's code point offsets. Checked by slicing each file's UTF-16 text with the positions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { addon, tempDir, writeTree } from './helpers.mjs';

const require = createRequire(import.meta.url);
const { ResourceIndex, LineIndex } = require('../../tooling/index.js');

/** The UTF-16 offset of an editor position, found the plain way: split into lines. */
function utf16OffsetOf(text, { line, character }) {
  const pieces = text.split(/(\r\n|\r|\n)/);
  let offset = 0;
  for (let i = 0; i < line; i++) offset += pieces[2 * i].length + pieces[2 * i + 1].length;
  return offset + character;
}
const sliceByRange = (text, range) => text.slice(utf16OffsetOf(text, range.start), utf16OffsetOf(text, range.end));

const BREAKS = { LF: '\n', CRLF: '\r\n', CR: '\r' };

/** An element file with astral characters before, inside and after the entries. */
function elementText(eol) {
  return [
    '{',
    '  "string": [',
    '    { "name": "rocket", "value": "🚀 launch 🚀" },',
    '    { "name": "𝔣𝔞𝔫𝔠𝔶", "value": "𝔘𝔫𝔦 — 😀" },',
    '    {',
    '      "value": "after the name? no: before it 🎉",',
    '      "name": "swapped"',
    '    },',
    '    { "name": "plain", "value": "ascii" }',
    '  ],',
    '  "color": [{ "name": "c😀", "value": "#FFF" }]',
    '}',
    '',
  ].join(eol);
}

function workspaceWith(files) {
  const tree = {
    'build-profile.json5': '{ app: {}, modules: [{ srcPath: "./m" }] }',
    'm/build-profile.json5': '{ targets: [{ name: "default" }] }',
  };
  for (const [name, text] of Object.entries(files)) tree[`m/src/main/resources/base/element/${name}`] = text;
  return writeTree(tempDir(), tree);
}

test('name and value ranges slice the UTF-16 text to the quoted strings, for every line ending', () => {
  const files = Object.fromEntries(Object.entries(BREAKS).map(([label, eol]) => [`${label}.json`, elementText(eol)]));
  const ws = workspaceWith(files);
  const index = ResourceIndex.build(ws);
  for (const label of Object.keys(BREAKS)) {
    const file = path.join(ws, 'm/src/main/resources/base/element', `${label}.json`);
    const text = fs.readFileSync(file, 'utf8');
    const found = index.keys().flatMap((key) => index.definitions(key)).filter((d) => d.path === file);
    assert.equal(found.length, 5, label);
    for (const d of found) {
      assert.equal(sliceByRange(text, d.nameRange), `"${d.name}"`, `${label} ${d.key}`);
      assert.equal(sliceByRange(text, d.valueRange), `"${d.value}"`, `${label} ${d.key}`);
    }
    const swapped = found.find((d) => d.name === 'swapped');
    assert.deepEqual(swapped.nameRange.start, { line: 6, character: 14 }, label);
    const fancy = found.find((d) => d.name === '𝔣𝔞𝔫𝔠𝔶');
    // Five astral letters are ten UTF-16 units: the name ends 12 units after it starts.
    assert.equal(fancy.nameRange.end.character - fancy.nameRange.start.character, 12, label);
    assert.equal(fancy.nameOffsets.end - fancy.nameOffsets.start, 7, label);
  }
});

test('a byte order mark that opens a file is not counted, as editors drop it', () => {
  const text = `\ufeff${elementText('\r\n')}`;
  const ws = workspaceWith({ 'bom.json': text, 'oneline.json': '\ufeff{ "string": [{ "name": "a", "value": "A" }] }' });
  const index = ResourceIndex.build(ws);
  const shown = text.slice(1);
  const found = index.keys().flatMap((key) => index.definitions(key)).filter((d) => d.path.endsWith('bom.json'));
  assert.equal(found.length, 5);
  for (const d of found) assert.equal(sliceByRange(shown, d.nameRange), `"${d.name}"`, d.key);
  const [a] = index.definitions('app.string.a');
  assert.deepEqual(a.nameRange, { start: { line: 0, character: 23 }, end: { line: 0, character: 26 } });
  assert.equal(index.entryAt(a.uri, { line: 0, character: 23 }).definition.key, 'app.string.a');
  const lines = new LineIndex('\ufeffab\ncd');
  assert.deepEqual([0, 1, 2, 3, 4].map((offset) => lines.positionAt(offset)),
    [{ line: 0, character: 0 }, { line: 0, character: 0 }, { line: 0, character: 1 }, { line: 0, character: 2 }, { line: 1, character: 0 }]);
  assert.equal(lines.offsetAt({ line: 0, character: 0 }), 1);
});

test('the index takes entries and texts exactly as the model gives them', () => {
  const tricky = {
    'escapes.json': '{ "string": [{ "name": "q\\"x", "value": "a \\\\ \\u00e9 \\" 😀" }, { "name": "", "value": "" }] }',
    'broken.json': '{ "string": [{ "name": "ok", "value": "fine" }, { "name": "cut", "value": "no end }\n, { "name": "z", "value": "😀" }',
    'comments.json': '// a comment\n{ /* c */ "string": [{ "name" /* c */ : "k", "value": "v" }] }',
    'empty.json': '',
    // Groups side by side, entries with other pairs, comments and nesting between entries.
    'groups.json': '{ "string": [{ "name": "s1", "value": "1" }, { "name": "s2", "value": "2" }], "color": [{ "name": "c1", "value": "#1" },\n'
      + '{ "attr": { "x": [1] }, "name": "c2", "value": "#2" }, /* ] */ { "name": "c3", "value": "#3" }],\n'
      + '"plural": [], "string": [{ "name": "s3", "value": "3" }] }\n{ "float": [{ "name": "f", "value": "1" }] }',
    'unclosed.json': '{ "string": [{ "name": "a", "value": "A" }, { "name": "b", "value": "B" }\n "color": [{ "name": "c", "value": "C" }] }',
  };
  const ws = workspaceWith(tricky);
  const index = ResourceIndex.build(ws);
  const [project] = addon.Project.findAll(addon.ProjectDetector.create(addon.Uri.file(ws).toString()));
  const [product] = addon.Product.findAll(addon.Module.findAll(project)[0]);
  const [base] = addon.ResourceDirectory.findAll(addon.Resource.findAll(product)[0]);
  const files = addon.ElementJsonFile.findAll(addon.ElementDirectory.from(base));
  assert.equal(files.length, Object.keys(tricky).length);
  for (const file of files) {
    const fsPath = file.getUri().fsPath();
    const mine = index.keys().flatMap((key) => index.definitions(key)).filter((d) => d.path === fsPath)
      .map((d) => [d.type, d.name, d.value, d.nameOffsets.start, d.nameOffsets.end, d.valueOffsets.start, d.valueOffsets.end]);
    const model = addon.ElementJsonFileReference.findAll(file).map((r) => [r.getElementType(), r.getNameText(), r.getValueText(),
      r.getNameStart(), r.getNameEnd(), r.getValueStart(), r.getValueEnd()]);
    const order = (a, b) => a[3] - b[3];
    assert.deepEqual(mine.sort(order), model.sort(order), path.basename(fsPath));
  }
});

test('LineIndex converts both ways across line endings and surrogate pairs', () => {
  const text = 'a😀b\r\nc\rd\n😀😀x\r\n\n';
  const lines = new LineIndex(text);
  assert.equal(lines.lineCount, 6);
  assert.equal(lines.codePoints, [...text].length);
  const codePoints = [...text];
  for (let offset = 0; offset <= codePoints.length; offset++) {
    const position = lines.positionAt(offset);
    const unit = utf16OffsetOf(text, position);
    assert.equal(unit, codePoints.slice(0, offset).join('').length, `offset ${offset}`);
    // Every offset but the one between \r and \n has a position that leads back to it.
    if (!(codePoints[offset - 1] === '\r' && codePoints[offset] === '\n')) assert.equal(lines.offsetAt(position), offset, `offset ${offset}`);
  }
  const cases = [
    [{ line: 0, character: 1 }, 1],
    [{ line: 0, character: 2 }, 1],    // inside the surrogate pair: that character
    [{ line: 0, character: 3 }, 2],
    [{ line: 0, character: 99 }, 3],   // past the end of the line: the line's end
    [{ line: 3, character: 4 }, 11],   // two pairs in: the x
    [{ line: 99, character: 0 }, codePoints.length],
  ];
  for (const [position, offset] of cases) assert.equal(lines.offsetAt(position), offset, JSON.stringify(position));
  assert.equal(lines.slice(9, 12), '😀😀x');
  assert.deepEqual(lines.positionAt(1000), lines.positionAt(codePoints.length));
  for (const bad of [-1, 1.5, NaN]) assert.throws(() => lines.positionAt(bad), RangeError);
  assert.throws(() => lines.offsetAt(null), TypeError);
  assert.throws(() => new LineIndex(7), TypeError);
});

test('an invalid element file is reported where the reader stops, counted in editor positions', () => {
  const broken = {
    // The reader's line and column count code points and a \u2028 inside a string as a line break.
    'crlf.json': '{\r\n  "string": [\r\n    { "name": "😀\u2028", "value": "v" } x\r\n  ]\r\n}\r\n',
    'cr.json': '{\r  "string": [\r    { "name": "a", "value": "😀😀" },,\r  ]\r}\r',
    'eof.json': '{ "string": [',
  };
  const ws = workspaceWith(broken);
  const index = ResourceIndex.build(ws);
  const found = index.diagnostics().filter((d) => d.code === 'invalid-element-file');
  assert.equal(found.length, 3);
  const at = Object.fromEntries(found.map((d) => {
    const text = fs.readFileSync(addon.Uri.parse(d.uri).fsPath(), 'utf8');
    return [path.basename(d.uri), sliceByRange(text, d.range)];
  }));
  assert.deepEqual(at, { 'crlf.json': 'x', 'cr.json': ',', 'eof.json': '' });
});
