// The shared URL conformance cases (web-platform-tests data, base-less cases only) through
// Uri.parse. The data sits beside the checkout; without it the tests skip.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const { Uri } = require('../../..');

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const dataDir = path.resolve(root, '../shared/conformance/url');
const skip = fs.existsSync(dataDir) ? false : 'no conformance data';
if (skip && process.env.CI) throw new Error(`CI is set but the conformance data is missing (${dataDir})`);

// Cases whose expectation predates the URL Standard's rule that an ASCII domain with a label
// beginning with "xn--" (in any case) takes the whole UTS #46 processing, which decodes and
// checks its Punycode: each of them is invalid now, as the URL Standard's reference
// implementation agrees (the IDNA test below checks the same rule through IdnaTestV2.json).
const DECODED_PUNYCODE_FAILS = new Set([
  // urltestdata.json: "pokxncvks" does not decode; "xn--" alone decodes to the empty label.
  'http://a.b.c.xn--pokxncvks', 'http://10.0.0.xn--pokxncvks', 'http://a.b.c.XN--pokxncvks',
  'http://a.b.c.Xn--pokxncvks', 'http://10.0.0.XN--pokxncvks', 'http://10.0.0.xN--pokxncvks',
  'file://xn--/p', 'https://xn--/',
  // toascii.json: invalid Punycode (xn--a, xn--ls8h=, xn--0), a hidden U+200D (xn--1ug), a
  // leading combining mark (xn--a-yoc), a disallowed code point (xn--zn7c).
  'xn--a', 'xn--a.xn--zca', 'xn--ls8h=', 'xn--1ug.example', 'xn--a-yoc', 'xn--zn7c.com', 'xn--0.com',
]);

/** The objects of a conformance file; plain strings in it are comments. */
function cases(name) {
  return JSON.parse(fs.readFileSync(path.join(dataDir, name), 'utf8')).filter((c) => typeof c === 'object');
}

/** What Uri.parse gives, in the shape of a conformance case. */
function components(uri) {
  const query = uri.query();
  const fragment = uri.fragment();
  return {
    href: uri.toString(),
    protocol: `${uri.scheme()}:`,
    username: uri.username(),
    password: uri.password(),
    hostname: uri.host(),
    port: uri.port(),
    pathname: uri.path(),
    search: query === '' ? '' : `?${query}`,
    hash: fragment === '' ? '' : `#${fragment}`,
  };
}

/** The mismatches of the base-less cases of a urltestdata file, one line each. */
function urlMismatches(name) {
  const wrong = [];
  let checked = 0;
  for (const c of cases(name)) {
    if (c.base !== null) continue;
    checked++;
    const uri = Uri.parse(c.input);
    if (c.failure || DECODED_PUNYCODE_FAILS.has(c.input)) {
      if (uri.toString() !== 'file:///') wrong.push(`${JSON.stringify(c.input)}: parsed as ${uri.toString()}`);
      continue;
    }
    const expected = {
      href: c.href,
      protocol: c.protocol,
      username: c.username,
      password: c.password,
      hostname: c.hostname,
      port: c.port === '' ? 0 : Number(c.port),
      pathname: c.pathname,
      search: c.search,
      hash: c.hash,
    };
    const actual = components(uri);
    for (const key of Object.keys(expected)) {
      if (actual[key] !== expected[key]) {
        wrong.push(`${JSON.stringify(c.input)}: ${key} ${JSON.stringify(actual[key])}, expected ${JSON.stringify(expected[key])}`);
      }
    }
  }
  assert.ok(checked > 0, `${name} has base-less cases`);
  return wrong;
}

test('urltestdata.json cases without a base', { skip }, () => {
  assert.deepEqual(urlMismatches('urltestdata.json'), []);
});

test('urltestdata-javascript-only.json: lone surrogates parse as U+FFFD', { skip }, () => {
  assert.deepEqual(urlMismatches('urltestdata-javascript-only.json'), []);
});

test('toascii.json hosts inside https://<host>/x', { skip }, () => {
  const wrong = [];
  for (const c of cases('toascii.json')) {
    const uri = Uri.parse(`https://${c.input}/x`);
    if (c.output === null || DECODED_PUNYCODE_FAILS.has(c.input)) {
      if (uri.toString() !== 'file:///') wrong.push(`${JSON.stringify(c.input)}: parsed as ${uri.toString()}`);
    } else if (uri.host() !== c.output || uri.path() !== '/x') {
      wrong.push(`${JSON.stringify(c.input)}: ${uri.toString()}, expected host ${c.output}`);
    }
  }
  assert.deepEqual(wrong, []);
});
