// QualifierUtils through JavaScript: record objects, argument order and conversion errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addon } from './helpers.mjs';

const { QualifierUtils: Q } = addon;

test('analyzeQualifier returns fresh record objects in name order', () => {
  assert.deepEqual(Q.analyzeQualifier('zh_CN-dark'), [
    { qualifierType: 'LanguageCode', qualifierValue: 'zh' },
    { qualifierType: 'RegionCode', qualifierValue: 'CN' },
    { qualifierType: 'ColorMode', qualifierValue: 'dark' },
  ]);
  assert.deepEqual(Object.keys(Q.analyzeQualifier('zh')[0]), ['qualifierType', 'qualifierValue']);
  assert.deepEqual(Q.analyzeQualifier('mcc460_mnc11_zh_CN-vertical-phone-dark-xxldpi').map((r) => r.qualifierType),
    ['MCC', 'MNC', 'LanguageCode', 'RegionCode', 'Orientation', 'DeviceType', 'ColorMode', 'ScreenDensity']);
  for (const rejected of ['base', '', 'zh-CN', 'vertical-zh_CN', 'x'.repeat(1 << 20), '\uD800']) {
    assert.deepEqual(Q.analyzeQualifier(rejected), [], rejected.slice(0, 20));
  }
});

test('the predicates take their arguments in the documented order', () => {
  const cases = [
    [Q.isMnc(11, 460), true], [Q.isMnc(460, 11), false], [Q.isMnc(0, 208), true], [Q.isMnc(208, 0), false],
    [Q.isMncCode('mnc11', 460), true], [Q.isMcc(460), true], [Q.isMcc(999), false], [Q.isMccCode('mcc+460'), true],
    [Q.isRegionCode('cn'), false], [Q.isRegionCode('CN'), true], [Q.isLanguageCode('CN'), false], [Q.isLanguageCode('ZH'), true],
    [Q.isColorMode('DAR\u212A'), true], [Q.isDeviceType('2IN1'), true], [Q.isScreenDensity('XXXLDPI'), true],
    [Q.isOrientation('landscape'), false],
  ];
  cases.forEach(([actual, expected], i) => assert.equal(actual, expected, `case ${i}`));
});

test('wrong argument types throw instead of answering false', () => {
  assert.throws(() => Q.isOrientation(1), { code: 'StringExpected' });
  assert.throws(() => Q.isMcc('460'), { code: 'NumberExpected', message: /^Failed to convert napi value String/ });
  assert.throws(() => Q.isMncCode('mnc1'), { code: 'NumberExpected', message: /^Failed to convert napi value Undefined/ });
  assert.throws(() => Q.analyzeQualifier(), { code: 'StringExpected' });
});

test('names with very many records are built as well', () => {
  const name = Array.from({ length: 200 }, () => 'zh_CN').join('-');
  const records = Q.analyzeQualifier(name);
  assert.equal(records.length, 400);
  assert.deepEqual(records[399], { qualifierType: 'RegionCode', qualifierValue: 'CN' });
});
