// The JSON5 reference cases through ElementJsonFile.parse: .json and .json5 parse, .js and .txt do not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { addon } from '../helpers.mjs';
import { resourceDirectoryWith } from '../road.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const cases = path.resolve(root, '../shared/conformance/json5');
const available = fs.existsSync(cases);
if (!available && process.env.CI) throw new Error(`CI is set but the JSON5 reference cases are missing (${cases})`);

test('JSON5 reference cases', { skip: available ? false : 'no conformance data beside the checkout' }, () => {
  const { directory, entry } = resourceDirectoryWith({ 'entry/src/main/resources/base/element/': null });
  const element = addon.ElementDirectory.from(directory);
  const folder = path.join(entry, 'src/main/resources/base/element');
  const files = fs.readdirSync(cases, { recursive: true }).filter((f) => /\.(json5?|js|txt)$/.test(f));
  assert.ok(files.length > 100, 'the reference cases are there');
  const wrong = [];
  for (const relative of files) {
    const text = fs.readFileSync(path.join(cases, relative));
    fs.writeFileSync(path.join(folder, 'case.json'), text);
    const file = addon.ElementJsonFile.create(element, path.join(folder, 'case.json'));
    const shouldParse = /\.json5?$/.test(relative);
    let parsed;
    try {
      parsed = { value: file.parse() };
    } catch (error) {
      parsed = { error };
    }
    if (shouldParse !== 'value' in parsed) wrong.push(`${relative}: ${parsed.error?.message ?? 'parsed'}`);
    if (relative.endsWith('.json') && 'value' in parsed) {
      // Plain JSON must read as JavaScript reads it (objects compare without key order).
      const expected = JSON.parse(text.toString('utf8'));
      try {
        assert.deepEqual(parsed.value, expected);
      } catch {
        wrong.push(`${relative}: value differs`);
      }
    }
  }
  assert.deepEqual(wrong, []);
});
