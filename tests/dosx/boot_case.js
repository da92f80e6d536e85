"use strict";
// VELDOR.IMG booted on DOSBox-X (its boot command), as a user boots it: the
// floppy's start-up runs VELDOR.COM with the command tail of VELDOR.ARG and,
// once it ends, writes the line for its errorlevel below its screen.
//
// There is no DOS left to dump the screen once the floppy has booted, so the
// bench compares pictures: veldor-sim's screen for the same machine and tail
// (at the key wait, and at the end with the start-up's line below it) is put
// on a DOSBox-X display of its own by SHOWSCR, and the booted PC's display
// must come to show the same picture, pixel for pixel but for the cell of the
// blinking cursor. At the key wait the bench presses ENTER.
//
//   node boot_case.js --list
//   node boot_case.js --image VELDOR.IMG --tools DIR --sim veldor-sim
//                     --machines DIR --work DIR CASE
// --tools names the folder of the bench's SHOWSCR.COM.

const fs = require("fs");
const path = require("path");
const { runDosboxX, loadEmulators, sleep } = require("./dosbox_x");
const { dosboxConf, diskImages } = require("./configuration");
const { simulate } = require("./veldor_sim");
const { parseOptions } = require("./options");

const DOSBOX_SECONDS = 60;
const POLL_MS = 300;
const KEY_ENTER = 257;        // the emulator's code for ENTER
const KEY_HOLD_MS = 100;
const COLUMNS = 80;
const ROWS = 25;
const CELL_WIDTH = 9;         // pixels of a text cell in DOSBox-X's 720 x 400 picture
const CELL_HEIGHT = 16;
const FRAME_WIDTH = COLUMNS * CELL_WIDTH;
const DEFAULT_TAIL = " /A";   // the release's VELDOR.ARG
const BACKGROUND_BITS = 0x70;

// The lines the start-up writes below the program's screen, by errorlevel.
const ENDING_LINES = {
  0: "All drives are parked. Switch the PC off now.",
  1: "Not every drive was parked. You may switch the PC off.\r\n" +
     "To see which, boot again and read the screen before pressing ENTER,\r\n" +
     "or put /I in VELDOR.ARG.",
  2: "VELDOR.ARG holds an invalid argument. Nothing was parked.",
  3: "No IDE controller was found. Nothing was parked.",
  4: "This processor is too old for VELDOR. Nothing was parked.",
};

const CASES = {
  two_disks: { machine: "dosbox-x-two-disks", pc: { cpu: "auto", disks: [2, 4] } },
  processor_8086: { machine: "dosbox-x-8086", pc: { cpu: "8086", disks: [2] } },
  processor_286: { machine: "dosbox-x-286", pc: { cpu: "286", disks: [2] } },
};

// The start-up's text written into a screen of 4000 bytes, a line (up to a
// CR LF) to a row: from the first row below the last one with a character or
// a background colour, the screen moved up a row whenever a line would go
// below the last. Gives the cells and the cursor (column, row from 0) after
// the text.
function withEndingLine(cells, text) {
  const screen = Buffer.from(cells);
  const rowBytes = COLUMNS * 2;
  const blank = (row) => {
    for (let at = row * rowBytes; at < (row + 1) * rowBytes; at += 2) {
      if ((screen[at] !== 0x20 && screen[at] !== 0) || (screen[at + 1] & BACKGROUND_BITS)) {
        return false;
      }
    }
    return true;
  };
  let below = ROWS;
  while (below > 0 && blank(below - 1)) {
    below--;
  }
  const lines = text.split("\r\n");
  lines.forEach((line) => {
    if (below === ROWS) {
      screen.copy(screen, 0, rowBytes);
      const attribute = screen[(ROWS - 1) * rowBytes + 1];
      for (let at = (ROWS - 1) * rowBytes; at < ROWS * rowBytes; at += 2) {
        screen[at] = 0x20;
        screen[at + 1] = attribute;
      }
      below = ROWS - 1;
    }
    Buffer.from(line, "latin1").forEach((code, column) => { screen[below * rowBytes + column * 2] = code; });
    below++;
  });
  return { cells: screen, cursor: [lines[lines.length - 1].length, below - 1] };
}

// The configuration of the bench's PC, its autoexec ending in the commands
// given in place of a batch.
function confRunning(pc, commands) {
  const placeholder = "PLACEHOLDER.BAT";
  return dosboxConf(pc, placeholder).replace(`call ${placeholder}`, commands.join("\n"));
}

// The picture DOSBox-X draws of a screen, through SHOWSCR.
async function picture(options, cells, cursor) {
  const file = Buffer.alloc(cells.length + 2);
  Buffer.from(cells).copy(file);
  file[cells.length] = cursor[0];
  file[cells.length + 1] = cursor[1];
  const run = await runDosboxX({
    files: {
      "SHOWSCR.COM": fs.readFileSync(path.join(options.tools, "SHOWSCR.COM")),
      "SCREEN.BIN": file,
    },
    conf: confRunning({ cpu: "auto" }, ["SHOWSCR"]),
    doneFile: "DONE.TXT",
    timeoutSeconds: DOSBOX_SECONDS,
    screenshot: true,
  });
  return { frame: Buffer.from(run.frame), cursor };
}

// The frame with the cursor's cell blanked: the cursor blinks.
function masked(frame, cursor) {
  const copy = Buffer.from(frame);
  const [column, row] = cursor;
  for (let y = row * CELL_HEIGHT; y < (row + 1) * CELL_HEIGHT; y++) {
    copy.fill(0, (y * FRAME_WIDTH + column * CELL_WIDTH) * 4,
              (y * FRAME_WIDTH + (column + 1) * CELL_WIDTH) * 4);
  }
  return copy;
}

function sameFrame(a, b, cursor) {
  return a.length === b.length && masked(a, cursor).equals(masked(b, cursor));
}

// In the emulator's process: boots the floppy and waits for each picture
// in turn, pressing ENTER after each but the last. Resolves to {seen: how
// many came, frame: the last frame taken}.
async function runBoot({ files, conf, pictures, timeoutSeconds }) {
  const emulators = loadEmulators();
  const init = Object.entries(files).map(([name, contents]) => ({
    path: name,
    contents: Uint8Array.from(contents),
  }));
  init.push({ dosboxConf: conf, jsdosConf: { version: "8" } });
  const ci = await emulators.dosboxXNode(init);
  let frame = null;
  let seen = 0;
  try {
    const deadline = Date.now() + timeoutSeconds * 1000;
    for (const wanted of pictures) {
      const expected = Buffer.from(wanted.frame);
      for (;;) {
        await sleep(POLL_MS);
        try {
          frame = Buffer.from((await ci.screenshot()).data);
        } catch (error) {
          continue;   // no frame yet
        }
        if (sameFrame(frame, expected, wanted.cursor) || Date.now() > deadline) {
          break;
        }
      }
      if (!sameFrame(frame, expected, wanted.cursor)) {
        break;
      }
      seen++;
      if (seen < pictures.length) {
        ci.sendKeyEvent(KEY_ENTER, true);
        await sleep(KEY_HOLD_MS);
        ci.sendKeyEvent(KEY_ENTER, false);
      }
    }
  } finally {
    await Promise.race([ci.exit(), sleep(2000)]);
  }
  return { seen, frame };
}

// A picture as a binary PPM, for looking at a failure.
function writePicture(file, frame) {
  const height = frame.length / 4 / FRAME_WIDTH;
  const rgb = Buffer.alloc(FRAME_WIDTH * height * 3);
  for (let pixel = 0; pixel < FRAME_WIDTH * height; pixel++) {
    frame.copy(rgb, pixel * 3, pixel * 4, pixel * 4 + 3);
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6 ${FRAME_WIDTH} ${height} 255\n`), rgb]));
}

async function runCase(options, name) {
  const testCase = CASES[name];
  fs.mkdirSync(options.work, { recursive: true });
  const machine = path.join(options.machines, `${testCase.machine}.toml`);
  const road = { sim: options.sim, machine, tail: DEFAULT_TAIL, work: options.work };
  const waiting = simulate({ ...road, keys: Buffer.alloc(0), name: "key-wait" });
  const keyWait = waiting.state.ending === "keys-exhausted";
  const final = simulate({ ...road, keys: Buffer.from(keyWait ? "\r" : ""), name: "final" });
  const failures = [];
  if (!(final.status in ENDING_LINES)) {
    failures.push(`veldor-sim ended with ${final.status}`);
    return failures;
  }
  const pictures = [];
  const names = [];
  if (keyWait) {
    const [column, row] = waiting.state.cursor;
    pictures.push(await picture(options, waiting.screen.cells, [column - 1, row - 1]));
    names.push("the key wait");
  }
  const ending = withEndingLine(final.screen.cells, ENDING_LINES[final.status]);
  pictures.push(await picture(options, ending.cells, ending.cursor));
  names.push(`the end, with "${ENDING_LINES[final.status]}" below it`);

  const run = await runDosboxX({
    module: __filename,
    entry: "runBoot",
    files: { "VELDOR.IMG": fs.readFileSync(options.image), ...diskImages(testCase.pc) },
    // DOSBox-X hands a mounted folder to the booted PC as a hard disk at a
    // free IDE place: C: goes first, so that the PC has the case's disks only.
    conf: confRunning(testCase.pc, ["imgmount a VELDOR.IMG -t floppy", "z:", "mount -u c",
                                    "boot -l a"]),
    pictures,
    timeoutSeconds: DOSBOX_SECONDS,
  });
  if (run.seen < pictures.length) {
    const shown = path.join(options.work, "shown.ppm");
    const expected = path.join(options.work, "expected.ppm");
    if (run.frame) {
      writePicture(shown, Buffer.from(run.frame));
    }
    writePicture(expected, pictures[run.seen].frame);
    failures.push(`the booted PC never showed ${names[run.seen]} as veldor-sim's screen ` +
                  `(pictures: ${shown}, ${expected})`);
  }
  return failures;
}

async function main() {
  const options = parseOptions(process.argv.slice(2), ["image", "tools", "sim", "machines", "work"]);
  if (options.list) {
    process.stdout.write(Object.keys(CASES).join(";") + "\n");
    return 0;
  }
  if (!(options.positional in CASES)) {
    throw new Error(`no case ${options.positional}`);
  }
  const failures = await runCase(options, options.positional);
  for (const failure of failures) {
    process.stdout.write(`FAIL ${options.positional}: ${failure}\n`);
  }
  if (!failures.length) {
    process.stdout.write(`ok   ${options.positional}\n`);
  }
  return failures.length ? 1 : 0;
}

if (require.main === module) {
  main().then((status) => process.exit(status), (error) => {
    process.stderr.write(`${error.stack || error}\n`);
    process.exit(1);
  });
}

module.exports = { runBoot };
