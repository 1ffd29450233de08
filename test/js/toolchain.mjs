// What the C++ tests need from the machine: CMake and GoogleTest, found the way the build finds them.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

/**
 * The environment for the build tools a test runs (CMake, make, npm): without the sanitizer
 * runtime that the sanitizer run preloads for the add-on, which the tools are not built for.
 */
export function toolEnv(extra = {}) {
  const { LD_PRELOAD, ...env } = process.env;
  void LD_PRELOAD;
  return { ...env, ...extra };
}

export const hasCmake = () => spawnSync('cmake', ['--version'], { env: toolEnv() }).status === 0;

const PROBE = `cmake_minimum_required(VERSION 3.18)
project(zpd_probe CXX)
find_package(GTest)
if(NOT GTest_FOUND)
  message(FATAL_ERROR "GoogleTest not found")
endif()
`;

/** Whether CMake finds GoogleTest, as the C++ test build would; `args` go to the configure step. */
export function findGoogleTest(args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zpd-gtest-probe-'));
  try {
    fs.writeFileSync(path.join(dir, 'CMakeLists.txt'), PROBE);
    const result = spawnSync('cmake', ['-S', dir, '-B', path.join(dir, 'build'), ...args], { encoding: 'utf8', env: toolEnv() });
    return { found: result.status === 0, output: `${result.stdout ?? ''}${result.stderr ?? ''}` };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * Why the C++ tests cannot run here, or null when they can. A missing tool skips them, except
 * in CI (the CI script installs both), where it is a failure.
 */
export function cppTestsBlocked() {
  if (!hasCmake()) return 'cmake is not installed';
  if (!findGoogleTest().found) return 'GoogleTest is not installed (Debian: apt-get install libgtest-dev)';
  return null;
}
