// ES module face of zelvo-project-detector/tooling.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const tooling = require('./index.js');

export const {
  ResourceIndex, LineIndex, DiagnosticSeverity, STRING_LIKE_TYPES, parseReference,
  formatDefinitions, formatDiagnostics, formatLocation, findCommand, checkCommand,
} = tooling;
export default tooling;
