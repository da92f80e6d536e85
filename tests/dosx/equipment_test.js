"use strict";
// What DOSBox-X's IDE emulation really answers, measured with the register
// probe of tests/emu/ (ataprobe.asm) before VELDOR.COM is trusted to it: one
// set-up of disks per call, and the answers the machine files dosbox-x-*.toml
// are built on. A new version of the package that answers otherwise fails
// here first.
//
//   node equipment_test.js --list
//   node equipment_test.js --probe ATAPROBE.COM --work DIR SETUP
//
// Each probe group "BASE DEVICE CYLINDER" runs the parking sequence: the
// sector number echo, the task file with the drive/head register written
// last, SEEK, then the status reads. The groups of one run follow each other
// on the same PC, so a group starts with the device that the one before it
// selected: the first group of a channel probes with the master selected (as
// at power-on), "B0 30" probes with the slave selected.
//
// The set-ups dos_* run DOSENV /P (dos_environment.asm) instead: the machine
// status word, which shows the protection enable bit set when DOSBox-X's
// memory manager runs DOS in virtual-8086 mode, and DOSBox-X's own answers to
// the calls that tell Windows and OS/2: plain DOS 5.00 for both version
// calls, INT 2Fh AX=1600h and AX=4680h unanswered. Then VELDOR's processor
// check, in CPUCHECK (processor_check_harness.S): it must leave IF, DF and
// the stack pointer as it found them, and with PUSHF answered as under a
// memory manager at IOPL 0 (all of FLAGS bits 12-15 clear, CPUCHECK /M) it
// must refuse in real mode, where this looks like a 286, and pass in
// virtual-8086 mode.

const fs = require("fs");
const path = require("path");
const { runDosboxX, packageVersion, exitUnlessEmulatorsInstalled } = require("./dosbox_x");
const { dosboxConf, diskImages, batchFile, IDE_POSITIONS } = require("./configuration");
const { parseOptions } = require("./options");

const DOSBOX_SECONDS = 90;

const CHANNEL_GROUPS = (base) => [`${base} A0 10`, `${base} B0 20`, `${base} B0 30`, `${base} A0 40`];
const BOTH_CHANNELS = [...CHANNEL_GROUPS("1F0"), ...CHANNEL_GROUPS("170")];

// Answers of a channel with nothing on it: every register reads 0.
const EMPTY = { echo: "00 00", pre: "00", dsc: "never", final: "00", error: "00", cyl: "0000" };
// SEEK is not carried out: status 0x51 (ready, seek complete, error) and
// error 0x00 at once, the cylinder registers as written.
const seekRefused = (cyl) => ({ pre: "50", busy: "0", dsc: "0", final: "51", error: "00", cyl });

// The answers of one channel, group by group, with a disk in the master or
// the slave position or none. Registers written while the absent device is
// selected are dropped: the cylinder of "A0 40" never reaches the master,
// which still holds the 20 (0014) of "B0 20"; the cylinder of "B0 20" never
// reaches the slave.
function channelAnswers(disk) {
  const echoOnly = { ...EMPTY, echo: "AA 55" };
  if (disk === "master") {
    return [
      { echo: "AA 55", ...seekRefused("000A") },
      echoOnly,
      EMPTY,
      { echo: "00 00", pre: "51", final: "51", error: "00", cyl: "0014" },
    ];
  }
  if (disk === "slave") {
    return [
      EMPTY,
      { echo: "00 00", ...seekRefused("0000") },
      { echo: "AA 55", pre: "51", final: "51", error: "00", cyl: "001E" },
      echoOnly,
    ];
  }
  return [EMPTY, EMPTY, EMPTY, EMPTY];
}

function oneDisk(driveNumber) {
  const [channel, position] = IDE_POSITIONS[driveNumber].split(" ");
  const primary = channel === "primary" ? position : null;
  const secondary = channel === "secondary" ? position : null;
  return {
    pc: { disks: [driveNumber] },
    groups: BOTH_CHANNELS,
    answers: [...channelAnswers(primary), ...channelAnswers(secondary)],
  };
}

// With no IDE controller at all nothing drives the bus: every read is 0xFF,
// BSY included, so one group a channel is enough.
const FLOATING = { echo: "FF FF", pre: "FF", final: "FF", error: "FF", cyl: "FFFF" };

const PLAIN_DOS_ANSWERS = "ver 0005 true 0005 1600 1600 4680 4680";
const PROTECTION_ENABLE = 0x0001;

const CHECK_PASSED = "passed: flags and stack as found";
const CHECK_REFUSED = "VELDOR needs an 80386 or later processor.";

const DOS_SETUPS = {
  dos_real_mode: { pc: { disks: [] }, protected: false,
                   check: [CHECK_PASSED, CHECK_REFUSED] },
  dos_memory_manager: { pc: { disks: [], memoryManager: true }, protected: true,
                        check: [CHECK_PASSED, CHECK_PASSED] },
};

// One run of the commands, their output to PROBE.TXT, which comes back as
// the report.
async function runProbe(options, pc, files, commands) {
  const run = await runDosboxX({
    files: {
      ...files,
      "PROBE.BAT": batchFile(["@echo off", ...commands.map((command) => `${command} >> PROBE.TXT`),
                              "echo done > DONE.TXT"]),
      ...diskImages(pc),
    },
    conf: dosboxConf(pc, "PROBE.BAT"),
    doneFile: "DONE.TXT",
    timeoutSeconds: DOSBOX_SECONDS,
  });
  const report = Buffer.from(run.files["PROBE.TXT"] || []).toString("latin1");
  fs.writeFileSync(path.join(options.work, "PROBE.TXT"), report);
  return { report, seconds: run.seconds };
}

async function dosAnswers(options, setup) {
  const tool = (name) => fs.readFileSync(path.join(path.dirname(options.probe), name));
  const { report, seconds } = await runProbe(
    options, setup.pc, { "DOSENV.COM": tool("DOSENV.COM"), "CPUCHECK.COM": tool("CPUCHECK.COM") },
    ["DOSENV /P", "CPUCHECK", "CPUCHECK /M"]);
  const failures = [];
  const [answers, ...check] = report.split("\r\n");
  if (check.join("\n") !== [...setup.check, ""].join("\n")) {
    failures.push(`CPUCHECK and CPUCHECK /M printed ${JSON.stringify(check)}, ` +
                  `expected ${JSON.stringify(setup.check)}`);
  }
  const match = /^msw ([0-9A-F]{4}) (.*)$/.exec(answers);
  if (!match) {
    failures.push(`DOSENV /P printed ${JSON.stringify(report)}`);
  } else {
    const protectedMode = (parseInt(match[1], 16) & PROTECTION_ENABLE) !== 0;
    if (protectedMode !== setup.protected) {
      failures.push(`machine status word ${match[1]}: protection enable ` +
                    `${protectedMode ? "set" : "clear"}, expected ${setup.protected ? "set" : "clear"}`);
    }
    if (match[2] !== PLAIN_DOS_ANSWERS) {
      failures.push(`DOS answered "${match[2]}", expected "${PLAIN_DOS_ANSWERS}" as plain DOS 5`);
    }
  }
  return { failures, report, seconds, count: 3 };
}

const SETUPS = {
  primary_master: oneDisk(2),
  primary_slave: oneDisk(3),
  secondary_master: oneDisk(4),
  secondary_slave: oneDisk(5),
  empty_channels: { pc: { disks: [] }, groups: BOTH_CHANNELS,
                    answers: [...channelAnswers(null), ...channelAnswers(null)] },
  no_ide: { pc: { ide: false }, groups: ["1F0 A0 10", "170 A0 10"],
            answers: [FLOATING, FLOATING] },
};

// "01F0 A0 10: echo AA 55 pre 50 busy 0 ..." into {echo: "AA 55", pre: "50", ...}.
function parseProbeLine(line) {
  const [, fields] = line.split(": ");
  const values = {};
  const pattern = /(echo) (\S+ \S+)|(\w+) (\S+)/g;
  for (const match of (fields || "").matchAll(pattern)) {
    if (match[1]) {
      values.echo = match[2];
    } else {
      values[match[3]] = match[4];
    }
  }
  return values;
}

async function main() {
  const options = parseOptions(process.argv.slice(2), ["probe", "work"]);
  if (options.list) {
    console.log([...Object.keys(SETUPS), ...Object.keys(DOS_SETUPS)].join(";"));
    return 0;
  }
  const setup = SETUPS[options.positional];
  const dosSetup = DOS_SETUPS[options.positional];
  if (!setup && !dosSetup) {
    throw new Error(`no set-up "${options.positional}"; set-ups: ` +
                    `${[...Object.keys(SETUPS), ...Object.keys(DOS_SETUPS)].join(" ")}`);
  }
  exitUnlessEmulatorsInstalled();
  fs.rmSync(options.work, { recursive: true, force: true });
  fs.mkdirSync(options.work, { recursive: true });
  const { failures, report, seconds, count } =
    dosSetup ? await dosAnswers(options, dosSetup) : await probeRegisters(options, setup);
  for (const failure of failures) {
    console.log(`FAIL ${options.positional}: ${failure}`);
  }
  console.log(`${failures.length ? "failed" : "ok"} ${options.positional}: ` +
              `${count} probes in ${seconds.toFixed(1)} s on emulators ` +
              `${packageVersion()}\n${report}`);
  return failures.length ? 1 : 0;
}

async function probeRegisters(options, setup) {
  const { report, seconds } = await runProbe(options, setup.pc,
                                             { "ATAPROBE.COM": fs.readFileSync(options.probe) },
                                             [`ATAPROBE ${setup.groups.join(" ")}`]);
  const lines = report.split("\r\n").filter((line) => line.length);
  const failures = [];
  if (lines.length !== setup.groups.length) {
    failures.push(`${lines.length} probe lines, expected ${setup.groups.length}:\n${report}`);
  }
  setup.groups.forEach((group, index) => {
    const seen = parseProbeLine(lines[index] || "");
    for (const [field, expected] of Object.entries(setup.answers[index])) {
      if (seen[field] !== expected) {
        failures.push(`${group}: ${field} ${seen[field]}, expected ${expected}` +
                      ` (${lines[index]})`);
      }
    }
  });
  return { failures, report, seconds, count: setup.groups.length };
}

main().then((status) => process.exit(status), (error) => {
  console.error(`error: ${error.stack || error}`);
  process.exit(2);
});
