"use strict";
// VELDOR.COM on DOSBox-X, one case of cases.js per call: the DOSBox-X half of
// the bench. tests/dosx/dosx_checks.py runs it, then reads what it leaves
// through the shared screen-dump reader and compares it with veldor-sim.
//
// The batch starts DOSENV when the case names an environment, clears the
// screen (CLEAR86), takes a dump of it (VDUMP86 START.DMP), leaves VDUMP86
// resident to take a dump at each key wait (KEY01.DMP, ...), runs VELDOR
// with its keys from KEYS.TXT (its output to LOG.TXT when the case names a
// log), writes the
// errorlevel as a DOS user reads it (IF ERRORLEVEL) to LEVEL.TXT and takes a
// dump of what VELDOR left (FINAL.DMP); DOSENV's notes of DOS calls go to
// CALLS.TXT. All of them go to the work folder, with RUN.JSON: how long
// DOSBox-X ran and the memory it took.
//
//   node run_case.js --list
//   node run_case.js --describe CASE      the case, as JSON
//   node run_case.js --veldor VELDOR.COM --tools DIR --work DIR CASE
// --tools names the folder of the bench's own CLEAR86.COM, VDUMP86.COM and
// DOSENV.COM.

const fs = require("fs");
const path = require("path");
const { CASES } = require("./cases");
const { runDosboxX, exitUnlessEmulatorsInstalled } = require("./dosbox_x");
const { dosboxConf, diskImages, batchFile } = require("./configuration");
const { parseOptions } = require("./options");

const DOSBOX_SECONDS = 30;
// One above the program's highest errorlevel (6, VELDOR.COM damaged): it stands
// for that or higher.
const HIGHEST_LEVEL_READ = 7;

function caseBatch(testCase) {
  // IF ERRORLEVEL N is true for N or more. A redirection on an IF line
  // leaves the file empty in DOSBox-X, so each level jumps to a plain ECHO.
  const levels = [];
  const labels = [];
  for (let level = HIGHEST_LEVEL_READ; level >= 0; level--) {
    levels.push(`if errorlevel ${level} goto level${level}`);
    labels.push(`:level${level}`, `echo level ${level} > LEVEL.TXT`, "goto levelled");
  }
  return batchFile([
    "@echo off",
    ...(testCase.environment ? [`DOSENV ${testCase.environment}`] : []),
    // A run before the case's, which leaves the controllers as it ends.
    ...(testCase.before ? [`VELDOR ${testCase.before} < ENTER.TXT`] : []),
    "CLEAR86",
    "VDUMP86 START.DMP",
    "VDUMP86 /K KEY",
    `VELDOR ${testCase.tail} < KEYS.TXT${testCase.log ? " > LOG.TXT" : ""}`.replace("  ", " "),
    ...levels,
    ...labels,
    ":levelled",
    "VDUMP86 FINAL.DMP",
    ...(testCase.environment ? ["DOSENV /R > CALLS.TXT"] : []),
    "echo done > DONE.TXT",
  ]);
}

async function runOnDosboxX(options, testCase) {
  const files = {
    "VELDOR.COM": fs.readFileSync(options.veldor),
    "VDUMP86.COM": fs.readFileSync(path.join(options.tools, "VDUMP86.COM")),
    "CLEAR86.COM": fs.readFileSync(path.join(options.tools, "CLEAR86.COM")),
    "DOSENV.COM": fs.readFileSync(path.join(options.tools, "DOSENV.COM")),
    "KEYS.TXT": Buffer.from(testCase.keys, "latin1"),
    "ENTER.TXT": Buffer.from("\r", "latin1"),
    "RUN.BAT": caseBatch(testCase),
    ...diskImages(testCase.pc),
  };
  const run = await runDosboxX({
    files,
    conf: dosboxConf(testCase.pc, "RUN.BAT"),
    doneFile: "DONE.TXT",
    timeoutSeconds: DOSBOX_SECONDS,
  });
  for (const name of Object.keys(run.files).filter((name) => /\.(DMP|TXT)$/.test(name))) {
    fs.writeFileSync(path.join(options.work, name), run.files[name]);
  }
  const needed = ["START.DMP", "FINAL.DMP", "LEVEL.TXT",
                  ...(testCase.environment ? ["CALLS.TXT"] : []),
                  ...(testCase.log ? ["LOG.TXT"] : [])]
    .filter((name) => !(name in run.files));
  if (needed.length) {
    throw new Error(`${needed.join(", ")} missing after the batch\n${run.stdout}`);
  }
  return { seconds: run.seconds, residentMegabytes: run.residentMegabytes };
}

async function main() {
  const options = parseOptions(process.argv.slice(2), ["veldor", "tools", "work"]);
  if (options.list) {
    console.log(Object.keys(CASES).join(";"));
    return 0;
  }
  const testCase = CASES[options.positional];
  if (!testCase) {
    throw new Error(`no case "${options.positional}"; cases: ${Object.keys(CASES).join(" ")}`);
  }
  if (options.describe) {
    console.log(JSON.stringify(testCase));
    return 0;
  }
  exitUnlessEmulatorsInstalled();
  fs.rmSync(options.work, { recursive: true, force: true });
  fs.mkdirSync(options.work, { recursive: true });
  const run = await runOnDosboxX(options, testCase);
  fs.writeFileSync(path.join(options.work, "RUN.JSON"), JSON.stringify(run));
  return 0;
}

// The emulator's own faults (a processor exception it gives up on) arrive
// here; their stack would print the emulator's whole source line.
process.on("uncaughtException", (error) => {
  console.error(`error: DOSBox-X broke down: ${String(error.message || error).slice(0, 500)}`);
  console.error(String(error.stack).split("\n").filter((l) => l.length < 300).join("\n"));
  process.exit(2);
});

main().then((status) => process.exit(status), (error) => {
  console.error(`error: ${error.stack || error}`);
  process.exit(2);
});
