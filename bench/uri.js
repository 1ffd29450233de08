'use strict';
// Uri.parse(s).toString() against Node's own URL used the way a careful caller would
// (URL.canParse(s) ? new URL(s).href : 'file:///'), on a generated mixed corpus; and Uri.file(p)
// of absolute paths against Uri.parse of the same file URLs.
//
//   node bench/uri.js [--rounds N] [--size N]
//
// Each figure is the median over rounds of the time per call; the ratios (ours / peer) are what
// matters, absolute times on a shared machine are noise. Goals: Uri.parse(s).toString() at most
// 0.8x Node's URL, parse and every accessor at most 1.0x Node's URL and every accessor, Uri.file
// below Uri.parse of the same URL.

const { Uri } = require('..');
const { option, makeRandom, paired } = require('./lib/timing.js');

const ROUNDS = option('--rounds', 15);
const SIZE = option('--size', 4000);

const random = makeRandom(0x5eed);
const pick = (list) => list[Math.floor(random() * list.length)];
const int = (limit) => Math.floor(random() * limit);

const WORDS = ['src', 'main', 'ets', 'pages', 'Index.ets', 'resources', 'base', 'element',
  'string.json', 'media', 'entry', 'build-profile.json5', 'oh-package.json5', 'common', 'utils'];
const ODD_WORDS = ['My Project', 'café', 'a#b', '100%', 'naïve résumé', '日本語', 'x?y', 'tab\tname'];
const HOSTS = ['example.com', 'api.example.org', 'localhost', 'cdn.example.net', 'WWW.Example.COM'];
const IDN_HOSTS = ['bücher.de', 'faß.example', '例え.テスト', 'пример.рф', 'xn--nxasmq6b.com', '☕.example'];
const IPV4_HOSTS = ['127.0.0.1', '10.0.0.254', '0x7f.1', '192.168.0.1', '3232235777'];
const IPV6_HOSTS = ['[::1]', '[2001:db8::8a2e:370:7334]', '[0:0:0:0:0:ffff:c000:280]', '[fe80::1]'];
const FAILING = ['src/main/ets', 'http://a b/', 'http://[::1/', '', '://x', 'http://exa mple.com',
  'https://:443/', 'http://1.2.3.4.5/', 'ftp://u@/', 'relative/path?x'];

const segments = (count, odd) => Array.from({ length: count }, () =>
  (odd && random() < 0.3 ? pick(ODD_WORDS) : pick(WORDS)));
const escape = (segment) => encodeURIComponent(segment).replace(/%2F/g, '/');

/** An absolute file-system path, sometimes with characters a URL has to escape. */
function absolutePath() {
  return `/${segments(2 + int(6), true).join('/')}`;
}

function httpUrl() {
  const scheme = pick(['http', 'https', 'ws', 'wss', 'ftp']);
  const kind = random();
  let host;
  if (kind < 0.55) host = pick(HOSTS);
  else if (kind < 0.7) host = pick(IDN_HOSTS);
  else if (kind < 0.85) host = pick(IPV4_HOSTS);
  else host = pick(IPV6_HOSTS);
  const userinfo = random() < 0.25 ? `${pick(['user', 'admin', 'u ser'])}:${pick(['pw', 'p@ss', ''])}@` : '';
  const port = random() < 0.3 ? `:${pick([80, 443, 8080, 3000, 65535])}` : '';
  const path = `/${segments(int(5), false).join('/')}${random() < 0.2 ? '/../x/./y' : ''}`;
  const query = random() < 0.4 ? `?q=${pick(['1', 'a b', 'ü', 'x&y=2'])}` : '';
  const fragment = random() < 0.2 ? `#${pick(['top', 'sec 2', 'é'])}` : '';
  return `${scheme}://${userinfo}${host}${port}${path}${query}${fragment}`;
}

function fileUrl() {
  const path = segments(2 + int(6), true).map(escape).join('/');
  return random() < 0.2 ? `file:///C:/${path}` : `file:///${path}`;
}

function mixedCorpus(size) {
  const corpus = [];
  for (let i = 0; i < size; i++) {
    const kind = random();
    if (kind < 0.4) corpus.push(fileUrl());
    else if (kind < 0.9) corpus.push(httpUrl());
    else corpus.push(pick(FAILING));
  }
  return corpus;
}

const nodeHref = (s) => (URL.canParse(s) ? new URL(s).href : 'file:///');
const oursHref = (s) => Uri.parse(s).toString();
// Every accessor once, joined so that each result is used.
const nodeAll = (s) => {
  if (!URL.canParse(s)) return 'file:///';
  const u = new URL(s);
  return u.protocol + u.username + u.password + u.host + u.port + u.pathname + u.search + u.hash + u.href;
};
const oursAll = (s) => {
  const u = Uri.parse(s);
  return u.scheme() + u.username() + u.password() + u.host() + u.port() + u.path() + u.query() +
    u.fragment() + u.toString() + u.fsPath();
};

const corpus = mixedCorpus(SIZE);
let differ = 0;
for (const s of corpus) if (nodeHref(s) !== oursHref(s)) differ++;

const paths = Array.from({ length: SIZE }, absolutePath);
const fileUrls = paths.map((p) => Uri.file(p).toString());
for (let i = 0; i < paths.length; i++) {
  if (Uri.parse(fileUrls[i]).toString() !== fileUrls[i]) throw new Error(`not stable: ${fileUrls[i]}`);
}

async function main() {
const [node, ours] = await paired([[corpus, nodeHref], [corpus, oursHref]], ROUNDS);
const [nodeEvery, oursEvery] = await paired([[corpus, nodeAll], [corpus, oursAll]], ROUNDS);
// Uri.file and Uri.parse build the same kind of object; .path() keeps both honest.
const [file, parse] = await paired([[paths, (p) => Uri.file(p).path()], [fileUrls, (u) => Uri.parse(u).path()]], ROUNDS);

const ns = (value) => `${value.toFixed(0).padStart(6)} ns`;
console.log(`mixed corpus: ${corpus.length} strings (${differ} where Node's URL serializes differently)`);
console.log(`  Node URL.canParse + new URL().href ${ns(node)}`);
console.log(`  Uri.parse(s).toString()            ${ns(ours)}   ratio ${(ours / node).toFixed(2)} (goal <= 0.8)`);
console.log(`  Node URL + every accessor          ${ns(nodeEvery)}`);
console.log(`  Uri.parse + every accessor         ${ns(oursEvery)}   ratio ${(oursEvery / nodeEvery).toFixed(2)} (goal <= 1.0)`);
console.log(`absolute paths: ${paths.length}`);
console.log(`  Uri.parse(file URL)                ${ns(parse)}`);
console.log(`  Uri.file(path)                     ${ns(file)}   ratio ${(file / parse).toFixed(2)} (goal < 1)`);
}

main();
