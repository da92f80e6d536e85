"use strict";
// The roads of VELDOR.COM on DOSBox-X. Each case names the emulated PC, the
// machine file that makes veldor-sim answer as that PC does, the command tail,
// the keys typed, and what must stand on the screen: `marks` are texts at
// their (column, row) on the screen at a key wait (`wait: 1` for the first)
// or on the final one (`wait: "final"`). A case with `environment` runs
// DOSENV with that name first, as the machine file's dos_environment key
// makes veldor-sim answer, and holds the calls it noted to veldor-sim's. A
// case with `before` runs VELDOR with that command tail (and ENTER) first,
// which leaves the controllers as it ends them. A case with `log` runs VELDOR
// with its standard output redirected to LOG.TXT, which must hold what
// veldor-sim writes to its --redirect file.

const ENTER = "\r";

const SEEK_FAILED = "SEEK ERROR! NOT PARKED!";
const VERDICT = "ALL DRIVES WERE NOT PARKED!!!";
const NOT_FOUND = "Controller not found!";
const MULTITASKER = "VELDOR cannot park disks under Windows or OS/2: run it from plain DOS.";

// Texts of the two pictures that no run changes.
const STATUS_SCREEN_MARKS = [
  ["Hard Disk Head Parking Utility", 26, 5],
  ["Primary", 23, 8],
  ["Secondary", 51, 8],
  ["Press SPACE to blank the screen.", 7, 23],
];
const CLOSING_SCREEN_MARKS = [
  ["Usage: veldor [Port][Drive][Cylinder]", 8, 16],
  ["Run veldor without arguments to see how to use it.", 16, 21],
];

function marks(wait, list) {
  return list.map(([text, column, row]) => ({ wait, text, at: [column, row] }));
}

// The errorlevels: what a batch file learns of the ending.
const LEVEL = { parkedOrUsage: 0, notParked: 1, invalidArgument: 2, noController: 3,
                multitasker: 5 };

// One disk in the primary master position: its SEEK ends with status 0x51
// and error 0x00, so it is never parked.
const ONE_DISK = [2];

const parkingFailsOnePrimaryDisk = [
  ...marks(1, STATUS_SCREEN_MARKS),
  ...marks(1, [[SEEK_FAILED, 16, 11], [VERDICT, 27, 25]]),
  ...marks("final", CLOSING_SCREEN_MARKS),
];

// p11024 on one disk, refused before any picture or port: the one line on
// the first row, through DOS; nothing else changed.
function refusedInOneLine(pc, machine, line, level) {
  return {
    pc: { ...pc, disks: ONE_DISK },
    machine,
    tail: "p11024",
    keys: ENTER,
    level,
    keyWaits: 0,
    marks: marks("final", [[line, 1, 1]]),
    cursor: [1, 2],
  };
}

// p11024 on one disk in the primary master position, on the processor given
// ("auto" is DOSBox-X's newest).
function parkingFails(cpu) {
  return {
    pc: { cpu, disks: ONE_DISK },
    machine: "dosbox-x-one-disk.toml",
    tail: "p11024",
    keys: ENTER,
    level: LEVEL.notParked,
    keyWaits: 1,
    marks: parkingFailsOnePrimaryDisk,
    cursor: [1, 22],
  };
}

// DOSENV answers as Windows or OS/2 does: one line at the cursor, no
// picture, no port.
function multitasker(environment) {
  return {
    ...refusedInOneLine({}, "dosbox-x-one-disk.toml", MULTITASKER, LEVEL.multitasker),
    environment,
  };
}

const ONE_DISK_PC = { disks: ONE_DISK };

// VELDOR /I: the `lines` (text, column, row) at the prompt, no picture, no
// key, the cursor after them.
function listing(pc, machine, lines, cursor) {
  return {
    pc,
    machine,
    tail: "/I",
    keys: "",
    level: LEVEL.parkedOrUsage,
    keyWaits: 0,
    marks: marks("final", lines),
    cursor,
  };
}

function controllerNotFound(pc, machine, tail) {
  return {
    pc,
    machine,
    tail,
    keys: ENTER,
    level: LEVEL.noController,
    keyWaits: 0,
    marks: marks("final", [...STATUS_SCREEN_MARKS, [NOT_FOUND, 17, 14]]),
    cursor: [17 + NOT_FOUND.length, 14],
  };
}

// Disks in the primary master and secondary master positions, both refusing
// their SEEKs.
function parkingFailsOnTwoDisks(tail) {
  return {
    ...parkingFails("auto"),
    pc: { disks: [2, 4] },
    machine: "dosbox-x-two-disks.toml",
    tail,
    marks: [...parkingFailsOnePrimaryDisk, ...marks(1, [[SEEK_FAILED, 45, 11]])],
  };
}

// The disks as DOSBox-X describes them, and the command line that would
// park them; the output at the prompt, no picture, no key.
const LIST_TWO_DISKS = listing({ disks: [2, 4] }, "dosbox-x-two-disks.toml", [
  ["p1  hard disk DOSBox-X IDE disk, firmware 8086", 1, 1],
  ["    100 cylinders, 4 heads, 17 sectors, 3 MB", 1, 2],
  ["p2  no drive", 1, 3],
  ["s2  no drive", 1, 6],
  // The BIOS counts two hard disks, and fills the table of the first;
  // that of the second, all zeros, describes no drive and has no line.
  ["BIOS disk 80h: 100 cylinders, 4 heads, 17 sectors, landing zone 100", 1, 7],
  ["Parks them all:", 1, 9],
  ["VELDOR p199 s199", 1, 10],
], [1, 11]);

// The roads that must be the same, screen for screen, on every processor
// from the 8086 on: each is a case of its own on each processor (the 8086
// also with the prefetch queue that a real 8088 or 8086 has), named
// <road>_<processor>.
const PROCESSORS = ["8086", "8086_prefetch", "286", "386"];
const ON_EVERY_PROCESSOR = {
  list: LIST_TWO_DISKS,
  park_all: parkingFailsOnTwoDisks("/A"),
  typed_failure: parkingFailsOnTwoDisks("p11024 s1820"),
  // The message on the last row moves the status screen up a row; the
  // closing screen after ENTER.
  invalid_argument: {
    ...parkingFailsOnTwoDisks("p10"),
    level: LEVEL.invalidArgument,
    marks: [
      ...marks(1, [["invalid argument p10", 1, 24]]),
      ...marks("final", CLOSING_SCREEN_MARKS),
    ],
  },
  // The messages go to the log, a line for each; the pictures stay on the
  // screen. (Cylinders within DOSBox-X's disks: beyond the last one the
  // simulated drive answers error 0x10, where DOSBox-X's answers 0x00.)
  redirected_log: {
    ...parkingFailsOnTwoDisks("p150 s120"),
    log: true,
    marks: [...marks(1, STATUS_SCREEN_MARKS), ...marks("final", CLOSING_SCREEN_MARKS)],
  },
};

function onEveryProcessor() {
  const cases = {};
  for (const [road, testCase] of Object.entries(ON_EVERY_PROCESSOR)) {
    for (const cpu of PROCESSORS) {
      cases[`${road}_${cpu}`] = { ...testCase, pc: { ...testCase.pc, cpu } };
    }
  }
  return cases;
}

const CASES = {
  usage: {
    pc: { disks: ONE_DISK },
    machine: "dosbox-x-one-disk.toml",
    tail: "",
    keys: ENTER,
    level: LEVEL.parkedOrUsage,
    keyWaits: 1,
    marks: [
      ...marks(1, [["Valid command line arguments are as follows:", 1, 12],
                   ["Press any key to continue...", 27, 25]]),
      ...marks("final", CLOSING_SCREEN_MARKS),
    ],
    cursor: [1, 22],
  },
  one_disk: parkingFails("auto"),
  two_disks: parkingFailsOnTwoDisks("p11024 s1820"),
  no_ide: controllerNotFound({ ide: false }, "dosbox-x-no-ide.toml", "p11024"),
  // A disk in the primary slave position only: while the absent master is
  // selected no register answers, so the probe finds no controller.
  slave_only: controllerNotFound({ disks: [3] }, "dosbox-x-slave-only.toml", "p21024"),
  ...onEveryProcessor(),
  // DOS in virtual-8086 mode under the memory manager: the same road as in
  // real mode.
  memory_manager: { ...parkingFails("auto"), pc: { disks: ONE_DISK, memoryManager: true } },
  // DOSENV answers as a write-behind cache: DOS's buffers and the cache are
  // written out before the first port access.
  disk_cache: { ...parkingFails("auto"), environment: "plain-dos" },
  windows_enhanced: multitasker("windows-enhanced"),
  windows_nt: multitasker("windows-nt"),
  list_two_disks: LIST_TWO_DISKS,
  // VELDOR p280 first, on one disk: it leaves the absent drive 2 selected,
  // and while it is, no register of the channel answers. The scan selects
  // each drive before its probe, so the disk is found all the same.
  list_after_stale_select: {
    ...listing(ONE_DISK_PC, "dosbox-x-one-disk.toml", [
      ["p1  hard disk DOSBox-X IDE disk, firmware 8086", 1, 1],
      ["p2  no drive", 1, 3],
      ["s1  no controller", 1, 4],
      ["VELDOR p199", 1, 9],
    ], [1, 10]),
    before: "p280",
  },
  park_all_after_stale_select: { ...parkingFails("auto"), before: "p280", tail: "/A" },
  // /A names the two disks at their last cylinder; DOSBox-X refuses both
  // SEEKs, as for the typed command line.
  park_all_two_disks: parkingFailsOnTwoDisks("/A"),
  // /S parks as /A does; as neither disk is parked, neither is given FLUSH
  // CACHE or STANDBY IMMEDIATE, and the screens are those of /A.
  spin_down_two_disks: parkingFailsOnTwoDisks("/S"),
  // No disk: one line at the prompt.
  park_all_no_ide: {
    pc: { ide: false },
    machine: "dosbox-x-no-ide.toml",
    tail: "/A",
    keys: ENTER,
    level: LEVEL.noController,
    keyWaits: 0,
    marks: marks("final", [["No hard disk found.", 1, 1]]),
    cursor: [1, 2],
  },
};

module.exports = { CASES };
