'use strict';
// Builds the plain data of a ResourceIndex in a worker thread and hands it back in parts, each
// when the receiving thread asks for it, so that thread never stops for long to take it in.
const { parentPort, workerData } = require('node:worker_threads');
const { collect } = require('./collect');

const FILES_PER_MESSAGE = 250;

let parts;
try {
  const { files, ...rest } = collect(workerData.folder);
  parts = [];
  for (let i = 0; i < files.length; i += FILES_PER_MESSAGE) parts.push({ files: files.slice(i, i + FILES_PER_MESSAGE) });
  parts.push({ snapshot: rest });
} catch (error) {
  parts = [{ error: { message: error.message, code: error.code } }];
}
const next = () => {
  parentPort.postMessage(parts.shift());
  if (parts.length === 0) parentPort.off('message', next);
};
parentPort.on('message', next);
next();
