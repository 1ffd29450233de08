'use strict';
// The scan command's --find and --check, as functions that return what to print and the exit
// status, so that the command itself only wires them to its options.

const { ResourceIndex, OWN_DIAGNOSTICS } = require('./resource_index');
const { formatDefinitions, formatDiagnostics, summarize } = require('./format');

/**
 * --find KEY: every definition of a reference (in walk order, or by file and place with `sort`).
 * Status 0 when there is one, 1 when there is none, 2 when the key is in neither reference form.
 */
function findCommand(folder, key, { json = false, sort = false, cwd = process.cwd(), index = null } = {}) {
  const resources = index ?? ResourceIndex.build(folder);
  let definitions;
  try {
    definitions = resources.definitions(key);
  } catch (error) {
    return { stdout: '', stderr: `${error.message}\n`, status: 2 };
  }
  if (sort) definitions.sort((a, b) => (a.uri < b.uri ? -1 : a.uri > b.uri ? 1 : a.nameOffsets.start - b.nameOffsets.start));
  const stdout = json
    ? `${JSON.stringify({ workspace: resources.workspace, reference: key, definitions }, null, 2)}\n`
    : formatDefinitions(definitions, cwd).map((line) => `${line}\n`).join('');
  const stderr = definitions.length === 0 && !json ? `${key}: not defined\n` : '';
  return { stdout, stderr, status: definitions.length === 0 ? 1 : 0 };
}

/** --check: the diagnostics as compiler lines (or JSON); status 1 when there is an error. */
function checkCommand(folder, { json = false, cwd = process.cwd(), index = null } = {}) {
  const resources = index ?? ResourceIndex.build(folder);
  const diagnostics = resources[OWN_DIAGNOSTICS]();
  const summary = summarize(diagnostics);
  const stdout = json
    ? `${JSON.stringify({
      workspace: resources.workspace, errors: summary.errors, warnings: summary.warnings, diagnostics,
    }, null, 2)}\n`
    : [...formatDiagnostics(diagnostics, cwd), summary.text].map((line) => `${line}\n`).join('');
  return { stdout, stderr: '', status: summary.errors > 0 ? 1 : 0 };
}

module.exports = { findCommand, checkCommand };
