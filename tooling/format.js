'use strict';
// Text for terminals: definitions as path:line:column lines, diagnostics as compiler lines
// (path:line:column: severity: message [code]). Lines and columns count from 1 here, columns
// in UTF-16 units as editors count them; paths are relative to `cwd` when they lie below it.

const path = require('node:path');
const { Uri } = require('../index.js');
const { DiagnosticSeverity } = require('./diagnostics');

const SEVERITY_NAMES = {
  [DiagnosticSeverity.Error]: 'error',
  [DiagnosticSeverity.Warning]: 'warning',
  [DiagnosticSeverity.Information]: 'info',
  [DiagnosticSeverity.Hint]: 'hint',
};

const shown = new Map();

function displayPath(uri, cwd) {
  const key = `${cwd}\u0000${uri}`;
  let text = shown.get(key);
  if (text === undefined) {
    if (shown.size > 10000) shown.clear();
    text = relativeTo(uri, cwd);
    shown.set(key, text);
  }
  return text;
}

function relativeTo(uri, cwd) {
  const fsPath = Uri.parse(uri).fsPath();
  const relative = path.relative(cwd, fsPath);
  return relative !== '' && !relative.startsWith('..') && !path.isAbsolute(relative) ? relative : fsPath;
}

/** `path:line:column` of a position in a file URI (1-based line and column). */
function formatLocation(uri, position, cwd = process.cwd()) {
  return `${displayPath(uri, cwd)}:${position.line + 1}:${position.character + 1}`;
}

/** The qualifiers of a folder as words: "base", or "LanguageCode=zh RegionCode=CN". */
function describeQualifiers(qualifiers) {
  if (typeof qualifiers === 'string') return qualifiers;
  return qualifiers.map((q) => `${q.qualifier_type}=${q.qualifier_value}`).join(' ');
}

/** One line per definition: where its name is, its folder's qualifiers and its value as written. */
function formatDefinitions(definitions, cwd = process.cwd()) {
  return definitions.map((d) => {
    const where = formatLocation(d.uri, d.nameRange.start, cwd);
    return `${where}: [${describeQualifiers(d.folder.qualifiers)}] "${d.value}"`;
  });
}

/** Compiler lines: each diagnostic, then a note line for each related place. */
function formatDiagnostics(diagnostics, cwd = process.cwd()) {
  const lines = [];
  for (const d of diagnostics) {
    lines.push(`${formatLocation(d.uri, d.range.start, cwd)}: ${SEVERITY_NAMES[d.severity]}: ${d.message} [${d.code}]`);
    for (const related of d.relatedInformation ?? []) {
      lines.push(`${formatLocation(related.location.uri, related.location.range.start, cwd)}: note: ${related.message}`);
    }
  }
  return lines;
}

/** How many diagnostics of each severity: "2 errors, 5 warnings". */
function summarize(diagnostics) {
  const errors = diagnostics.filter((d) => d.severity === DiagnosticSeverity.Error).length;
  const warnings = diagnostics.filter((d) => d.severity === DiagnosticSeverity.Warning).length;
  const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
  return { errors, warnings, text: `${plural(errors, 'error')}, ${plural(warnings, 'warning')}` };
}

module.exports = { formatLocation, formatDefinitions, formatDiagnostics, describeQualifiers, summarize };
