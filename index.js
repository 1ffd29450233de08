'use strict';

// The compiled add-on's exports, unchanged: the eleven classes and QualifierType. The prebuilt
// binary for this platform loads when the package has one, else the local build.
module.exports = require('./scripts/load.js').load();
