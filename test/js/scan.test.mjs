// The zelvo-scan command: its options, its two output forms, and what it says when things go wrong.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { addon, tempDir, writeTree, listingOrder } from './helpers.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const example = path.join(root, 'examples/workspace');
const version = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8')).version;

function scanIn(cwd, args, extra = {}) {
  return spawnSync(process.execPath, [path.join(root, 'bin/zelvo-scan.js'), ...args], { cwd, encoding: 'utf8', ...extra });
}
const scan = (...args) => scanIn(root, args);

const PROJECT = JSON.stringify({ app: {}, modules: [{ srcPath: './m' }] });
const MODULE = JSON.stringify({ name: 'm', targets: [{ name: 'default' }] });
const ELEMENT = (name) => JSON.stringify({ string: [{ name, value: name.toUpperCase() }] });

/** Every node of a --json model, with the key it sits under. */
function* nodes(value, key = '') {
  if (Array.isArray(value)) for (const item of value) yield* nodes(item, key);
  else if (value !== null && typeof value === 'object') {
    yield [key, value];
    for (const [k, v] of Object.entries(value)) yield* nodes(v, k);
  }
}

test('--json gives every node its URI, and every reference the positions of its name and value', () => {
  const result = scan(example, '--json', '--references');
  assert.equal(result.status, 0, result.stderr);
  const model = JSON.parse(result.stdout);
  assert.equal(model.workspace, addon.Uri.file(example).toString());
  const [project] = model.projects;
  assert.deepEqual(project.modules.map((m) => m.name), ['entry', 'widgets']);
  assert.deepEqual(project.modules[0].products.map((p) => p.name), ['default', 'tablet']);

  let files = 0;
  for (const [key, node] of nodes(model.projects)) {
    if (['projects', 'modules', 'resources', 'directories', 'elementFiles'].includes(key)) {
      assert.match(node.uri, /^file:\/\/\//, `${key} node without a URI`);
      assert.equal(node.fsPath, undefined, 'JSON keeps URIs, not paths');
    }
    if (key === 'elementFiles') {
      files++;
      const text = [...fs.readFileSync(fileURLToPath(node.uri), 'utf8')];
      assert.equal(node.references.length, node.entries);
      for (const ref of node.references) {
        assert.equal(text.slice(ref.name.start, ref.name.end).join(''), `"${ref.name.text}"`);
        assert.equal(text.slice(ref.value.start, ref.value.end).join(''), `"${ref.value.text}"`);
        assert.equal(ref.reference, `app.${ref.type}.${ref.name.text}`);
        assert.equal(ref.jsonReference, `$${ref.type}:${ref.name.text}`);
      }
    }
  }
  assert.ok(files >= 6, 'the example workspace has element files');

  const zh = project.modules[0].products[0].resources[0].directories.find((d) => d.name === 'zh_CN');
  assert.equal(zh.elementDirectory, `${zh.uri}/element`);
  assert.deepEqual(zh.qualifiers, [
    { qualifier_type: 'LanguageCode', qualifier_value: 'zh' },
    { qualifier_type: 'RegionCode', qualifier_value: 'CN' },
  ]);
});

test('the tree shows readable paths relative to the node above; JSON keeps percent-encoded URIs', () => {
  const ws = writeTree(tempDir(), {
    'my app/build-profile.json5': JSON.stringify({ app: {}, modules: [{ srcPath: './entrée' }] }),
    'my app/entrée/build-profile.json5': MODULE,
    'my app/entrée/src/main/resources/zh_CN/element/chaînes #1.json': ELEMENT('a'),
  });
  const tree = scan(ws);
  assert.equal(tree.status, 0, tree.stderr);
  assert.deepEqual(tree.stdout.split('\n').filter(Boolean), [
    'project my app',
    '  module m entrée',
    '    product default',
    '      resources src/main/resources',
    '        zh_CN [LanguageCode=zh RegionCode=CN]',
    '          chaînes #1.json: 1 entry',
  ]);
  const json = JSON.parse(scan(ws, '--json').stdout);
  const module = json.projects[0].modules[0];
  assert.equal(module.uri, addon.Uri.file(path.join(ws, 'my app/entrée')).toString());
  assert.match(module.uri, /my%20app\/entr%C3%A9e$/);
  const file = module.products[0].resources[0].directories[0].elementFiles[0];
  assert.match(file.uri, /cha%C3%AEnes%20%231\.json$/);
  assert.equal(file.name, 'chaînes #1.json');
});

test('a file URI works like its path', () => {
  const byUri = scan(addon.Uri.file(example).toString(), '--references');
  const byPath = scan(example, '--references');
  assert.equal(byUri.status, 0, byUri.stderr);
  assert.equal(byUri.stdout, byPath.stdout);
  assert.match(byPath.stdout, /^ {2}module widgets widgets$/m);
  assert.match(byPath.stdout, /string\.json: 3 entries/);
  assert.match(byPath.stdout, /app\.string\.app_name = "旅行" \(name 30-40, value 51-55\)/);
});

test('options: --version, --help, --, and usage errors with status 2', () => {
  const cwd = writeTree(tempDir(), { '-v/': null });
  const cases = [
    { args: ['--version'], status: 0, stdout: new RegExp(`^${version.replace(/\./g, '\\.')}\\n$`) },
    { args: ['--help'], status: 0, stdout: /^usage: zelvo-scan[^]*--sort/ },
    { args: ['-h'], status: 0, stdout: /^usage: zelvo-scan/ },
    { args: ['--', '-v'], status: 0, stdout: /^no project found\n$/ },
    { args: ['-v'], status: 2, stderr: /^zelvo-scan: unknown option -v\nusage:/ },
    { args: ['-x', '.'], status: 2, stderr: /unknown option -x/ },
    { args: ['.', '--bogus'], status: 2, stderr: /unknown option --bogus/ },
    { args: ['--json=yes', '.'], status: 2, stderr: /--json takes no value/ },
    { args: [], status: 2, stderr: /no folder given/ },
    { args: ['.', '--', '-v'], status: 2, stderr: /more than one folder/ },
  ];
  for (const { args, status, stdout, stderr } of cases) {
    const result = scanIn(cwd, args);
    assert.equal(result.status, status, `${args.join(' ')}: ${result.stderr}`);
    if (stdout) assert.match(result.stdout, stdout, args.join(' '));
    if (stderr) {
      assert.match(result.stderr, stderr, args.join(' '));
      assert.equal(result.stdout, '');
    }
  }
});

test('a missing folder or a file is one line on standard error and status 1', () => {
  for (const target of [path.join(example, 'missing'), path.join(root, 'package.json')]) {
    const result = scan(target);
    assert.equal(result.status, 1);
    assert.equal(result.stdout, '');
    assert.equal(result.stderr.trim().split('\n').length, 1, result.stderr);
  }
});

test('a failed write is one line on standard error and status 1', { skip: fs.existsSync('/dev/full') ? false : 'no /dev/full' }, () => {
  for (const args of [[example], [example, '--json', '--references']]) {
    const full = fs.openSync('/dev/full', 'w');
    const result = scanIn(root, args, { stdio: ['ignore', full, 'pipe'] });
    fs.closeSync(full);
    assert.equal(result.status, 1);
    assert.deepEqual(result.stderr.split('\n'), ['zelvo-scan: cannot write the output: ENOSPC: no space left on device', '']);
  }
});

test('listed modules that cannot be read are named on standard error; the rest is printed, status 0', () => {
  const ws = writeTree(tempDir(), {
    'app/build-profile.json5': JSON.stringify({
      app: {},
      modules: [{ srcPath: './gone' }, { srcPath: './m' }, { srcPath: './dir' }, { srcPath: './broken' },
        { srcPath: './latin1' }, { srcPath: './plain' }, { srcPath: './m' }],
    }),
    'app/m/build-profile.json5': MODULE,
    'app/dir/build-profile.json5/': null,
    'app/broken/build-profile.json5': '{ targets: [',
    'app/latin1/build-profile.json5': Buffer.from([0x7b, 0x6e, 0xe9, 0x7d]),
    'app/plain/': null,
  });
  const result = scan(ws);
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout.match(/^ {2}module m m$/gm).length, 2);
  const app = path.join(ws, 'app');
  assert.deepEqual(result.stderr.split('\n'), [
    `zelvo-scan: project ${app}: cannot read module "./gone" (${app}/gone): no such folder`,
    `zelvo-scan: project ${app}: cannot read module "./dir" (${app}/dir): build-profile.json5 is not a regular file`,
    `zelvo-scan: project ${app}: cannot read module "./broken" (${app}/broken): build-profile.json5 is not JSON5 with a "targets" list`,
    `zelvo-scan: project ${app}: cannot read module "./latin1" (${app}/latin1): build-profile.json5 is not UTF-8 text`,
    `zelvo-scan: project ${app}: cannot read module "./plain" (${app}/plain): no build-profile.json5`,
    '',
  ]);
  assert.equal(JSON.parse(scan(ws, '--json').stdout).projects[0].modules.length, 2);
});

// Permissions do not stop root, so as root the command runs as nobody, when nobody can run Node.js.
const asUser = process.getuid?.() === 0 ? { uid: 65534, gid: 65534 } : {};
const runnable = spawnSync(process.execPath, ['-e', ''], asUser).status === 0;

test('a workspace folder that cannot be read is named on standard error, status 0',
  { skip: runnable ? false : `user ${asUser.uid} cannot run ${process.execPath}` }, () => {
  const dir = tempDir();
  fs.chmodSync(dir, 0o755);
  const ws = writeTree(dir, { 'ws/app/build-profile.json5': PROJECT });
  fs.chmodSync(path.join(ws, 'ws'), 0);
  const result = scanIn(root, [path.join(ws, 'ws')], asUser);
  fs.chmodSync(path.join(ws, 'ws'), 0o755);
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, 'no project found\n');
  assert.equal(result.stderr, `zelvo-scan: ${path.join(ws, 'ws')}: cannot read the workspace folder: EACCES\n`);
});

test('--sort prints the same tree for the same workspace however its folders were made; without it, listing order', () => {
  const names = ['kiwi', 'apple', 'mango', 'fig', 'banana', 'cherry', 'lime', 'date'];
  const folders = ['zh_CN', 'base', 'en_US', 'rawfile', 'fr_FR', 'de_DE', 'ja_JP', 'ko_KR'];
  const resourcesOf = (ws) => path.join(ws, 'kiwi/m/src/main/resources');
  const make = (reverse) => {
    const ws = tempDir();
    const order = (list) => (reverse ? [...list].reverse() : list);
    for (const name of order(names)) writeTree(ws, { [`${name}/build-profile.json5`]: PROJECT, [`${name}/m/build-profile.json5`]: MODULE });
    for (const folder of order(folders)) writeTree(resourcesOf(ws), { [`${folder}/`]: null });
    for (const name of order(names)) writeTree(resourcesOf(ws), { [`base/element/${name}.json`]: ELEMENT(name) });
    return ws;
  };
  const forward = make(false);
  const backward = make(true);
  const sorted = scan(forward, '--sort', '--references');
  assert.equal(sorted.status, 0, sorted.stderr);
  assert.equal(scan(backward, '--sort', '--references').stdout, sorted.stdout);

  const projectsIn = (stdout) => [...stdout.matchAll(/^project (.*)$/gm)].map((m) => m[1]);
  const foldersIn = (stdout) => [...stdout.matchAll(/^ {8}(\w+) \[/gm)].map((m) => m[1]);
  const filesIn = (stdout) => [...stdout.matchAll(/^ {10}(\w+\.json):/gm)].map((m) => m[1]);
  const kiwiOf = (stdout) => stdout.slice(stdout.indexOf('project kiwi') + 1).split(/^project /m)[0];
  assert.deepEqual(projectsIn(sorted.stdout), [...names].sort());
  assert.deepEqual(foldersIn(kiwiOf(sorted.stdout)), [...folders].sort());
  assert.deepEqual(filesIn(kiwiOf(sorted.stdout)), names.map((n) => `${n}.json`).sort());
  for (const ws of [forward, backward]) {
    const plain = scan(ws).stdout;
    assert.deepEqual(projectsIn(plain), listingOrder(ws));
    assert.deepEqual(foldersIn(kiwiOf(plain)), listingOrder(resourcesOf(ws)));
    assert.deepEqual(filesIn(kiwiOf(plain)), listingOrder(path.join(resourcesOf(ws), 'base/element')));
  }
});
