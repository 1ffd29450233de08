'use strict';

// The compiled add-on's exports, unchanged: the eleven classes and QualifierType.
module.exports = require('./build/Release/zelvo_project_detector.node');
