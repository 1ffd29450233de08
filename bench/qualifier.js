'use strict';
// QualifierUtils.analyzeQualifier, Node-API round trip included, against a plain JavaScript
// implementation of the same folder-name rules, over realistic resource folder names.
//
//   node bench/qualifier.js [iterations]
//
// Prints the time per name of each and the ratio native / JavaScript (at most 1 is the goal).

const assert = require('node:assert/strict');
const { QualifierUtils } = require('..');

const { jsAnalyzeQualifier } = require('./lib/qualifier_js');

// --- corpus ------------------------------------------------------------------------------------

const CORPUS = [
  'base', 'rawfile', 'resfile', 'element', 'media', 'profile', 'en_US', 'zh_CN', 'zh_HK', 'zh_TW',
  'zh_Hans_CN', 'zh_Hant_TW', 'pt_BR', 'fr_CA', 'de_DE', 'en_GB', 'ja_JP', 'ko_KR', 'es_419',
  'ar', 'bo_CN', 'ug', 'zh', 'en', 'CN', 'dark', 'light', 'phone', 'tablet', 'wearable', 'tv',
  'car', '2in1', 'vertical', 'horizontal', 'ldpi', 'mdpi', 'sdpi', 'xldpi', 'xxldpi', 'xxxldpi',
  'mcc460_mnc11_zh_CN-vertical-phone-dark-xxldpi', 'mcc460_mnc00', 'mcc310_mnc410_en_US',
  'zh_CN-dark', 'en_US-phone', 'zh_CN-vertical-tablet-light-xldpi', 'tablet-dark', 'phone-xxldpi',
  'dark-xxldpi', 'VERTICAL-Phone-DARK-XXLDPI', 'zh-CN', 'en-us', 'values', 'drawable-hdpi',
  'layout-land', 'mipmap-xxhdpi', 'images', 'icons', 'strings', 'node_modules', 'build', 'src',
  'mcc460', 'mcc460_mnc4', 'vertical-zh_CN', 'dark-phone', 'zh_CN-en_US', 'zho_CN', 'zh_419',
  'Zh_cn', 'assets', 'fonts', 'themes', 'oh_modules', '.preview', 'entry_test', 'main_pages',
];

// --- measurement -------------------------------------------------------------------------------

function check() {
  for (const name of CORPUS) {
    assert.deepEqual(QualifierUtils.analyzeQualifier(name), jsAnalyzeQualifier(name), name);
  }
}

let sink = 0;
function timePerName(analyze, iterations) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < iterations; i++) {
    for (let j = 0; j < CORPUS.length; j++) sink += analyze(CORPUS[j]).length;
  }
  return Number(process.hrtime.bigint() - start) / (iterations * CORPUS.length);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

function main() {
  check();
  const iterations = Number(process.argv[2]) || 2000;
  const native = (name) => QualifierUtils.analyzeQualifier(name);
  timePerName(native, iterations / 4);
  timePerName(jsAnalyzeQualifier, iterations / 4);
  // Alternating rounds, so that drift on a shared machine touches both sides alike.
  const nativeTimes = [];
  const jsTimes = [];
  for (let round = 0; round < 9; round++) {
    nativeTimes.push(timePerName(native, iterations));
    jsTimes.push(timePerName(jsAnalyzeQualifier, iterations));
  }
  const nativeNs = median(nativeTimes);
  const jsNs = median(jsTimes);
  console.log(`corpus: ${CORPUS.length} folder names, results identical`);
  console.log(`native analyzeQualifier: ${nativeNs.toFixed(1)} ns per name`);
  console.log(`JavaScript analyzeQualifier: ${jsNs.toFixed(1)} ns per name`);
  console.log(`ratio native / JavaScript: ${(nativeNs / jsNs).toFixed(2)}${sink < 0 ? ' ' : ''}`);
}

main();
