// tooling/index.d.ts type-checks a typed language-server round trip, and rejects misuse.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir } from './helpers.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tsc = path.join(root, 'node_modules/typescript/bin/tsc');
const declarations = path.join(root, 'tooling/index');

const USE = `
import { ResourceIndex, DiagnosticSeverity, LineIndex, parseReference, formatDiagnostics, checkCommand } from ${JSON.stringify(declarations)};
import type { Definition, Diagnostic, Position, DiagnosticCode } from ${JSON.stringify(declarations)};

async function serve(folder: string): Promise<number> {
  const index: ResourceIndex = await ResourceIndex.buildInWorker(folder);
  const found: Definition[] = index.definitions('$string:title');
  const at: Position = found[0].nameRange.start;
  const hover = index.entryAt(found[0].uri, at);
  const part: 'name' | 'value' | undefined = hover?.part;
  const qualifiers = found[0].folder.qualifiers;
  const words = typeof qualifiers === 'string' ? qualifiers : qualifiers.map((q) => q.qualifier_type).join(' ');
  index.refresh(found[0].uri);
  index.refresh();
  const errors: Diagnostic[] = index.diagnostics().filter((d) => d.severity === DiagnosticSeverity.Error);
  const codes: DiagnosticCode[] = errors.map((d) => d.code);
  const lines = new LineIndex('a\\r\\nb');
  const offset: number = lines.offsetAt({ line: 1, character: 0 });
  const { type, name } = parseReference('app.string.title');
  const text: string[] = formatDiagnostics(errors, '/');
  return offset + codes.length + text.length + type.length + name.length + words.length + (part ? 1 : 0) + checkCommand(folder).status;
}
serve('/ws').then(Number);
`;

const MISUSE = [
  ['a position without a line', `index.entryAt('f', { character: 1 });`],
  ['a code that does not exist', `const c: DiagnosticCode = 'missing-default';`],
  ['a synchronous build treated as a promise', `ResourceIndex.build('/ws').then(() => 0);`],
  ['new on the index', `new ResourceIndex();`],
];

const haveTsc = fs.existsSync(tsc) ? false : 'typescript is not installed';

function compile(source) {
  const dir = tempDir('zpd-types-');
  const file = path.join(dir, 'use.ts');
  fs.writeFileSync(file, source);
  fs.writeFileSync(path.join(dir, 'tsconfig.json'), JSON.stringify({
    compilerOptions: { strict: true, noEmit: true, target: 'ES2022', module: 'commonjs', moduleResolution: 'node', types: [] },
    files: ['use.ts'],
  }));
  return spawnSync(process.execPath, [tsc, '-p', dir], { encoding: 'utf8' });
}

test('the tooling declarations type-check a typed use', { skip: haveTsc }, () => {
  const result = compile(USE);
  assert.equal(result.status, 0, `${result.stdout}${result.stderr}`);
});

test('the tooling declarations reject misuse', { skip: haveTsc }, () => {
  for (const [label, line] of MISUSE) {
    const source = `import { ResourceIndex } from ${JSON.stringify(declarations)};\nimport type { DiagnosticCode } from ${JSON.stringify(declarations)};\ndeclare const index: ResourceIndex;\n${line}\n`;
    const result = compile(source);
    assert.notEqual(result.status, 0, label);
    // The error is on the line of the misuse, and only there.
    const errors = result.stdout.split('\n').filter((line) => line.includes('error TS'));
    assert.ok(errors.length > 0 && errors.every((line) => line.includes('use.ts(4,')), `${label}: ${result.stdout}`);
  }
});
