"use strict";
// veldor-sim on the same road as a DOSBox-X run: its status, its final
// screen, the state it reports and its trace.

const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const { Screen } = require("./screen_dump");

const SIM_SECONDS = 60;

// The keys as --keys takes them: \xNN for all but plain ASCII.
function keyEscapes(keys) {
  let text = "";
  for (const byte of keys) {
    const plain = byte >= 0x20 && byte < 0x7f && byte !== 0x5c;
    text += plain ? String.fromCharCode(byte) : `\\x${byte.toString(16).padStart(2, "0")}`;
  }
  return text;
}

// The simulated PC stops at the wait for a key when the keys run out, and
// leaves its screen as it stands there. With redirect, the program's
// standard output goes to a file, as with "> FILE", and comes back as log.
function simulate({ sim, machine, tail, keys, work, name, redirect }) {
  const screenFile = path.join(work, `sim-${name}.bin`);
  const stateFile = path.join(work, `sim-${name}.json`);
  const traceFile = path.join(work, `sim-${name}.trace`);
  const logFile = path.join(work, `sim-${name}.log`);
  const completed = spawnSync(sim, [
    "--machine", machine, "--keys", keyEscapes(keys), "--tail", tail,
    "--dump-screen", screenFile, "--dump-state", stateFile, "--trace", traceFile,
    ...(redirect ? ["--redirect", logFile] : []),
  ], { stdio: ["ignore", "ignore", "pipe"], timeout: SIM_SECONDS * 1000 });
  if (!fs.existsSync(screenFile) || !fs.existsSync(stateFile)) {
    throw new Error(`veldor-sim on ${path.basename(machine)} left no dumps ` +
                    `(status ${completed.status}): ${String(completed.stderr)}`);
  }
  const state = JSON.parse(fs.readFileSync(stateFile, "utf8"));
  return {
    status: completed.status,
    state,
    trace: fs.existsSync(traceFile) ? fs.readFileSync(traceFile, "latin1").split("\n") : [],
    screen: new Screen(fs.readFileSync(screenFile), state.cursor, state.cursor_shape),
    log: redirect && fs.existsSync(logFile) ? fs.readFileSync(logFile) : null,
  };
}

module.exports = { simulate };
