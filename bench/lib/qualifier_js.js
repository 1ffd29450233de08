'use strict';
// A straightforward JavaScript implementation of the resource folder-name rules, the peer of
// QualifierUtils.analyzeQualifier in the benchmarks.

const { QualifierUtils } = require('../..');

// Its vocabularies are read back from the native recognisers once, so that both sides judge by
// the same lists; the folder-name rules below are written independently.

function letterPairs(first, last) {
  const pairs = [];
  for (let a = first.charCodeAt(0); a <= last.charCodeAt(0); a++) {
    for (let b = first.charCodeAt(0); b <= last.charCodeAt(0); b++) {
      pairs.push(String.fromCharCode(a, b));
    }
  }
  return pairs;
}

const LANGUAGE_CODES = new Set(
  letterPairs('a', 'z')
    .filter((code) => QualifierUtils.isLanguageCode(code))
    .map((code) => code[0].toUpperCase() + code[1]),
);
const REGION_CODES = new Set(letterPairs('A', 'Z').filter((code) => QualifierUtils.isRegionCode(code)));
const NETWORK_CODES = new Map(); // country code -> Set of network codes
for (let mcc = 0; mcc < 1000; mcc++) {
  if (!QualifierUtils.isMcc(mcc)) continue;
  const networks = new Set();
  for (let mnc = 0; mnc < 1000; mnc++) if (QualifierUtils.isMnc(mnc, mcc)) networks.add(mnc);
  NETWORK_CODES.set(mcc, networks);
}
const ORIENTATIONS = new Set(['vertical', 'horizontal']);
const DEVICE_TYPES = new Set(['phone', 'tablet', 'car', 'tv', 'wearable', '2in1']);
const COLOR_MODES = new Set(['dark', 'light']);
const SCREEN_DENSITIES = new Set(['sdpi', 'mdpi', 'ldpi', 'xldpi', 'xxldpi', 'xxxldpi']);

const byteLength = (text) => Buffer.byteLength(text, 'utf8');
const firstChar = (text) => String.fromCodePoint(text.codePointAt(0));

function isLanguageCode(value) {
  const chars = Array.from(value);
  if (chars.length !== 2) return false;
  return LANGUAGE_CODES.has(firstChar(chars[0].toUpperCase()) + firstChar(chars[1].toLowerCase()));
}
const isRegionCode = (value) => REGION_CODES.has(value);

function codeNumber(code, prefix) {
  if (!code.startsWith(prefix)) return undefined;
  const rest = code.replaceAll(prefix, '');
  if (!/^\+?[0-9]+$/.test(rest)) return undefined;
  const number = Number(rest);
  return number <= 4294967295 ? number : undefined;
}
function isMccCode(code) {
  const mcc = codeNumber(code, 'mcc');
  return mcc !== undefined && NETWORK_CODES.has(mcc);
}
function isMncCode(code, mcc) {
  const mnc = codeNumber(code, 'mnc');
  return mnc !== undefined && NETWORK_CODES.has(mcc) && NETWORK_CODES.get(mcc).has(mnc);
}

const ALPHABETIC = /^\p{Alphabetic}+$/u;

function jsAnalyzeQualifier(name) {
  const records = [];
  const add = (value, type) => records.push({ qualifierType: type, qualifierValue: value });
  let stage = 0;

  const localeGroup = (group) => {
    for (const piece of group.split('_')) {
      if (piece === '') continue;
      const bytes = byteLength(piece);
      if (bytes === 2 && isLanguageCode(piece)) add(piece, 'LanguageCode');
      else if (isRegionCode(piece)) add(piece, 'RegionCode');
      else if ((bytes === 3 || bytes === 4) && ALPHABETIC.test(piece)) add(piece, 'LanguageCode');
      else if (isLanguageCode(piece)) add(piece, 'LanguageCode');
      else return false;
    }
    stage = 1;
    return true;
  };
  // The trailing words, each allowed only while no later one has been seen.
  const TAIL = [
    [ORIENTATIONS, 'Orientation'],
    [DEVICE_TYPES, 'DeviceType'],
    [COLOR_MODES, 'ColorMode'],
    [SCREEN_DENSITIES, 'ScreenDensity'],
  ];
  const tailToken = (part) => {
    const lower = part.toLowerCase();
    for (let k = Math.max(stage - 1, 0); k < TAIL.length; k++) {
      if (TAIL[k][0].has(lower)) {
        add(part, TAIL[k][1]);
        stage = k + 2;
        return true;
      }
    }
    return false;
  };
  const networkGroup = (part) => {
    const pieces = part.split('_');
    if (!isMccCode(pieces[0])) return false;
    add(pieces[0], 'MCC');
    if (!isMncCode(pieces[1], codeNumber(pieces[0], 'mcc'))) return false;
    add(pieces[1], 'MNC');
    if (pieces.length > 2 && !localeGroup(pieces.slice(2).join('_'))) return false;
    stage = 1;
    return true;
  };

  const parts = name.split('-').filter((part) => part !== '');
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i];
    let ok;
    if (!part.includes('_')) {
      if (i === 0 && isLanguageCode(part)) {
        add(part, 'LanguageCode');
        stage = 1;
        ok = true;
      } else if (i === 0 && isRegionCode(part)) {
        add(part, 'RegionCode');
        stage = 1;
        ok = true;
      } else {
        ok = tailToken(part);
      }
    } else if (i === 0 && part.startsWith('mcc') && part.includes('_mnc')) {
      ok = networkGroup(part);
    } else {
      ok = (i === 0 || stage <= 1) && localeGroup(part);
    }
    if (!ok) return [];
  }
  return records;
}

module.exports = { jsAnalyzeQualifier };
