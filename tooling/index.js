'use strict';
// zelvo-project-detector/tooling: a resource index, resource checks and editor positions for
// editor extensions and language servers, built on the model's classes.

const { ResourceIndex } = require('./resource_index');
const { LineIndex } = require('./positions');
const { parseReference } = require('./reference');
const { DiagnosticSeverity, STRING_LIKE } = require('./diagnostics');
const { formatDefinitions, formatDiagnostics, formatLocation } = require('./format');
const { findCommand, checkCommand } = require('./commands');

module.exports = {
  ResourceIndex,
  LineIndex,
  DiagnosticSeverity,
  STRING_LIKE_TYPES: [...STRING_LIKE],
  parseReference,
  formatDefinitions,
  formatDiagnostics,
  formatLocation,
  findCommand,
  checkCommand,
};
