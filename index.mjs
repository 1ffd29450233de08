// The module for `import`: every name of the CommonJS entry as a named export, and the whole
// object as the default export, so `import { Uri } from …` and `import addon from …` both work.
import addon from './index.js';

export const {
  ElementDirectory,
  ElementJsonFile,
  ElementJsonFileReference,
  Module,
  Product,
  Project,
  ProjectDetector,
  QualifierType,
  QualifierUtils,
  Resource,
  ResourceDirectory,
  Uri,
} = addon;

export default addon;
