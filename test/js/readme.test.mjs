// The README's JavaScript blocks run as written, from a checkout, against the example workspace.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
const blocks = [...readme.matchAll(/```(js|mjs)\n([\s\S]*?)```/g)].map(([, kind, code]) => ({ kind, code }));

/** Runs a block as a user's script would run: from standard input, in the checkout. */
const run = ({ kind, code }, ...args) => spawnSync(process.execPath, [`--input-type=${kind === 'mjs' ? 'module' : 'commonjs'}`, '-', ...args],
  { cwd: root, input: code, encoding: 'utf8' });

test('the first example lists the modules of the workspace it is given', () => {
  const first = blocks[0];
  assert.ok(first.code.split('\n').filter(Boolean).length <= 5, 'the first example has at most five lines');
  const result = run(first, 'examples/workspace');
  assert.equal(result.status, 0, result.stderr);
  const travel = path.join(root, 'examples/workspace/travel');
  assert.equal(result.stdout, `entry ${travel}/entry\nwidgets ${travel}/widgets\n`);
});

test('every other JavaScript block of the README runs', () => {
  assert.ok(blocks.length > 1);
  for (const block of blocks.slice(1)) {
    const result = run(block);
    assert.equal(result.status, 0, `${block.code}\n${result.stderr}`);
  }
});

test('the pitfalls the README and the declarations warn about are what the add-on does', async () => {
  const { Uri, ProjectDetector } = await import('zelvo-project-detector');
  const declarations = fs.readFileSync(path.join(root, 'index.d.ts'), 'utf8');
  for (const relative of ['ws', '.', '~/ws']) {
    assert.equal(Uri.file(relative).toString(), 'file:///', relative);
    for (const text of [readme, declarations]) assert.ok(text.includes(`Uri.file('${relative}')`), relative);
  }
  assert.equal(ProjectDetector.create('/home/me/ws').getWorkspaceFolder().toString(), 'file:///');
  assert.equal(Uri.parse('https://a/x').isEqual(Uri.parse('https://b/y')), true);
  assert.ok(declarations.includes("Uri.parse('https://a/x').isEqual(Uri.parse('https://b/y'))` is true"));
});
