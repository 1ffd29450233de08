// The module's JavaScript helpers take the built-ins they use when they are compiled: a program
// that replaces built-ins later changes no result and gets no call.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addon } from './helpers.mjs';
import { productsWith } from './road.mjs';

const { Uri, Module, Product, Resource, ResourceDirectory, ElementDirectory, ElementJsonFile, ElementJsonFileReference, QualifierUtils } = addon;

const TREE = {
  'entry/src/main/resources/base/element/string.json':
    '{"string": [{"name": "title", "value": "Café"}, {"name": "ok", "value": "OK"}], "color": [{"name": "c", "value": "#fff"}]}',
  'entry/src/main/resources/zh_CN/element/': null,
};

// Everything the road gives, as plain data.
function snapshot(module) {
  const out = { profile: module.getParsedBuildProfile(), uri: module.getUri().toString(), products: [] };
  for (const product of Product.findAll(module)) {
    const p = { config: product.getCurrentTargetConfig(), sources: product.getSourceDirectories().map((u) => u.fsPath()), dirs: [] };
    for (const resource of Resource.findAll(product)) {
      for (const directory of ResourceDirectory.findAll(resource)) {
        const element = ElementDirectory.from(directory);
        const files = element ? ElementJsonFile.findAll(element) : [];
        p.dirs.push({
          qualifiers: directory.getQualifiers(),
          refs: files.flatMap((f) => ElementJsonFileReference.findAll(f)).map((r) => [r.getElementType(),
            r.getFullElementType(), r.getNameText(), r.getNameFullText(), r.getValueText(), r.getValueFullText(),
            r.getNameStart(), r.getNameEnd(), r.getValueStart(), r.getValueEnd(), r.toEtsFormat(), r.toJsonFormat(),
            r.getElementJsonFile() === files[0]]),
        });
      }
    }
    out.products.push(p);
  }
  const uri = Uri.parse('https://u:pw@h:8080/a/b%20c?q#f');
  out.uri = [uri.scheme(), uri.username(), uri.password(), uri.host(), uri.port(), uri.path(), uri.query(),
    uri.fragment(), uri.toString(), uri.fsPath(), Uri.basename(uri), Uri.dirname(Uri.file('/x/y')).toString(),
    uri.isEqual(Uri.parse('https://other/')), Uri.file('/a b').toString()];
  out.qualifiers = QualifierUtils.analyzeQualifier('zh_CN');
  return out;
}

// Wraps every method of every class so that `armed` is set while the module runs.
let armed = 0;
const apply = Reflect.apply;
const defineProperty = Object.defineProperty;
const getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor;
for (const name of Object.keys(addon)) {
  if (typeof addon[name] !== 'function') continue;
  for (const target of [addon[name], addon[name].prototype]) {
    for (const key of Object.getOwnPropertyNames(target)) {
      const descriptor = getOwnPropertyDescriptor(target, key);
      if (typeof descriptor.value !== 'function' || key === 'constructor' || !descriptor.configurable && !descriptor.writable) continue;
      const original = descriptor.value;
      defineProperty(target, key, { ...descriptor, value: function (...args) {
        armed++;
        try { return apply(original, this, args); } finally { armed--; }
      } });
    }
  }
}

test('replacing built-ins after loading changes no result and gets no call', () => {
  const { module } = productsWith([{ name: 'default', resource: { directories: ['./src/main/resources'] } }], TREE);
  const expected = snapshot(module);
  let calls = 0;
  const counted = (original) => function (...args) { if (armed) calls++; return apply(original, this, args); };
  const saved = [];
  const replace = (target, key, value) => {
    saved.push([target, key, getOwnPropertyDescriptor(target, key)]);
    defineProperty(target, key, { value, writable: true, configurable: true });
  };
  // An accessor under a key that a setter-using builder would meet; outside the module's calls
  // it behaves like an ordinary missing property.
  const trap = (target, key) => {
    saved.push([target, key, getOwnPropertyDescriptor(target, key)]);
    defineProperty(target, key, {
      configurable: true,
      get() { if (armed) calls++; return undefined; },
      set(value) { if (armed) calls++; defineProperty(this, key, { value, writable: true, enumerable: true, configurable: true }); },
    });
  };
  for (const [target, key] of [[Array.prototype, 'push'], [Array.prototype, 'slice'], [Array.prototype, 'map'],
    [Object, 'create'], [Object, 'setPrototypeOf'], [Object, 'defineProperty'], [Reflect, 'construct'],
    [Reflect, 'apply'], [Function.prototype, 'call'], [Function.prototype, 'bind'], [Function.prototype, 'apply'],
    [String.prototype, 'slice'], [String.prototype, 'substring'], [String.prototype, 'charCodeAt'],
    [String.prototype, 'concat'], [Array.prototype, Symbol.iterator], [JSON, 'stringify']]) {
    replace(target, key, counted(target[key]));
  }
  for (const [target, key] of [[Array.prototype, 0], [Array.prototype, 1], [Object.prototype, 'name'],
    [Object.prototype, 'qualifierType'], [Object.prototype, 'targets'], [Object.prototype, 'string']]) {
    trap(target, key);
  }
  let got;
  try {
    got = snapshot(module);
  } finally {
    for (const [target, key, descriptor] of saved.reverse()) {
      if (descriptor) defineProperty(target, key, descriptor); else delete target[key];
    }
  }
  assert.equal(calls, 0);
  assert.deepEqual(got, expected);
  assert.ok(got.products[0].dirs.some((d) => d.refs.length === 3));
});

test('a reference\'s formats do not go through its replaceable getters', () => {
  const { module } = productsWith([{ name: 'default' }], TREE);
  const [resource] = Resource.findAll(Product.findAll(module)[0]);
  const directory = ResourceDirectory.findAll(resource).find((d) => ElementDirectory.from(d) && ElementJsonFile.findAll(ElementDirectory.from(d)).length);
  const [ref] = ElementJsonFileReference.findAll(ElementJsonFile.findAll(ElementDirectory.from(directory))[0]);
  const proto = ElementJsonFileReference.prototype;
  const saved = ['getElementType', 'getNameText'].map((key) => [key, proto[key]]);
  for (const [key] of saved) proto[key] = () => { throw new Error('replaced'); };
  try {
    assert.equal(ref.toEtsFormat(), 'app.string.title');
    assert.equal(ref.toJsonFormat(), '$string:title');
  } finally {
    for (const [key, value] of saved) proto[key] = value;
  }
});
