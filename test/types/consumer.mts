// An ES module consumer: named imports and the default import resolve through the package's
// "exports" map to the same declarations; compiled with `tsc --noEmit` by the test suite.
import detector, { ElementJsonFileReference, Module, Project, ProjectDetector, QualifierType, Uri } from 'zelvo-project-detector';
import type { JsonValue, ZelvoError } from 'zelvo-project-detector';

export function modules(folder: string): string[] {
  const workspace: ProjectDetector = ProjectDetector.create(Uri.file(folder).toString());
  const names: string[] = [];
  for (const project of Project.findAll(workspace)) {
    const profile: JsonValue = project.getParsedBuildProfile();
    void profile;
    for (const module of Module.findAll(project)) names.push(module.getModuleName());
  }
  return names;
}

// The default export is the same module object as the named exports.
const sameUri: typeof Uri = detector.Uri;
const density: 'ScreenDensity' = detector.QualifierType.ScreenDensity;
const mcc: 'MCC' = QualifierType.MCC;
export const checks = [sameUri, density, mcc];

export function offsets(ref: ElementJsonFileReference): [number, number] {
  return [ref.getNameStart(), ref.getValueEnd()];
}

export function code(error: unknown): string | undefined {
  return (error as ZelvoError).code;
}

// @ts-expect-error a Uri is made by Uri.parse or Uri.file, never with new
export const refused = new Uri();
