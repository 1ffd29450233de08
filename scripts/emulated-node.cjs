'use strict';

// Preloaded into an arm64 Node run by QEMU's user-mode emulator (scripts/test-arm64.sh): where no
// binfmt_misc entry hands arm64 programs to the emulator, a child started as process.execPath
// would not run, so such children are started through the emulator, as that entry would do.
const childProcess = require('node:child_process');
const { syncBuiltinESMExports } = require('node:module');

const emulator = process.env.ZPD_EMULATOR;
if (emulator) {
  const wrap = (original) => function emulated(file, ...rest) {
    if (file !== process.execPath) return original.call(this, file, ...rest);
    const args = Array.isArray(rest[0]) ? rest.shift() : [];
    return original.call(this, emulator, [process.execPath, ...args], ...rest);
  };
  for (const name of ['spawn', 'spawnSync', 'execFile', 'execFileSync']) {
    childProcess[name] = wrap(childProcess[name]);
  }
  syncBuiltinESMExports();
}
