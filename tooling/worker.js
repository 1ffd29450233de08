'use strict';
// Builds the plain data of a ResourceIndex in a worker thread and posts it back.
const { parentPort, workerData } = require('node:worker_threads');
const { collect } = require('./collect');

try {
  parentPort.postMessage({ snapshot: collect(workerData.folder) });
} catch (error) {
  parentPort.postMessage({ error: { message: error.message, code: error.code } });
}
