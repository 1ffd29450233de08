// The module's exports, the refusal of `new`, argument conversion errors and worker threads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Worker } from 'node:worker_threads';
import { addon, throwsWith } from './helpers.mjs';

const { Uri, QualifierUtils, QualifierType } = addon;
const CLASSES = ['ElementDirectory', 'ElementJsonFile', 'ElementJsonFileReference', 'Module', 'Product',
  'Project', 'ProjectDetector', 'QualifierUtils', 'Resource', 'ResourceDirectory', 'Uri'];

test('exports hold exactly the eleven classes and QualifierType', () => {
  assert.deepEqual(Object.keys(addon).sort(), [...CLASSES, 'QualifierType'].sort());
  for (const name of CLASSES) assert.equal(typeof addon[name], 'function', name);
});

test('QualifierType members are their own names, in declaration order', () => {
  assert.deepEqual(Object.keys(QualifierType),
    ['MCC', 'MNC', 'RegionCode', 'Orientation', 'ScreenDensity', 'ColorMode', 'LanguageCode', 'DeviceType']);
  for (const [key, value] of Object.entries(QualifierType)) assert.equal(value, key);
  assert.equal(Object.isFrozen(QualifierType), false);
});

test('no class can be constructed from JavaScript, before or after the module made instances', () => {
  for (const name of CLASSES) {
    throwsWith(assert, () => new addon[name](), 'Class contains no `constructor`, can not new it!');
    throwsWith(assert, () => addon[name](), 'Class contains no `constructor`, can not new it!');
  }
  Uri.parse('file:///a');
  assert.throws(() => new Uri(), { message: 'Class contains no `constructor`, can not new it!' });
  assert.equal(new Error('x').code, undefined);
});

test('static methods live on the constructor, instance methods on the prototype', () => {
  const uri = Uri.parse('file:///a');
  assert.equal(typeof Uri.parse, 'function');
  assert.equal(uri.parse, undefined);
  assert.deepEqual(Object.keys(Uri.prototype), ['fragment', 'fsPath', 'host', 'isEqual', 'password', 'path',
    'port', 'query', 'scheme', 'toString', 'username']);
  const staticDescriptor = Object.getOwnPropertyDescriptor(Uri, 'parse');
  assert.equal(staticDescriptor.writable, false);
  assert.equal(staticDescriptor.enumerable, false);
  assert.equal(staticDescriptor.configurable, false);
  const instanceDescriptor = Object.getOwnPropertyDescriptor(Uri.prototype, 'path');
  assert.deepEqual([instanceDescriptor.writable, instanceDescriptor.enumerable, instanceDescriptor.configurable],
    [true, true, true]);
  assert.deepEqual(Object.getOwnPropertyNames(addon.Product).filter((n) => typeof addon.Product[n] === 'function'),
    ['findAll']);
});

test('string arguments that are not strings name the value in the error', () => {
  const cases = [
    [undefined, 'Undefined'],
    [null, 'Null'],
    [42, '42'],
    [true, 'true'],
    [{ a: 1 }, 'Object {"a":1}'],
    [[1, 'x'], 'Object [1,"x"]'],
    [function f() {}, 'function f(..) '],
    [() => {}, 'function anonymous(..) '],
    [Symbol('s'), 'Symbol'],
    [10n, 'Unknown'],
  ];
  for (const [value, description] of cases) {
    assert.throws(() => Uri.parse(value), (error) => {
      assert.ok(error.message.startsWith(`Failed to convert JavaScript value \`${description}\``), error.message);
      assert.equal(error.code, 'StringExpected');
      return true;
    }, String(description));
  }
  assert.throws(() => Uri.parse(), { code: 'StringExpected' });
});

test('an object whose toJSON throws makes the conversion rethrow that very exception', () => {
  const thrown = new RangeError('from toJSON');
  assert.throws(() => Uri.parse({ toJSON() { throw thrown; } }), (error) => error === thrown);
  const cyclic = {};
  cyclic.self = cyclic;
  assert.throws(() => Uri.parse(cyclic), TypeError);
});

test('number arguments that are not numbers name the type and the code', () => {
  for (const [value, type] of [['x', 'String'], [undefined, 'Undefined'], [{}, 'Object'], [null, 'Null'], [true, 'Boolean']]) {
    assert.throws(() => QualifierUtils.isMcc(value), (error) => {
      assert.ok(error.message.startsWith(`Failed to convert napi value ${type}`), error.message);
      assert.equal(error.code, 'NumberExpected');
      return true;
    });
  }
});

test('a foreign `this` is refused with the class name, also an instance of another class', () => {
  throwsWith(assert, () => Uri.prototype.path.call({}), 'Failed to unwrap exclusive reference of `Uri` type from napi value', 'InvalidArg');
  const detector = addon.ProjectDetector.create('file:///');
  throwsWith(assert, () => Uri.prototype.path.call(detector), 'Failed to unwrap exclusive reference of `Uri` type from napi value');
  throwsWith(assert, () => addon.ProjectDetector.prototype.getWorkspaceFolder.call(Uri.parse('file:///')),
    'Failed to unwrap exclusive reference of `ProjectDetector` type from napi value');
  for (const self of [undefined, null, 1, 'x']) {
    assert.throws(() => Uri.prototype.toString.call(self), { message: 'Failed to unwrap exclusive reference of `Uri` type from napi value' });
  }
});

test('a class instance argument must be of that class', () => {
  const detector = addon.ProjectDetector.create('file:///');
  for (const value of [{}, detector, undefined, 'file:///']) {
    throwsWith(assert, () => Uri.basename(value), 'Failed to recover `Uri` type from napi value');
  }
  throwsWith(assert, () => Uri.parse('file:///a').isEqual(detector), 'Failed to recover `Uri` type from napi value');
});

test('strings keep embedded NULs and lone surrogates become U+FFFD', () => {
  assert.equal(Uri.file('/a\0b').fsPath(), '/a\0b');
  assert.equal(Uri.file('/a\0b').toString(), 'file:///a%00b');
  assert.equal(Uri.file('/x\uD800y').fsPath(), '/x\uFFFDy');
  const long = '/' + 'a'.repeat(10 * 1024 * 1024);
  assert.equal(Uri.file(long).fsPath().length, long.length);
});

test('each worker defines and uses its own classes', async () => {
  const source = `
    const { parentPort } = require('node:worker_threads');
    const addon = require(${JSON.stringify(new URL('../../index.js', import.meta.url).pathname)});
    const uri = addon.Uri.parse('https://h/x');
    let refused = false;
    try { new addon.Uri(); } catch (e) { refused = e.message === 'Class contains no \`constructor\`, can not new it!'; }
    parentPort.postMessage({ host: uri.host(), refused, keys: Object.keys(addon).length,
      records: addon.QualifierUtils.analyzeQualifier('zh_CN').length });`;
  const results = await Promise.all([0, 1, 2].map(() => new Promise((resolve, reject) => {
    const worker = new Worker(source, { eval: true });
    worker.once('message', resolve);
    worker.once('error', reject);
  })));
  for (const result of results) assert.deepEqual(result, { host: 'h', refused: true, keys: 12, records: 2 });
  assert.notEqual(Uri.parse('file:///a').constructor, undefined);
  assert.equal(Uri.parse('https://h/x').host(), 'h');
});

test('a class script that cannot be installed is a registration failure', async () => {
  // Built-ins broken before the module loads: the scripts cannot take what they need.
  const cases = [
    ['Function.prototype.bind = undefined;', 'Failed to register class `ElementJsonFileReference`'],
    ['Object.setPrototypeOf = undefined;', "Failed to install the module's helpers"],
  ];
  for (const [sabotage, message] of cases) {
    const source = `
      const { parentPort } = require('node:worker_threads');
      const index = ${JSON.stringify(new URL('../../index.js', import.meta.url).pathname)};
      ${sabotage}
      try { require(index); parentPort.postMessage({ loaded: true }); } catch (e) {
        parentPort.postMessage({ message: e.message, code: e.code, isError: e instanceof Error });
      }`;
    const result = await new Promise((resolve, reject) => {
      const worker = new Worker(source, { eval: true });
      worker.once('message', resolve);
      worker.once('error', reject);
    });
    assert.deepEqual(result, { message, code: 'GenericFailure', isError: true }, sabotage);
  }
});
