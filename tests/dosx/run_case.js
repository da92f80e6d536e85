"use strict";
// VELDOR.COM on DOSBox-X, one case of cases.js per call.
//
// The batch starts DOSENV when the case names an environment, clears the
// screen (CLEAR86), takes a dump of it (VDUMP86 START.DMP), leaves VDUMP86
// resident to take a dump at each key wait (KEY01.DMP, ...), runs VELDOR with its keys from KEYS.TXT, writes the
// errorlevel as a DOS user reads it (IF ERRORLEVEL) to LEVEL.TXT and takes a
// dump of what VELDOR left (FINAL.DMP); DOSENV's notes of DOS calls go to
// CALLS.TXT. Every dump is compared, cell for
// cell, with veldor-sim's screen at the same point of the same road, on the
// machine file that describes DOSBox-X's answers (with the case's
// dos_environment), the calls with the DOS calls of veldor-sim's trace, and
// the log byte for byte with veldor-sim's redirected output.
//
//   node run_case.js --list
//   node run_case.js --veldor VELDOR.COM --tools DIR
//                    --sim veldor-sim --machines DIR --work DIR CASE
// --tools names the folder of the bench's own CLEAR86.COM, VDUMP86.COM and
// DOSENV.COM.

const fs = require("fs");
const path = require("path");
const { CASES } = require("./cases");
const { runDosboxX } = require("./dosbox_x");
const { dosboxConf, diskImages, batchFile } = require("./configuration");
const { Screen, firstDifference } = require("./screen_dump");
const { simulate } = require("./veldor_sim");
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
  const keyNames = Object.keys(run.files).filter((name) => /^KEY\d\d\.DMP$/.test(name)).sort();
  return {
    seconds: run.seconds,
    residentMegabytes: run.residentMegabytes,
    start: Screen.fromDump("START.DMP", run.files["START.DMP"]),
    waits: keyNames.map((name) => Screen.fromDump(name, run.files[name])),
    final: Screen.fromDump("FINAL.DMP", run.files["FINAL.DMP"]),
    level: levelRead(Buffer.from(run.files["LEVEL.TXT"]).toString("latin1")),
    calls: testCase.environment
      ? Buffer.from(run.files["CALLS.TXT"]).toString("latin1").split("\r\n").filter((l) => l)
      : [],
    log: testCase.log ? Buffer.from(run.files["LOG.TXT"]) : null,
  };
}

function levelRead(text) {
  const match = /^level (\d)/.exec(text);
  if (!match) {
    throw new Error(`LEVEL.TXT holds ${JSON.stringify(text)}, not the errorlevel`);
  }
  return Number(match[1]);
}

function checkRun(testCase, run, expect) {
  expect(run.level === testCase.level,
         `errorlevel ${run.level}, expected ${testCase.level}`);
  expect(run.waits.length === testCase.keyWaits,
         `${run.waits.length} key waits, expected ${testCase.keyWaits}`);
  for (const mark of testCase.marks) {
    const screen = mark.wait === "final" ? run.final : run.waits[mark.wait - 1];
    const name = mark.wait === "final" ? "final screen" : `key wait ${mark.wait}`;
    if (!screen) {
      continue;  // the count of key waits is already reported
    }
    const [column, row] = mark.at;
    expect(screen.text(column, row, mark.text.length) === mark.text,
           `${name}: "${mark.text}" not at (${column}, ${row})\n${screen.picture()}`);
  }
  expect(sameList(run.final.cursor, testCase.cursor),
         `cursor at (${run.final.cursor}) at the end, expected (${testCase.cursor})`);
  expect(sameList(run.final.shape, run.start.shape),
         `cursor shape ${run.final.shape} at the end, expected ${run.start.shape} as found`);
}

function sameList(a, b) {
  return a.length === b.length && a.every((value, index) => value === b[index]);
}

// The case's machine file, with its dos_environment when it names one.
function machineFile(options, testCase) {
  const machine = path.join(options.machines, testCase.machine);
  if (!testCase.environment) {
    return machine;
  }
  const withEnvironment = path.join(options.work, "machine.toml");
  fs.writeFileSync(withEnvironment, `dos_environment = "${testCase.environment}"\n` +
                   fs.readFileSync(machine, "latin1"));
  return withEnvironment;
}

function compareWithSimulation(options, testCase, run, expect) {
  const machine = machineFile(options, testCase);
  const points = run.waits.map((screen, index) => ({
    name: `key wait ${index + 1}`, screen, keys: testCase.keys.slice(0, index),
  }));
  points.push({ name: "end", screen: run.final, keys: testCase.keys });
  for (const point of points) {
    const simulated = simulate({
      sim: options.sim, machine, tail: testCase.tail,
      keys: Buffer.from(point.keys, "latin1"), work: options.work,
      name: point.name.replace(/ /g, "-"), redirect: testCase.log,
    });
    if (point.name === "end") {
      expect(!testCase.log || simulated.log.equals(run.log),
             `LOG.TXT holds ${JSON.stringify(String(run.log))}, veldor-sim wrote ` +
             `${JSON.stringify(String(simulated.log))}`);
      expect(simulated.status === testCase.level,
             `veldor-sim ended with ${simulated.status}, expected ${testCase.level}`);
      const simulatedCalls = simulated.trace.filter((line) => line.startsWith("int "));
      expect(!testCase.environment || sameList(run.calls, simulatedCalls),
             `DOSENV noted the calls\n  ${run.calls.join("\n  ")}\n` +
             `veldor-sim made\n  ${simulatedCalls.join("\n  ")}`);
      // The calls come before every port access.
      const firstPort = simulated.trace.findIndex((line) => /^(in|out) /.test(line));
      expect(firstPort < 0 || firstPort === simulatedCalls.length,
             `veldor-sim touched a port before its last DOS call`);
    }
    expect(simulated.screen.cells.equals(point.screen.cells),
           `${point.name}: DOSBox-X's screen differs from veldor-sim's: ` +
           `${firstDifference(point.screen.cells, simulated.screen.cells)}\n` +
           `DOSBox-X:\n${point.screen.picture()}\nveldor-sim:\n${simulated.screen.picture()}`);
    expect(sameList(point.screen.cursor, simulated.screen.cursor) &&
           sameList(point.screen.shape, simulated.screen.shape),
           `${point.name}: cursor (${point.screen.cursor}) shape ${point.screen.shape} in ` +
           `DOSBox-X, (${simulated.screen.cursor}) shape ${simulated.screen.shape} in veldor-sim`);
  }
}

async function main() {
  const options = parseOptions(process.argv.slice(2),
                               ["veldor", "tools", "sim", "machines", "work"]);
  if (options.list) {
    console.log(Object.keys(CASES).join(";"));
    return 0;
  }
  const testCase = CASES[options.positional];
  if (!testCase) {
    throw new Error(`no case "${options.positional}"; cases: ${Object.keys(CASES).join(" ")}`);
  }
  fs.rmSync(options.work, { recursive: true, force: true });
  fs.mkdirSync(options.work, { recursive: true });
  const failures = [];
  const expect = (condition, message) => { if (!condition) failures.push(message); };
  const run = await runOnDosboxX(options, testCase);
  checkRun(testCase, run, expect);
  compareWithSimulation(options, testCase, run, expect);
  for (const failure of failures) {
    console.log(`FAIL ${options.positional}: ${failure}\n`);
  }
  const memory = run.residentMegabytes;
  console.log(`${failures.length ? "failed" : "ok"} ${options.positional}: errorlevel ` +
              `${run.level}, ${run.waits.length} key waits; DOSBox-X ran ` +
              `${run.seconds.toFixed(1)} s, ${memory} MB resident`);
  return failures.length ? 1 : 0;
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
