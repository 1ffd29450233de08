// zelvo-scan --find KEY and --check over the example workspace and small workspaces.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { addon, tempDir, writeTree } from './helpers.mjs';

const require = createRequire(import.meta.url);
const { ResourceIndex } = require('../../tooling/index.js');

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const example = path.join(root, 'examples/workspace');
const scan = (...args) => spawnSync(process.execPath, [path.join(root, 'bin/zelvo-scan.js'), ...args], { cwd: root, encoding: 'utf8' });
const lines = (text) => text.split('\n').filter((line) => line !== '');

const MAIN = 'examples/workspace/travel/entry/src/main/resources';
const WIDGETS = 'examples/workspace/travel/widgets/src/main/resources';

// arguments, exit status, the lines expected on standard output (in any order), a pattern for standard error.
const FIND_CASES = [
  [['--find', 'app.string.app_name'], 0, [
    `${MAIN}/base/element/string.json:3:15: [base] "Travel"`,
    `${MAIN}/zh_CN/element/string.json:3:15: [LanguageCode=zh RegionCode=CN] "旅行"`,
  ], /^$/],
  [['--find', '$string:widget_title'], 0, [
    `${WIDGETS}/base/element/string.json:1:24: [base] "Next trip"`,
    `${WIDGETS}/base/element/extra.json:4:15: [base] "Upcoming trip"`,
    `${WIDGETS}/de_DE/element/string.json:3:15: [LanguageCode=de LanguageCode=DE] "Nächste Reise"`,
  ], /^$/],
  [['--find', 'app.string.carrier_note'], 0, [
    `${MAIN}/mcc460_mnc11_zh_Hans_CN-vertical-phone-dark-xxldpi/element/string.json:1:24: `
      + '[MCC=mcc460 MNC=mnc11 LanguageCode=zh LanguageCode=Hans RegionCode=CN Orientation=vertical DeviceType=phone ColorMode=dark ScreenDensity=xxldpi] "已连接到运营商网络"',
  ], /^$/],
  [['--find', 'app.string.nothing'], 1, [], /app\.string\.nothing: not defined/],
  [['--find', 'title'], 2, [], /not a resource reference: "title"/],
];

test('--find prints every definition as path:line:column with its qualifiers and value', () => {
  for (const [args, status, expected, stderr] of FIND_CASES) {
    const result = scan(example, ...args);
    assert.equal(result.status, status, `${args.join(' ')}: ${result.stderr}`);
    assert.deepEqual(lines(result.stdout).sort(), [...expected].sort(), args.join(' '));
    assert.match(result.stderr, stderr, args.join(' '));
  }
});

test('--find --sort prints the definitions by file and place', () => {
  const result = scan(example, '--find', '$string:widget_title', '--sort');
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(lines(result.stdout), [
    `${WIDGETS}/base/element/extra.json:4:15: [base] "Upcoming trip"`,
    `${WIDGETS}/base/element/string.json:1:24: [base] "Next trip"`,
    `${WIDGETS}/de_DE/element/string.json:3:15: [LanguageCode=de LanguageCode=DE] "Nächste Reise"`,
  ]);
});

test('--find --json gives the definitions as the index has them', () => {
  const result = scan(example, '--find', '$color:background', '--json');
  assert.equal(result.status, 0, result.stderr);
  const output = JSON.parse(result.stdout);
  assert.equal(output.workspace, addon.Uri.file(example).toString());
  assert.deepEqual(output.definitions, ResourceIndex.build(example).definitions('app.color.background'));
});

test('--check prints compiler lines and fails when there is an error', () => {
  const result = scan(example, '--check');
  assert.equal(result.status, 1, result.stderr);
  const out = lines(result.stdout);
  for (const line of [
    `${MAIN}/base/element/string.json:5:15: warning: string "price" is not translated in zh_CN [missing-translation]`,
    `${MAIN}/zh_CN/element/string.json:1:1: note: zh_CN lacks it`,
    `${MAIN}/mcc460_mnc11_zh_Hans_CN-vertical-phone-dark-xxldpi/element/string.json:1:24: error: `
      + 'string "carrier_note" of mcc460_mnc11_zh_Hans_CN-vertical-phone-dark-xxldpi has no default: base does not define it [no-default]',
    `${WIDGETS}/base/element/extra.json:4:15: error: string "widget_title" is defined 2 times in base [duplicate-definition]`,
    `${WIDGETS}/base/element/string.json:1:24: note: also defined here`,
    `${WIDGETS}/zh-CN:1:1: warning: "zh-CN" is not a resource folder: it is neither base, rawfile nor resfile, and not a valid qualifier list [invalid-qualifier-folder]`,
    `${WIDGETS}/base/element/float.json:4:5: error: not a well-formed element file: expected ',' or ']' [invalid-element-file]`,
  ]) {
    assert.ok(out.includes(line), `missing: ${line}\n${result.stdout}`);
  }
  assert.equal(out.at(-1), '5 errors, 7 warnings');
  for (const line of out.slice(0, -1)) assert.match(line, /^[^:]+:\d+:\d+: (error|warning|note): .+$/);
  assert.equal(out.filter((line) => / (error|warning): .* \[[a-z-]+\]$/.test(line)).length, 12);
});

test('--check --json gives the diagnostics; a workspace without errors passes', () => {
  const result = scan(addon.Uri.file(example).toString(), '--check', '--json');
  assert.equal(result.status, 1, result.stderr);
  const output = JSON.parse(result.stdout);
  assert.deepEqual([output.errors, output.warnings], [5, 7]);
  assert.deepEqual(output.diagnostics, ResourceIndex.build(example).diagnostics());

  const cases = [
    ['clean', { 'base/element/string.json': '{ "string": [{ "name": "a", "value": "A" }] }' }, 0, '0 errors, 0 warnings'],
    ['warnings only', { 'base/element/string.json': '{ "string": [{ "name": "a", "value": "A" }] }', 'media/x.png': '' }, 0, '0 errors, 1 warning'],
    ['an error', { 'dark/element/string.json': '{ "string": [{ "name": "a", "value": "A" }] }' }, 1, '1 error, 0 warnings'],
  ];
  for (const [label, tree, status, summary] of cases) {
    const files = { 'build-profile.json5': '{ app: {}, modules: [{ srcPath: "./m" }] }', 'm/build-profile.json5': '{ targets: [{ name: "default" }] }' };
    for (const [relative, text] of Object.entries(tree)) files[`m/src/main/resources/${relative}`] = text;
    const checked = scan(writeTree(tempDir(), files), '--check');
    assert.equal(checked.status, status, label);
    assert.equal(lines(checked.stdout).at(-1), summary, label);
  }
});

test('--find without a key, or --find and --check together, is a usage error', () => {
  for (const args of [['--find'], ['--find', 'app.string.a', '--check']]) {
    const result = scan(example, ...args);
    assert.equal(result.status, 2, args.join(' '));
    assert.equal(result.stdout, '');
    assert.notEqual(result.stderr, '');
  }
});
