#!/usr/bin/env node
'use strict';

// Prints the model of a workspace: projects, modules, products, resource roots, resource
// directories with their qualifiers, element files and, with --references, every entry.
const fs = require('node:fs');
const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, Uri,
} = require('..');

const USAGE = 'usage: zelvo-scan <folder or file URI> [--json] [--references | --find KEY | --check]';

function parseArguments(argv) {
  const options = { json: false, references: false, target: null, find: null, check: false };
  for (let i = 0; i < argv.length; i++) {
    const argument = argv[i];
    if (argument === '--json') options.json = true;
    else if (argument === '--find') {
      if (i + 1 >= argv.length) throw new Error(`--find needs a key (app.<type>.<name> or $<type>:<name>)\n${USAGE}`);
      options.find = argv[++i];
    } else if (argument === '--check') options.check = true;
    else if (argument === '--references') options.references = true;
    else if (argument === '--help' || argument === '-h') options.help = true;
    else if (argument.startsWith('--')) throw new Error(`unknown option ${argument}\n${USAGE}`);
    else if (options.target === null) options.target = argument;
    else throw new Error(`more than one folder given\n${USAGE}`);
  }
  if (options.find !== null && options.check) throw new Error(`--find and --check do not go together\n${USAGE}`);
  return options;
}

/** The workspace Uri of a path or a file URI; a plain path goes through Uri.file. */
function workspaceUri(target) {
  const looksLikeUri = /^[A-Za-z][A-Za-z0-9+.-]*:/.test(target);
  return looksLikeUri ? Uri.parse(target) : Uri.file(require('node:path').resolve(target));
}

function describeQualifiers(directory) {
  const qualifiers = directory.getQualifiers();
  if (typeof qualifiers === 'string') return qualifiers;
  return qualifiers.map((q) => `${q.qualifier_type}=${q.qualifier_value}`).join(' ');
}

function scan(uri, withReferences) {
  const detector = ProjectDetector.create(uri.toString());
  return Project.findAll(detector).map((project) => ({
    uri: project.getUri().toString(),
    modules: Module.findAll(project).map((module) => ({
      name: module.getModuleName(),
      uri: module.getUri().toString(),
      products: Product.findAll(module).map((product) => ({
        name: product.getName(),
        sourceDirectories: product.getSourceDirectories().map(String),
        resources: Resource.findAll(product).map((resource) => ({
          uri: resource.getUri().toString(),
          directories: ResourceDirectory.findAll(resource).map((directory) => {
            const element = ElementDirectory.from(directory);
            const files = element === null ? [] : ElementJsonFile.findAll(element);
            return {
              name: Uri.basename(directory.getUri()),
              qualifiers: directory.getQualifiers(),
              elementFiles: files.map((file) => {
                const references = ElementJsonFileReference.findAll(file);
                const entry = { name: Uri.basename(file.getUri()), entries: references.length };
                if (withReferences) {
                  entry.references = references.map((ref) => ({
                    reference: ref.toEtsFormat(), value: ref.getValueText(),
                    start: ref.getNameStart(), end: ref.getNameEnd(),
                  }));
                }
                return entry;
              }),
              describe: describeQualifiers(directory),
            };
          }),
        })),
      })),
    })),
  }));
}

function printTree(projects, write) {
  if (projects.length === 0) write('no project found');
  for (const project of projects) {
    write(`project ${project.uri}`);
    for (const module of project.modules) {
      write(`  module ${module.name || '(unnamed)'} ${module.uri}`);
      for (const product of module.products) {
        write(`    product ${product.name || '(unnamed)'}`);
        for (const resource of product.resources) {
          write(`      resources ${resource.uri}`);
          for (const directory of resource.directories) {
            write(`        ${directory.name} [${directory.describe}]`);
            for (const file of directory.elementFiles) {
              write(`          ${file.name}: ${file.entries} ${file.entries === 1 ? 'entry' : 'entries'}`);
              for (const ref of file.references ?? []) {
                write(`            ${ref.reference} = ${JSON.stringify(ref.value)} @${ref.start}-${ref.end}`);
              }
            }
          }
        }
      }
    }
  }
}

function main(argv) {
  let options;
  try {
    options = parseArguments(argv);
  } catch (error) {
    process.stderr.write(`zelvo-scan: ${error.message}\n`);
    return 2;
  }
  if (options.help) {
    process.stdout.write(`${USAGE}\n`);
    return 0;
  }
  if (options.target === null) {
    process.stderr.write(`zelvo-scan: no folder given\n${USAGE}\n`);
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
    process.stderr.write(`zelvo-scan: ${options.target}: no such folder\n`);
    return 1;
  }
  if (!stat.isDirectory()) {
    process.stderr.write(`zelvo-scan: ${options.target}: not a folder\n`);
    return 1;
  }
  if (options.find !== null || options.check) {
    const { findCommand, checkCommand } = require('../tooling');
    const result = options.check
      ? checkCommand(folder, { json: options.json })
      : findCommand(folder, options.find, { json: options.json });
    process.stdout.write(result.stdout);
    process.stderr.write(result.stderr);
    return result.status;
  }
  const projects = scan(uri, options.references);
  if (options.json) {
    const strip = (key, value) => (key === 'describe' ? undefined : value);
    process.stdout.write(`${JSON.stringify({ workspace: uri.toString(), projects }, strip, 2)}\n`);
  } else {
    printTree(projects, (line) => process.stdout.write(`${line}\n`));
  }
  return 0;
}

// A reader that stops early (`zelvo-scan ws | head`) is no error.
process.stdout.on('error', (error) => {
  if (error.code === 'EPIPE') process.exit(0);
  throw error;
});
process.exitCode = main(process.argv.slice(2));
