'use strict';
// The JavaScript peers of the reference extraction: the same records, with code point offsets,
// from jsonc-parser's parse tree and from the tree of the tree-sitter npm binding.

const jsonc = require('jsonc-parser');
const TreeSitter = require('tree-sitter');
const TreeSitterJson = require('tree-sitter-json');

// Turns increasing UTF-16 offsets into code point offsets with one running count.
function codePointCounter(text) {
  let unit = 0;
  let count = 0;
  return (offset) => {
    for (; unit < offset; ++unit, ++count) {
      const c = text.charCodeAt(unit);
      if (c >= 0xd800 && c <= 0xdbff && unit + 1 < offset) {
        const d = text.charCodeAt(unit + 1);
        if (d >= 0xdc00 && d <= 0xdfff) ++unit;
      }
    }
    return count;
  };
}

// One record from UTF-16 ranges [start, end) of the name and value strings.
function makeRecord(text, counter, type, nameStart, nameEnd, valueStart, valueEnd) {
  const record = {
    type,
    name: text.slice(nameStart, nameEnd),
    value: text.slice(valueStart, valueEnd),
    nameStart: 0, nameEnd: 0, valueStart: 0, valueEnd: 0,
  };
  if (nameStart <= valueStart) {
    record.nameStart = counter(nameStart); record.nameEnd = counter(nameEnd);
    record.valueStart = counter(valueStart); record.valueEnd = counter(valueEnd);
  } else {
    record.valueStart = counter(valueStart); record.valueEnd = counter(valueEnd);
    record.nameStart = counter(nameStart); record.nameEnd = counter(nameEnd);
  }
  return record;
}

function recordsWithJsonc(text) {
  const root = jsonc.parseTree(text);
  const counter = codePointCounter(text);
  const records = [];
  if (!root || root.type !== 'object') return records;
  for (const group of root.children) {
    const [key, array] = group.children;
    if (!array || array.type !== 'array') continue;
    const type = text.slice(key.offset, key.offset + key.length);
    for (const entry of array.children) {
      if (entry.type !== 'object') continue;
      let name = null;
      let value = null;
      for (const pair of entry.children) {
        const [k, v] = pair.children;
        if (!v || v.type !== 'string') continue;
        const keyText = text.slice(k.offset, k.offset + k.length);
        if (keyText === '"name"') name = v; else if (keyText === '"value"') value = v;
      }
      if (name && value) {
        records.push(makeRecord(text, counter, type, name.offset, name.offset + name.length,
          value.offset, value.offset + value.length));
      }
    }
  }
  return records;
}

const treeSitter = new TreeSitter();
treeSitter.setLanguage(TreeSitterJson);

function parseWithTreeSitter(text) {
  // The binding fails with "Invalid argument" on a text longer than its read buffer (32 Ki
  // UTF-16 units by default), so the buffer takes the whole text.
  return treeSitter.parse(text, null, { bufferSize: text.length + 1024 });
}

// The walk of the tree: root children of kind object, their pairs, the arrays in those, the
// objects in the arrays, and their pairs with exactly two strings.
function recordsWithTreeSitter(text) {
  const tree = parseWithTreeSitter(text);
  const counter = codePointCounter(text);
  const records = [];
  const cursor = tree.walk();
  const children = (visit) => {
    if (!cursor.gotoFirstChild()) return;
    do visit(cursor.nodeType); while (cursor.gotoNextSibling());
    cursor.gotoParent();
  };
  children((kind) => {
    if (kind !== 'object') return;
    children((groupKind) => {
      if (groupKind !== 'pair') return;
      let type = '';
      children((partKind) => {
        if (partKind === 'string') {
          type = text.slice(cursor.startIndex, cursor.endIndex);
        } else if (partKind === 'array') {
          children((itemKind) => {
            if (itemKind !== 'object') return;
            let name = null;
            let value = null;
            children((pairKind) => {
              if (pairKind !== 'pair') return;
              const strings = [];
              children((k) => {
                if (k === 'string') strings.push([cursor.startIndex, cursor.endIndex]);
              });
              if (strings.length !== 2) return;
              const keyText = text.slice(strings[0][0], strings[0][1]);
              if (keyText === '"value"') value = strings[1];
              else if (keyText === '"name"') name = strings[1];
            });
            if (name && value) {
              records.push(makeRecord(text, counter, type, name[0], name[1], value[0], value[1]));
            }
          });
        }
      });
    });
  });
  return records;
}

module.exports = { codePointCounter, recordsWithJsonc, recordsWithTreeSitter, parseWithTreeSitter };
