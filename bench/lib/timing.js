'use strict';
// What the benchmarks share: command-line numbers, a seeded PRNG and paired median timing.

/** The number after `name` on the command line, or `fallback`. */
function option(name, fallback) {
  const args = process.argv.slice(2);
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
}

/** A deterministic PRNG in [0, 1), so that every run measures the same corpus. */
function makeRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

/** The time per call of `body` over `inputs`, in nanoseconds, for one pass. */
function onePass(inputs, body) {
  let sink = 0;
  const start = process.hrtime.bigint();
  for (const input of inputs) sink += body(input).length;
  const elapsed = Number(process.hrtime.bigint() - start) / inputs.length;
  return sink === -1 ? 0 : elapsed;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

/** Medians over `rounds` of contenders ([inputs, body] pairs) measured in alternate passes, so
 *  that drift on a shared machine touches all alike. Between passes the event loop turns, so
 *  that finalizers of the objects dropped meanwhile run. */
async function paired(contenders, rounds) {
  for (const contender of contenders) onePass(...contender);
  const times = contenders.map(() => []);
  for (let round = 0; round < rounds; round++) {
    for (const [k, contender] of contenders.entries()) {
      await new Promise((resolve) => setImmediate(resolve));
      times[k].push(onePass(...contender));
    }
  }
  return times.map(median);
}

module.exports = { option, makeRandom, onePass, median, paired };
