// Type declarations for zelvo-project-detector/tooling: a resource index, resource checks and
// editor positions, built on the model's classes. Everything returned is plain data.

import type { ResourceQualifier, Uri } from '../index';

/** A folder or file: an absolute or relative path, a file URI text, or the model's `Uri`. */
export type Location = string | Uri;

/** An editor position: zero-based line, zero-based column in UTF-16 code units (a leading byte order mark not counted). */
export interface Position {
  line: number;
  character: number;
}

/** An editor range; `end` is exclusive. */
export interface Range {
  start: Position;
  end: Position;
}

/** A code point range of a file's text, as the model counts; `end` is exclusive. */
export interface Offsets {
  start: number;
  end: number;
}

/** One definition of a reference: an entry of an element file, with where it came from. */
export interface Definition {
  /** The reference in the app.<type>.<name> form. */
  key: string;
  /** The reference in the $<type>:<name> form. */
  reference: string;
  /** The element type (the element group's key), the name and the value, without their quotes. */
  type: string;
  name: string;
  /** The value text as written (escape sequences are not undone). */
  value: string;
  /** The element file, as a file URI and as a path. */
  uri: string;
  path: string;
  /** The module and product of the first walk step that reached the resource root. */
  module: { name: string; uri: string };
  product: string;
  /** Every module and product whose resource roots include this one. */
  products: Array<{ module: string; product: string }>;
  /** The resource root, as a file URI. */
  resource: string;
  /** The resource folder: `qualifiers` is "base", "rawfile" or "resfile", or the qualifier records. */
  folder: { name: string; uri: string; qualifiers: string | ResourceQualifier[] };
  /** Where the name and value strings are (quotes included), as code points and as editor ranges. */
  nameOffsets: Offsets;
  valueOffsets: Offsets;
  nameRange: Range;
  valueRange: Range;
}

/** The entry under a position: its definition and whether the position is on its name or value. */
export interface EntryAt {
  definition: Definition;
  part: 'name' | 'value';
}

/** Severities as editors number them. */
export declare const DiagnosticSeverity: { readonly Error: 1; readonly Warning: 2; readonly Information: 3; readonly Hint: 4 };
export type DiagnosticSeverity = 1 | 2 | 3 | 4;

/** The stable codes of the resource checks, for filtering and suppressing. */
export type DiagnosticCode =
  /**
   * Warning: a string-like entry of base that a locale's folders lack (only folders that hold
   * string-like entries count), at the base entry; related: each folder's first such element file.
   */
  | 'missing-translation'
  /** Error: an entry of a qualifier folder with no entry of that type and name in base. */
  | 'no-default'
  /** Error: one type and name defined twice in one folder; reported at each place, the others related. */
  | 'duplicate-definition'
  /** Warning: a sub-folder of a resource root that is neither base, rawfile, resfile nor a valid qualifier list (dot-folders aside). */
  | 'invalid-qualifier-folder'
  /** Error: an element file that the JSON5 reader rejects, at the place it names. */
  | 'invalid-element-file';

export interface RelatedInformation {
  location: { uri: string; range: Range };
  message: string;
}

/** One finding, in the shape editors take, plus the file and the resource root it belongs to. */
export interface Diagnostic {
  uri: string;
  range: Range;
  severity: DiagnosticSeverity;
  code: DiagnosticCode;
  source: 'zelvo';
  message: string;
  relatedInformation?: RelatedInformation[];
  /** The resource root whose check found it, as a file URI. */
  resource: string;
}

/** The element types whose entries are text for people and are checked for translations: string, plural, strarray. */
export declare const STRING_LIKE_TYPES: readonly string[];

/**
 * Every element entry of a workspace, by reference. Built by one walk of the model; answers from
 * memory afterwards. Errors carry a `code`: ERR_INVALID_REFERENCE (a key in neither form),
 * ERR_NOT_INDEXED (a file outside the index), ENOENT (a file or folder that has vanished),
 * ENOTDIR, ERR_INVALID_URI.
 */
export declare class ResourceIndex {
  private constructor();
  /** Builds the index of a workspace folder on this thread. */
  static build(folder: Location): ResourceIndex;
  /** Builds the index in a worker thread; only plain data comes back. */
  static buildInWorker(folder: Location): Promise<ResourceIndex>;
  /** The workspace folder as a file URI. */
  readonly workspace: string;
  /** Every defined reference in the app.<type>.<name> form, sorted. */
  keys(): string[];
  /** The indexed element files, as file URIs in walk order. */
  files(): string[];
  /** Every definition of `app.<type>.<name>` or `$<type>:<name>`, in walk order; [] when none. */
  definitions(reference: string): Definition[];
  /** The entry whose name or value string holds the position (or code point offset), or null. */
  entryAt(file: Location, position: Position | number): EntryAt | null;
  /** The editor position of a code point offset in an indexed file. */
  positionAt(file: Location, offset: number): Position;
  /** The code point offset of an editor position in an indexed file. */
  offsetAt(file: Location, position: Position): number;
  /** Re-reads one element file (or, without an argument, walks the workspace again). */
  refresh(file?: Location): void;
  /** The resource checks of every resource root, sorted by file and position. */
  diagnostics(): Diagnostic[];
  /** The plain data the index holds. */
  toJSON(): unknown;
}

/**
 * Offsets and editor positions of one text (lines end at \n, \r\n or \r). A byte order mark that
 * opens the text is not counted in positions, as editors drop it.
 */
export declare class LineIndex {
  constructor(text: string);
  readonly text: string;
  readonly lineCount: number;
  /** The number of code points of the text. */
  readonly codePoints: number;
  positionAt(offset: number): Position;
  offsetAt(position: Position): number;
  rangeOf(start: number, end: number): Range;
  /** The text of the code point range [start, end). */
  slice(start: number, end: number): string;
  utf16Of(offset: number): number;
  offsetOfUtf16(unit: number): number;
}

/** The type and name of a reference in either form; throws for other text. */
export declare function parseReference(reference: string): { type: string; name: string };

/** `path:line:column` (1-based) of a position in a file URI, relative to `cwd` when below it. */
export declare function formatLocation(uri: string, position: Position, cwd?: string): string;
/** One line per definition: `path:line:column: [qualifiers] "value"`. */
export declare function formatDefinitions(definitions: Definition[], cwd?: string): string[];
/** Compiler lines `path:line:column: severity: message [code]`, each followed by its notes. */
export declare function formatDiagnostics(diagnostics: Diagnostic[], cwd?: string): string[];

export interface CommandResult {
  stdout: string;
  stderr: string;
  status: number;
}
export interface CommandOptions {
  json?: boolean;
  /** --find only: definitions by file and place instead of walk order. */
  sort?: boolean;
  cwd?: string;
  index?: ResourceIndex | null;
}
/** The scan command's --find: status 0 when defined, 1 when not, 2 for a key in neither form. */
export declare function findCommand(folder: Location, key: string, options?: CommandOptions): CommandResult;
/** The scan command's --check: status 1 when there is an error. */
export declare function checkCommand(folder: Location, options?: CommandOptions): CommandResult;
