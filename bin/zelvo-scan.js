#!/usr/bin/env node
'use strict';

// Prints the model of a workspace: projects, modules, products, resource roots, resource
// directories with their qualifiers, element files and, with --references, every entry.
// The tree shows readable paths, each relative to the node above it; --json keeps URIs.
// --find and --check answer from the resource index of the tooling entry point instead.
const fs = require('node:fs');
const path = require('node:path');
const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, Uri,
} = require('..');
const { describeQualifiers } = require('../tooling/format.js');

const NAME = 'zelvo-scan';

// One row per option. A row with `value` takes an argument (`--name VALUE` or `--name=VALUE`)
// and stores it as a string; every other row is a flag stored as true.
const OPTIONS = [
  { flag: '--json', key: 'json', help: 'print the model as JSON; every location is a URI' },
  { flag: '--references', key: 'references', help: 'list every entry of the element files with its positions' },
  { flag: '--sort', key: 'sort', help: 'sort what the file system lists, so every machine prints the same' },
  { flag: '--find', value: 'KEY', key: 'find', help: 'print every definition of app.<type>.<name> or $<type>:<name> as path:line:column' },
  { flag: '--check', key: 'check', help: 'print the resource checks as compiler lines; exit status 1 on an error' },
  { flag: '--version', key: 'version', help: 'print the version and exit' },
  { flag: '--help', alias: '-h', key: 'help', help: 'print this help and exit' },
];

const USAGE = `usage: ${NAME} [options] [--] <folder or file URI>`;

function helpText() {
  const label = (row) => [row.alias, row.value ? `${row.flag} ${row.value}` : row.flag].filter(Boolean).join(', ');
  const width = Math.max(...OPTIONS.map((row) => label(row).length));
  const rows = OPTIONS.map((row) => `  ${label(row).padEnd(width)}  ${row.help}`);
  return [USAGE, '', 'options:', ...rows, `  ${'--'.padEnd(width)}  end of options: what follows is the folder`].join('\n');
}

class UsageError extends Error {}

/** The options and the one folder of a command line; throws UsageError for a bad one. */
function parseArguments(argv) {
  const options = Object.fromEntries(OPTIONS.map((row) => [row.key, row.value ? null : false]));
  const targets = [];
  let optionsEnded = false;
  for (let i = 0; i < argv.length; i++) {
    const argument = argv[i];
    if (optionsEnded || !argument.startsWith('-') || argument === '-') {
      targets.push(argument);
      continue;
    }
    if (argument === '--') {
      optionsEnded = true;
      continue;
    }
    const equals = argument.startsWith('--') ? argument.indexOf('=') : -1;
    const flag = equals < 0 ? argument : argument.slice(0, equals);
    const row = OPTIONS.find((candidate) => candidate.flag === flag || candidate.alias === flag);
    if (row === undefined) throw new UsageError(`unknown option ${argument}`);
    if (row.value) {
      const value = equals < 0 ? argv[++i] : argument.slice(equals + 1);
      if (value === undefined) throw new UsageError(`${flag} needs a ${row.value}`);
      options[row.key] = value;
    } else if (equals >= 0) {
      throw new UsageError(`${flag} takes no value`);
    } else {
      options[row.key] = true;
    }
  }
  if (targets.length > 1) throw new UsageError('more than one folder given');
  if (options.find !== null && options.check) throw new UsageError('--find and --check do not go together');
  options.target = targets.length === 1 ? targets[0] : null;
  return options;
}

/** The workspace Uri of a path or a file URI; a plain path goes through Uri.file. */
function workspaceUri(target) {
  const looksLikeUri = /^[A-Za-z][A-Za-z0-9+.-]*:/.test(target);
  return looksLikeUri ? Uri.parse(target) : Uri.file(path.resolve(target));
}

/** Sorts by URI text when asked to; otherwise keeps the order the file system gave. */
const byUri = (a, b) => (a.uri < b.uri ? -1 : a.uri > b.uri ? 1 : 0);
const ordered = (nodes, sort) => (sort ? nodes.sort(byUri) : nodes);

/** A node's location: its URI text, and its path for the tree ("" when it names no local file). */
const located = (uri) => ({ uri: uri.toString(), fsPath: uri.fsPath() });

/** The last component of a location, decoded. */
const nameOf = (uri) => path.posix.basename(uri.fsPath()) || Uri.basename(uri);

function describeReference(ref) {
  return {
    reference: ref.toEtsFormat(),
    jsonReference: ref.toJsonFormat(),
    type: ref.getElementType(),
    name: { text: ref.getNameText(), start: ref.getNameStart(), end: ref.getNameEnd() },
    value: { text: ref.getValueText(), start: ref.getValueStart(), end: ref.getValueEnd() },
  };
}

function describeFile(file, options) {
  const references = ElementJsonFileReference.findAll(file);
  const node = { name: nameOf(file.getUri()), ...located(file.getUri()), entries: references.length };
  if (options.references) node.references = references.map(describeReference);
  return node;
}

function describeDirectory(directory, options) {
  const element = ElementDirectory.from(directory);
  const files = element === null ? [] : ElementJsonFile.findAll(element);
  return {
    name: nameOf(directory.getUri()),
    ...located(directory.getUri()),
    qualifiers: directory.getQualifiers(),
    elementDirectory: element === null ? null : element.getUri().toString(),
    elementFiles: ordered(files.map((file) => describeFile(file, options)), options.sort),
  };
}

function describeProduct(product, options) {
  return {
    name: product.getName(),
    sourceDirectories: product.getSourceDirectories().map(String),
    resourceDirectories: product.getResourceDirectories().map(String),
    resources: Resource.findAll(product).map((resource) => ({
      ...located(resource.getUri()),
      directories: ordered(ResourceDirectory.findAll(resource).map((d) => describeDirectory(d, options)), options.sort),
    })),
  };
}

/** Why the folder of a listed module gave no module, in a few words. */
function whyNoModule(folder) {
  const file = path.join(folder, 'build-profile.json5');
  let stat;
  try {
    stat = fs.statSync(file);
  } catch (error) {
    if (error.code !== 'ENOENT') return `${path.basename(file)}: ${error.code}`;
    return fs.existsSync(folder) ? `no ${path.basename(file)}` : 'no such folder';
  }
  if (!stat.isFile()) return `${path.basename(file)} is not a regular file`;
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (error) {
    return `${path.basename(file)}: ${error.code}`;
  }
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return `${path.basename(file)} is not UTF-8 text`;
  }
  return `${path.basename(file)} is not JSON5 with a "targets" list`;
}

/**
 * The modules of a project, and one problem line for each "modules" entry that gave none.
 * The found modules keep the order of the list, so they are matched to its entries in turn.
 */
function modulesOf(project) {
  const modules = Module.findAll(project);
  const problems = [];
  const profile = project.getParsedBuildProfile();
  const entries = Array.isArray(profile?.modules) ? profile.modules : [];
  const projectFolder = project.getUri().fsPath();
  let next = 0;
  for (const entry of entries) {
    const source = typeof entry?.srcPath === 'string' ? entry.srcPath : '';
    const folder = path.posix.resolve(projectFolder, source);
    if (next < modules.length && modules[next].getUri().toString() === Uri.file(folder).toString()) {
      next++;
    } else {
      problems.push(`project ${projectFolder}: cannot read module ${JSON.stringify(source)} (${folder}): ${whyNoModule(folder)}`);
    }
  }
  return { modules, problems };
}

/** The model of a workspace as plain data, and the problems met on the way. */
function scan(uri, options) {
  const problems = [];
  const detector = ProjectDetector.create(uri.toString());
  const projects = Project.findAll(detector).map((project) => {
    const found = modulesOf(project);
    problems.push(...found.problems);
    return {
      ...located(project.getUri()),
      buildProfile: project.getBuildProfileUri().toString(),
      modules: found.modules.map((module) => ({
        name: module.getModuleName(),
        ...located(module.getUri()),
        buildProfile: module.getBuildProfileUri().toString(),
        products: Product.findAll(module).map((product) => describeProduct(product, options)),
      })),
    };
  });
  return { projects: ordered(projects, options.sort), problems };
}

/** A path for the tree: relative to the node above, quoted when it holds control characters. */
function shown(node, base) {
  if (node.fsPath === '') return node.uri;
  const text = base === '' ? node.fsPath : path.relative(base, node.fsPath) || '.';
  // eslint-disable-next-line no-control-regex
  return /[\u0000-\u001f\u007f]/.test(text) ? JSON.stringify(text) : text;
}

function treeLines(projects, workspaceFolder) {
  const lines = [];
  const write = (depth, text) => lines.push(`${'  '.repeat(depth)}${text}`);
  if (projects.length === 0) write(0, 'no project found');
  for (const project of projects) {
    write(0, `project ${shown(project, workspaceFolder)}`);
    for (const module of project.modules) {
      write(1, `module ${module.name || '(unnamed)'} ${shown(module, project.fsPath)}`);
      for (const product of module.products) {
        write(2, `product ${product.name || '(unnamed)'}`);
        for (const resource of product.resources) {
          write(3, `resources ${shown(resource, module.fsPath)}`);
          for (const directory of resource.directories) {
            write(4, `${shown(directory, resource.fsPath)} [${describeQualifiers(directory.qualifiers)}]`);
            for (const file of directory.elementFiles) {
              const count = `${file.entries} ${file.entries === 1 ? 'entry' : 'entries'}`;
              write(5, `${shown(file, path.dirname(file.fsPath))}: ${count}`);
              for (const ref of file.references ?? []) {
                const at = `name ${ref.name.start}-${ref.name.end}, value ${ref.value.start}-${ref.value.end}`;
                write(6, `${ref.reference} = ${JSON.stringify(ref.value.text)} (${at})`);
              }
            }
          }
        }
      }
    }
  }
  return lines;
}

/** Whether the workspace folder can be listed: null, or why not. */
function unreadable(folder) {
  try {
    fs.opendirSync(folder).closeSync();
    return null;
  } catch (error) {
    return error.code ?? error.message;
  }
}

function main(argv) {
  let options;
  try {
    options = parseArguments(argv);
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    process.stderr.write(`${NAME}: ${error.message}\n${USAGE}\n`);
    return 2;
  }
  if (options.help) return output(`${helpText()}\n`);
  if (options.version) return output(`${require('../package.json').version}\n`);
  if (options.target === null) {
    process.stderr.write(`${NAME}: no folder given\n${USAGE}\n`);
    return 2;
  }
  const uri = workspaceUri(options.target);
  const folder = uri.fsPath();
  let stat = null;
  try {
    stat = folder === '' ? null : fs.statSync(folder);
  } catch {
    stat = null;
  }
  if (stat === null) {
    process.stderr.write(`${NAME}: ${options.target}: no such folder\n`);
    return 1;
  }
  if (!stat.isDirectory()) {
    process.stderr.write(`${NAME}: ${options.target}: not a folder\n`);
    return 1;
  }
  if (options.find !== null || options.check) return answerFromIndex(folder, options);
  const problems = [];
  const why = unreadable(folder);
  if (why !== null) problems.push(`${options.target}: cannot read the workspace folder: ${why}`);
  const model = scan(uri, options);
  problems.push(...model.problems);
  for (const problem of problems) process.stderr.write(`${NAME}: ${problem}\n`);

  if (options.json) {
    const withoutPaths = (key, value) => (key === 'fsPath' ? undefined : value);
    return output(`${JSON.stringify({ workspace: uri.toString(), projects: model.projects }, withoutPaths, 2)}\n`);
  }
  return output(treeLines(model.projects, folder).map((line) => `${line}\n`).join(''));
}

/** --find and --check: what the tooling commands print, and their exit status. */
function answerFromIndex(folder, options) {
  const { findCommand, checkCommand } = require('../tooling');
  const settings = { json: options.json, sort: options.sort };
  const result = options.check ? checkCommand(folder, settings) : findCommand(folder, options.find, settings);
  process.stderr.write(result.stderr);
  output(result.stdout);
  return result.status;
}

/** Writes the whole output at once; a failed write is reported by the stream's error handler. */
function output(text) {
  process.stdout.write(text);
  return 0;
}

// A reader that stops early (`zelvo-scan ws | head`) is no error; any other failed write is one
// line on standard error and status 1.
process.stdout.on('error', (error) => {
  if (error.code === 'EPIPE') process.exit(0);
  const reason = error.code ? `${error.code}: ${error.message.replace(/^\w+: |, write$/g, '')}` : error.message;
  process.stderr.write(`${NAME}: cannot write the output: ${reason}\n`);
  process.exit(1);
});
process.exitCode = main(process.argv.slice(2));
