// Uri: parsing, paths, accessors, basename, dirname and equality.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addon, throwsWith } from './helpers.mjs';

const { Uri } = addon;

function parts(uri) {
  return {
    scheme: uri.scheme(), username: uri.username(), password: uri.password(), host: uri.host(),
    port: uri.port(), path: uri.path(), query: uri.query(), fragment: uri.fragment(), fsPath: uri.fsPath(),
    href: uri.toString(),
  };
}

test('Uri.parse reads every component', () => {
  const cases = [
    ['https://host:8080/p?q=1#f', { scheme: 'https', username: '', password: '', host: 'host', port: 8080,
      path: '/p', query: 'q=1', fragment: 'f', fsPath: '', href: 'https://host:8080/p?q=1#f' }],
    ['https://u:pw@host/p', { scheme: 'https', username: 'u', password: 'pw', host: 'host', port: 0,
      path: '/p', query: '', fragment: '', fsPath: '', href: 'https://u:pw@host/p' }],
    ['https://u@host/', { scheme: 'https', username: 'u', password: '', host: 'host', port: 0,
      path: '/', query: '', fragment: '', fsPath: '', href: 'https://u@host/' }],
    ['file:///a/b%20c', { scheme: 'file', username: '', password: '', host: '', port: 0,
      path: '/a/b%20c', query: '', fragment: '', fsPath: '/a/b c', href: 'file:///a/b%20c' }],
    ['mailto:someone', { scheme: 'mailto', username: '', password: '', host: '', port: 0,
      path: 'someone', query: '', fragment: '', fsPath: '', href: 'mailto:someone' }],
    ['HTTP://EXAMPLE.com:80/a/./b/../c?', { scheme: 'http', username: '', password: '', host: 'example.com', port: 0,
      path: '/a/c', query: '', fragment: '', fsPath: '', href: 'http://example.com/a/c?' }],
  ];
  for (const [input, expected] of cases) assert.deepEqual(parts(Uri.parse(input)), expected, input);
});

test('hosts and ports as the parser serializes them', () => {
  assert.equal(Uri.parse('https://host/').port(), 0);
  assert.equal(Uri.parse('https://host:443/').port(), 0);
  assert.equal(Uri.parse('http://[::1]:81/').host(), '[::1]');
  assert.equal(Uri.parse('http://[::1]:81/').port(), 81);
  assert.equal(Uri.parse('http://0x7f.1/').host(), '127.0.0.1');
  assert.equal(Uri.parse('https://bücher.example/').host(), 'xn--bcher-kva.example');
});

test('text that does not parse gives file:/// with the path /', () => {
  for (const input of ['not a url', '', 'src/main', 'http://h:99999/', 'https://exa mple.com/', 'http://[::1/']) {
    const uri = Uri.parse(input);
    assert.equal(uri.toString(), 'file:///', input);
    assert.equal(uri.fsPath(), '/', input);
  }
});

test('the file-system path of a URL', () => {
  const cases = [
    ['file:///c:', '/c:/'],
    ['file:///a/b/', '/a/b/'],
    ['file:///', '/'],
    ['http://localhost/x', '/x'],
    ['http://host/x', ''],
    ['foo:/a/b', '/a/b'],
    ['file://server/share', ''],
    ['file:///a%2Fb', '/a/b'],
    ['file:///100%', '/100%'],
    ['file:///%zz%4', '/%zz%4'],
    ['file:///caf%C3%A9', '/café'],
    ['file:///bad%FF', '/bad\uFFFD'],
  ];
  for (const [input, fsPath] of cases) assert.equal(Uri.parse(input).fsPath(), fsPath, input);
});

test('Uri.file builds the URL text of a path', () => {
  const cases = [
    ['/home/u/my ws', 'file:///home/u/my%20ws', '/home/u/my ws'],
    ['/a/./b//c/', 'file:///a/b/c', '/a/b/c'],
    ['/a/../b', 'file:///a/../b', '/a/../b'],
    ['/', 'file:///', '/'],
    ['//a', 'file:///a', '/a'],
    ['/a/', 'file:///a', '/a'],
    ['/tmp/100%', 'file:///tmp/100%25', '/tmp/100%'],
    ['/x/café', 'file:///x/caf%C3%A9', '/x/café'],
    ['/a b/c#d', 'file:///a%20b/c%23d', '/a b/c#d'],
    ['/q?"<>`{}\\|', 'file:///q%3F%22%3C%3E%60%7B%7D%5C|', '/q?"<>`{}\\|'],
    ['/tab\tnl\n\x7f', 'file:///tab%09nl%0A%7F', '/tab\tnl\n\x7f'],
    ['relative/dir', 'file:///', '/'],
    ['', 'file:///', '/'],
    ['https://host/a', 'https://host/a', ''],
    ['file:///x%20y', 'file:///x%20y', '/x y'],
  ];
  for (const [input, href, fsPath] of cases) {
    const uri = Uri.file(input);
    assert.equal(uri.toString(), href, input);
    assert.equal(uri.fsPath(), fsPath, input);
  }
  assert.equal(Uri.file('/a/../b').path(), '/a/../b');
});

test('Uri.basename is the last URL path segment, still encoded', () => {
  const cases = [['file:///a/b%20c', 'b%20c'], ['file:///a/b/', ''], ['file:///', ''], ['mailto:someone', ''],
    ['https://h/x/y.json?q#f', 'y.json']];
  for (const [input, expected] of cases) assert.equal(Uri.basename(Uri.parse(input)), expected, input);
});

test('Uri.dirname gives the parent folder, or file:///', () => {
  const cases = [['file:///a/b', 'file:///a'], ['file:///a', 'file:///'], ['file:///', 'file:///'],
    ['https://host/a', 'file:///'], ['file:///a/b/', 'file:///a'], ['file:///a/my%20dir/x', 'file:///a/my%20dir'],
  ];
  for (const [input, expected] of cases) assert.equal(Uri.dirname(Uri.parse(input)).toString(), expected, input);
  // A path built from text keeps its '..', and its parent is the text before it.
  assert.equal(Uri.dirname(Uri.file('/a/..')).toString(), 'file:///a');
});

test('isEqual compares file-system paths by components, else the URL text', () => {
  const cases = [
    ['file:///a/b', 'file:///a//b/', true],
    ['file:///a/b', 'file:///a/b', true],
    ['https://a/x', 'https://b/y', true],
    ['file:///a', 'file:///b', false],
    ['file:///a', 'https://a/', false],
    ['http://localhost/a', 'file:///a', true],
  ];
  for (const [a, b, expected] of cases) {
    assert.equal(Uri.parse(a).isEqual(Uri.parse(b)), expected, `${a} ~ ${b}`);
    assert.equal(Uri.parse(b).isEqual(Uri.parse(a)), expected, `${b} ~ ${a}`);
  }
});

test('every call returns a fresh object', () => {
  const uri = Uri.parse('file:///a');
  assert.notEqual(Uri.dirname(uri), Uri.dirname(uri));
  assert.ok(Uri.dirname(uri) instanceof Uri);
});

test('Uri objects: prototype, no own keys, and every foreign `this` and argument refused', () => {
  const { Uri, ProjectDetector } = addon;
  const uri = Uri.parse('https://u:p@h:81/a?q#f');
  assert.equal(Object.getPrototypeOf(uri), Uri.prototype);
  assert.ok(uri instanceof Uri);
  assert.deepEqual(Object.keys(uri), []);
  assert.notEqual(Uri.parse('https://h/'), Uri.parse('https://h/'));
  const detector = ProjectDetector.create('file:///');
  const foreign = [{}, Object.create(Uri.prototype), { ...uri }, new Proxy(uri, {}), detector, 1, 'file:///', null, undefined];
  for (const name of Object.keys(Uri.prototype)) {
    for (const self of foreign) {
      throwsWith(assert, () => Uri.prototype[name].call(self, uri),
        'Failed to unwrap exclusive reference of `Uri` type from napi value', 'InvalidArg');
    }
  }
  for (const other of foreign) {
    for (const call of [() => Uri.basename(other), () => Uri.dirname(other), () => uri.isEqual(other)]) {
      throwsWith(assert, call, 'Failed to recover `Uri` type from napi value', 'InvalidArg');
    }
  }
});

test('the native operations see the same value the accessors show, for every way a Uri is made', () => {
  const { Uri } = addon;
  const cases = [
    ['parse', 'file:///a/%FF', '/a/\uFFFD'],
    ['parse', 'file:///a/%FE', '/a/\uFFFD'],
    ['parse', 'http://localhost/x/y', '/x/y'],
    ['parse', 'mailto:someone', ''],
    ['parse', 'https://[::1]:8080/p/q?x#y', ''],
    ['file', '/a/../b/c', '/a/../b/c'],
    ['file', '/c:', '/c:/'],
    ['file', '/x/café', '/x/café'],
  ];
  const made = cases.map(([how, text, fsPath]) => {
    const uri = Uri[how](text);
    assert.equal(uri.fsPath(), fsPath, text);
    return uri;
  });
  // Paths that decode alike but differ in their bytes are not equal; every Uri equals itself.
  assert.equal(made[0].isEqual(made[1]), false);
  for (const [i, uri] of made.entries()) {
    assert.equal(uri.isEqual(uri), true, cases[i][1]);
    const again = Uri.parse(uri.toString());
    if (cases[i][0] === 'parse') assert.equal(again.isEqual(uri), true);
  }
  assert.equal(Uri.dirname(made[5]).toString(), 'file:///a/../b');
  assert.equal(Uri.basename(made[5]), 'c');
  assert.equal(Uri.dirname(made[2]).toString(), 'file:///x');
  assert.equal(Uri.basename(made[3]), '');
  assert.equal(Uri.dirname(made[4]).toString(), 'file:///');
  assert.equal(made[4].host(), '[::1]');
  assert.equal(made[4].port(), 8080);
});
