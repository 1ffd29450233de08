// Type declarations for zelvo-project-detector: a read-only, navigable model of an application
// workspace. Every object is made by the module itself; `new` is refused at run time.

/** A parsed JSON value: object keys in ascending order; integers above 2^63-1 come back as strings. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** The kinds of qualifier a resource folder name can hold. */
export type QualifierType =
  | 'MCC'
  | 'MNC'
  | 'RegionCode'
  | 'Orientation'
  | 'ScreenDensity'
  | 'ColorMode'
  | 'LanguageCode'
  | 'DeviceType';

/** The qualifier kinds as an object whose values are their own names: `QualifierType.MCC === "MCC"`. */
export declare const QualifierType: { readonly [K in QualifierType]: K };

/** One record of `QualifierUtils.analyzeQualifier`. */
export interface QualifierRecord {
  qualifierType: QualifierType;
  qualifierValue: string;
}

/** One record of `ResourceDirectory.getQualifiers` (note the different keys). */
export interface ResourceQualifier {
  qualifier_type: QualifierType;
  qualifier_value: string;
}

/**
 * An immutable URL plus its file-system path. `Uri.parse('https://u:pw@host:8080/p?q=1#f')`:
 * scheme() "https", username() "u", password() "pw", host() "host", port() 8080, path() "/p",
 * query() "q=1", fragment() "f", fsPath() "". Text that does not parse gives `file:///`.
 */
export declare class Uri {
  private constructor();
  /** The last segment of the URL path, still percent-encoded ("" for a trailing slash). */
  static basename(uri: Uri): string;
  /** The parent folder of the file-system path; `file:///` when there is none. */
  static dirname(uri: Uri): Uri;
  /**
   * The file URI of an absolute path (`/a b` gives `file:///a%20b`); other text is parsed as a URL.
   * A relative path is not resolved and `~` is not expanded: `Uri.file('ws')`, `Uri.file('.')` and
   * `Uri.file('~/ws')` all give `file:///`. Resolve first: `Uri.file(path.resolve('ws'))`.
   * A URI text over 1 GiB gives `file:///`.
   */
  static file(path: string): Uri;
  /** Parses a URL (WHATWG rules, no base); text that does not parse gives `file:///`. */
  static parse(value: string): Uri;
  /** The fragment without "#", or "". */
  fragment(): string;
  /** The local path the URL names ("" for a URL with a host other than localhost). */
  fsPath(): string;
  /** The host as serialized ("[::1]" for IPv6), or "". */
  host(): string;
  /**
   * True when the file-system paths have the same components, or else the URLs are identical. Two
   * URLs without a file-system path are therefore equal whatever their hosts and paths:
   * `Uri.parse('https://a/x').isEqual(Uri.parse('https://b/y'))` is true.
   */
  isEqual(other: Uri): boolean;
  /** The password, or "". */
  password(): string;
  /** The URL path (percent-encoded), or the opaque path text. */
  path(): string;
  /** The port, or 0 when there is none or it is the scheme's default. */
  port(): number;
  /** The query without "?", or "". */
  query(): string;
  /** The scheme, in lower case, without ":". */
  scheme(): string;
  /** The whole serialized URL. */
  toString(): string;
  /** The username, or "". */
  username(): string;
}

/** The root of the model: a workspace folder given as a URI. */
export declare class ProjectDetector {
  private constructor();
  /**
   * A detector for the folder a URI names. It takes a URI, not a path: a path such as `/home/me/ws`
   * does not parse as a URL and gives `file:///`, the whole file system. Pass
   * `Uri.file(absolutePath).toString()`.
   */
  static create(workspaceFolder: string): ProjectDetector;
  /** The workspace folder (a new Uri on every call). */
  getWorkspaceFolder(): Uri;
}

/** A folder whose build-profile.json5 has an "app" object and a "modules" array. */
export declare class Project {
  private constructor();
  /** The project in one folder (an absolute path or a file URI text), or null. */
  static create(projectDetector: ProjectDetector, path: string): Project | null;
  /** Every project below the workspace folder, skipping node_modules, vq_modules and dot-folders. */
  static findAll(projectDetector: ProjectDetector): Project[];
  /** Reads build-profile.json5 again; a missing or unacceptable file keeps the old state. */
  static reload(project: Project): void;
  /** The text of build-profile.json5 as last accepted, byte for byte (a file over 256 MiB is unreadable). */
  getBuildProfileContent(): string;
  /** The Uri of the project's build-profile.json5. */
  getBuildProfileUri(): Uri;
  /** The parsed build profile (a fresh object tree on every call). */
  getParsedBuildProfile(): JsonValue;
  /** The detector this project was found from (the very object). */
  getProjectDetector(): ProjectDetector;
  /** The project folder. */
  getUri(): Uri;
}

/** A folder whose build-profile.json5 has a "targets" array. */
export declare class Module {
  private constructor();
  /** The module in one folder (an absolute path or a file URI text), or null. */
  static create(project: Project, path: string): Module | null;
  /** The modules the project's "modules" list names, in list order. */
  static findAll(project: Project): Module[];
  /** Reads build-profile.json5 again; the module name stays as it was. */
  static reload(module: Module): void;
  /** The text of build-profile.json5 as last accepted, byte for byte (a file over 256 MiB is unreadable). */
  getBuildProfileContent(): string;
  /** The Uri of the module's build-profile.json5. */
  getBuildProfileUri(): Uri;
  /** The "name" of the module's own build profile at creation, or "". */
  getModuleName(): string;
  /** The parsed build profile (a fresh object tree on every call). */
  getParsedBuildProfile(): JsonValue;
  /** The project this module was found from (the very object). */
  getProject(): Project;
  /** The module folder. */
  getUri(): Uri;
}

/** One build target of a module; everything but its name is read from the module's current profile. */
export declare class Product {
  private constructor();
  /** One product per "targets" entry of the module, in order. */
  static findAll(module: Module): Product[];
  /** The first target with this product's name, or null when there is none any more. */
  getCurrentTargetConfig(): JsonValue;
  /** The module this product belongs to (the very object). */
  getModule(): Module;
  /** The target's "name", or "". */
  getName(): string;
  /** The listed resource folders, or `<module>/src/<main|name>/resources`; empty when the target is gone. */
  getResourceDirectories(): Uri[];
  /** The listed source folders, or `<module>/src/<main|name>`; empty when the target is gone. */
  getSourceDirectories(): Uri[];
}

/** A resource root of a product. */
export declare class Resource {
  private constructor();
  /** The resource root at a path when it is an existing folder, or null. */
  static create(product: Product, path: string): Resource | null;
  /** The listed resource folders that exist, or else the default one whether it exists or not. */
  static findAll(product: Product): Resource[];
  /** The product this resource root belongs to (the very object). */
  getProduct(): Product;
  /** The resource root folder. */
  getUri(): Uri;
}

/** A sub-folder of a resource root: "base", "rawfile", "resfile" or a qualifier list such as zh_CN-dark. */
export declare class ResourceDirectory {
  private constructor();
  /** The resource directory at a path when it is an existing folder with an admissible name, or null. */
  static create(resource: Resource, path: string): ResourceDirectory | null;
  /** The admissible sub-folders of the resource root, in listing order (links are not followed). */
  static findAll(resource: Resource): ResourceDirectory[];
  /** "base", "rawfile" or "resfile" for those folders, else the typed qualifiers of the name. */
  getQualifiers(): string | ResourceQualifier[];
  /** The resource root this folder belongs to (the very object). */
  getResource(): Resource;
  /** The folder. */
  getUri(): Uri;
}

/** The "element" sub-folder of a resource directory. */
export declare class ElementDirectory {
  private constructor();
  /** The "element" folder of a resource directory, or null when there is none. */
  static from(resourceDirectory: ResourceDirectory): ElementDirectory | null;
  /** The resource directory this folder belongs to (the very object). */
  getResourceDirectory(): ResourceDirectory;
  /** The folder. */
  getUri(): Uri;
}

/** One JSON file of an element folder, with its text as last read. */
export declare class ElementJsonFile {
  private constructor();
  /** The element file at a path ending in ".json" when it is a regular file, or null. */
  static create(elementDirectory: ElementDirectory, path: string): ElementJsonFile | null;
  /** The regular ".json" files of the folder, in listing order. */
  static findAll(elementDirectory: ElementDirectory): ElementJsonFile[];
  /** Reads the file again; an unreadable file leaves the content empty. */
  static reload(elementJsonFile: ElementJsonFile): void;
  /** The text read at creation or at the last reload ("" when it was not readable UTF-8 or is over 256 MiB). */
  getContent(): string;
  /** The element folder this file belongs to (the very object). */
  getElementDirectory(): ElementDirectory;
  /** The file. */
  getUri(): Uri;
  /** The content parsed as JSON5; throws an Error naming the file and the place where the text breaks. */
  parse(): JsonValue;
}

/**
 * One named entry of an element file. Its offsets count Unicode code points from the start of the
 * file's content, not UTF-16 units: slice `[...file.getContent()]` with them, not the string.
 */
export declare class ElementJsonFileReference {
  private constructor();
  /** The entries of the file's current content that have a string "name" and "value", in document order. */
  static findAll(elementJsonFile: ElementJsonFile): ElementJsonFileReference[];
  /** The file this entry was found in (the very object). */
  getElementJsonFile(): ElementJsonFile;
  /** The element type without quotes, such as "string". */
  getElementType(): string;
  /** The element type's key as written, quotes included. */
  getFullElementType(): string;
  /** The offset just past the name's closing quote, in code points (not UTF-16 units). */
  getNameEnd(): number;
  /** The name string as written, quotes included. */
  getNameFullText(): string;
  /** The offset of the name's opening quote, in code points (not UTF-16 units). */
  getNameStart(): number;
  /** The name without its quotes (escapes kept as written). */
  getNameText(): string;
  /** The offset just past the value's closing quote, in code points (not UTF-16 units). */
  getValueEnd(): number;
  /** The value string as written, quotes included. */
  getValueFullText(): string;
  /** The offset of the value's opening quote, in code points (not UTF-16 units). */
  getValueStart(): number;
  /** The value without its quotes (escapes kept as written). */
  getValueText(): string;
  /** "app.<type>.<name>", such as "app.string.title". */
  toEtsFormat(): string;
  /** "$<type>:<name>", such as "$string:title". */
  toJsonFormat(): string;
}

/** The qualifier analysis of resource folder names and its recognisers. */
export declare class QualifierUtils {
  private constructor();
  /** The typed qualifiers of a folder name in name order, or [] when it is no qualifier list. */
  static analyzeQualifier(name: string): QualifierRecord[];
  /** "dark" or "light", in any case. */
  static isColorMode(value: string): boolean;
  /** "phone", "tablet", "car", "tv", "wearable" or "2in1", in any case. */
  static isDeviceType(value: string): boolean;
  /** A two-letter ISO 639-1 language code, in any case. */
  static isLanguageCode(value: string): boolean;
  /** A mobile country code number. */
  static isMcc(mcc: number): boolean;
  /** A mobile country code token such as "mcc460". */
  static isMccCode(code: string): boolean;
  /** A network code valid with a country code: network code first (`isMnc(11, 460)`). */
  static isMnc(mnc: number, mcc: number): boolean;
  /** A network code token such as "mnc11" valid with a country code. */
  static isMncCode(code: string, mcc: number): boolean;
  /** "vertical" or "horizontal", in any case. */
  static isOrientation(value: string): boolean;
  /** A two-letter ISO 3166-1 region code in capitals. */
  static isRegionCode(value: string): boolean;
  /** "sdpi", "mdpi", "ldpi", "xldpi", "xxldpi" or "xxxldpi", in any case. */
  static isScreenDensity(value: string): boolean;
}

/** The errors the module throws: `message` plus `code`, the Node-API status name. */
export interface ZelvoError extends Error {
  code?:
    | 'InvalidArg'
    | 'ObjectExpected'
    | 'StringExpected'
    | 'NumberExpected'
    | 'GenericFailure'
    | 'PendingException'
    | 'Unknown'
    | string;
}
