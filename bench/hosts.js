'use strict';
// Host-heavy URLs (international domains, Punycode, mixed scripts) through Uri.parse against
// Node's own URL used the way a careful caller would (URL.canParse(s) ? new URL(s).href : ...);
// then two very long hosts, each at two sizes, to show that the time grows with the size and
// not faster: 500,000 non-ASCII labels (1 MB) and one label of 100,000 code points.
//
//   node bench/hosts.js [--rounds N] [--size N]
//
// Each figure is the median over rounds; the ratios are what matters, absolute times on a shared
// machine are noise. Goals: the corpus at most 1.0 times Node's URL; doubling a long host at
// most about doubles its time (ratio near 2).

const { Uri } = require('..');
const { option, makeRandom, paired: pairedIn } = require('./lib/timing');

const ROUNDS = option('--rounds', 15);
const SIZE = option('--size', 4000);

const random = makeRandom(0x4057);
const pick = (list) => list[Math.floor(random() * list.length)];

const LABELS = [
  'bücher', 'münchen', 'faß', 'straße', '例え', 'テスト', 'пример', 'рф', 'ελληνικά', 'δοκιμή',
  'العربية', 'مثال', 'עברית', 'דוגמה', 'हिन्दी', 'परीक्षा', '한국어', '테스트', '中文', '网络', 'ไทย',
  'xn--bcher-kva', 'xn--mnchen-3ya', 'xn--zca', 'XN--E1AFMKFD', 'xn--p1ai', 'xn--4gbrim',
  'café', 'naïve', 'ＡＢＣ', 'Ⅸ', '☕', 'example', 'www', 'cdn', 'api', 'com', 'org', 'de',
];

function hostUrl() {
  const count = 2 + Math.floor(random() * 3);
  const labels = Array.from({ length: count }, () => pick(LABELS));
  const separator = random() < 0.1 ? '。' : '.';
  const path = random() < 0.5 ? '/' : `/${pick(['a', 'index.html', 'x/y'])}`;
  return `${pick(['http', 'https', 'wss'])}://${labels.join(separator)}${path}`;
}

const paired = (contenders, rounds = ROUNDS) => pairedIn(contenders, rounds);

const nodeHref = (s) => (URL.canParse(s) ? new URL(s).href : 'file:///');
const oursHref = (s) => Uri.parse(s).toString();

async function main() {
  const corpus = Array.from({ length: SIZE }, hostUrl);
  // The URL Standard's reference implementation follows the same Unicode version as our tables.
  const whatwg = require('whatwg-url');
  const referenceHref = (s) => {
    const record = whatwg.basicURLParse(s);
    return record === null ? 'file:///' : whatwg.serializeURL(record);
  };
  let differ = 0;
  let differReference = 0;
  const examples = new Set();
  for (const s of corpus) {
    if (nodeHref(s) !== oursHref(s)) {
      differ++;
      if (examples.size < 3) examples.add(`${s} -> ${oursHref(s)}, Node ${nodeHref(s)}`);
    }
    if (referenceHref(s) !== oursHref(s)) differReference++;
  }
  const [node, ours] = await paired([[corpus, nodeHref], [corpus, oursHref]]);
  const ns = (value) => `${value.toFixed(0).padStart(9)} ns`;
  const ms = (value) => `${(value / 1e6).toFixed(1).padStart(9)} ms`;
  console.log(`host-heavy corpus: ${corpus.length} URLs (${differ} where Node's URL gives another href, ` +
    `${differReference} where the reference implementation does)`);
  for (const example of examples) console.log(`  e.g. ${example}`);
  console.log(`  Node URL.canParse + new URL().href ${ns(node)}`);
  console.log(`  Uri.parse(s).toString()            ${ns(ours)}   ratio ${(ours / node).toFixed(2)} (goal <= 1.0)`);

  const manyLabels = (n) => `https://${Array.from({ length: n }, (_, i) => 'üéöß'[i % 4]).join('.')}/`;
  const longLabel = (n) => `https://${'bücher'.repeat(Math.ceil(n / 6)).slice(0, n)}/`;
  for (const [name, make, full] of [['labels', manyLabels, 500000], ['one label, code points', longLabel, 100000]]) {
    const small = [make(full / 2)];
    const large = [make(full)];
    if (oursHref(large[0]) === 'file:///') throw new Error(`${name}: the long host does not parse`);
    const [half, whole, nodeWhole] = await paired([[small, oursHref], [large, oursHref], [large, nodeHref]], 5);
    const nodeResult = nodeHref(large[0]);
    const agreement = nodeResult === 'file:///' ? 'Node rejected it' : `same href as Node: ${oursHref(large[0]) === nodeResult}`;
    console.log(`${name} ${full} (${(large[0].length / 1e6).toFixed(2)} M characters), ${agreement}`);
    console.log(`  Uri.parse, half the size           ${ms(half)}`);
    console.log(`  Uri.parse, full size               ${ms(whole)}   ratio to half ${(whole / half).toFixed(2)} (linear: 2)`);
    console.log(`  Node URL, full size                ${ms(nodeWhole)}   ours / Node ${(whole / nodeWhole).toFixed(2)}`);
  }
}

main();
