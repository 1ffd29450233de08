// A typed walk of the whole road; compiled with `tsc --noEmit` by the test suite.
import {
  ElementDirectory, ElementJsonFile, ElementJsonFileReference, JsonValue, Module, Product, Project,
  ProjectDetector, QualifierRecord, QualifierType, QualifierUtils, Resource, ResourceDirectory, Uri,
} from '../..';

export function references(workspace: string): string[] {
  const detector: ProjectDetector = ProjectDetector.create(Uri.file(workspace).toString());
  const forms: string[] = [];
  for (const project of Project.findAll(detector)) {
    const profile: JsonValue = project.getParsedBuildProfile();
    void profile;
    for (const module of Module.findAll(project)) {
      const name: string = module.getModuleName();
      void name;
      for (const product of Product.findAll(module)) {
        const sources: Uri[] = product.getSourceDirectories();
        void sources;
        for (const resource of Resource.findAll(product)) {
          for (const directory of ResourceDirectory.findAll(resource)) {
            const qualifiers = directory.getQualifiers();
            if (typeof qualifiers !== 'string') qualifiers.forEach((q) => q.qualifier_type satisfies QualifierType);
            const element: ElementDirectory | null = ElementDirectory.from(directory);
            if (element === null) continue;
            for (const file of ElementJsonFile.findAll(element)) {
              const refs: ElementJsonFileReference[] = ElementJsonFileReference.findAll(file);
              for (const ref of refs) forms.push(`${ref.toEtsFormat()}@${ref.getNameStart()}`);
            }
          }
        }
      }
    }
  }
  return forms;
}

const records: QualifierRecord[] = QualifierUtils.analyzeQualifier('zh_CN');
const kind: QualifierType = QualifierType.RegionCode;
const kindIsLiteral: 'RegionCode' = QualifierType.RegionCode;
const port: number = Uri.parse('https://h:1/').port();
const maybe: Project | null = Project.create(ProjectDetector.create('file:///'), '/');
void [records, kind, kindIsLiteral, port, maybe];

// @ts-expect-error: instances are made by the module only
new Uri();
// @ts-expect-error: a create result may be null
Project.create(ProjectDetector.create('file:///'), '/').getUri();
// @ts-expect-error: static methods are not on instances
Uri.parse('file:///').parse('x');
