"use strict";
// VELDOR.IMG booted on DOSBox-X (its boot command), as a user boots it: the
// DOSBox-X half of the boot bench. tests/dosx/boot_checks.py runs veldor-sim
// for the same machine and tail first and hands over the screens the booted
// PC must come to show (at the key wait, and at the end with the start-up's
// line below it), each a SHOWSCR file: the 4000 bytes of the page, then the
// cursor's column and row from 0.
//
// There is no DOS left to dump the screen once the floppy has booted, so the
// bench compares pictures: each screen is put on a DOSBox-X display of its
// own by SHOWSCR, and the booted PC's display must come to show the same
// picture, pixel for pixel but for the cell of the blinking cursor. After
// each picture but the last the bench presses ENTER. BOOT.JSON in the work
// folder tells how many came; for the first that did not, shown.ppm and
// expected.ppm are the pictures.
//
//   node boot_case.js --list
//   node boot_case.js --describe CASE      the case, as JSON
//   node boot_case.js --image VELDOR.IMG --tools DIR --screens FILE[,FILE]
//                     --work DIR CASE
// --tools names the folder of the bench's SHOWSCR.COM.

const fs = require("fs");
const path = require("path");
const { runDosboxX, loadEmulators, sleep, exitUnlessEmulatorsInstalled } = require("./dosbox_x");
const { dosboxConf, diskImages } = require("./configuration");
const { parseOptions } = require("./options");

const DOSBOX_SECONDS = 60;
const POLL_MS = 300;
const KEY_ENTER = 257;        // the emulator's code for ENTER
const KEY_HOLD_MS = 100;
const COLUMNS = 80;
const PAGE_SIZE = 4000;
const CELL_WIDTH = 9;         // pixels of a text cell in DOSBox-X's 720 x 400 picture
const CELL_HEIGHT = 16;
const FRAME_WIDTH = COLUMNS * CELL_WIDTH;

const CASES = {
  two_disks: { machine: "dosbox-x-two-disks", pc: { cpu: "auto", disks: [2, 4] } },
  processor_8086: { machine: "dosbox-x-8086", pc: { cpu: "8086", disks: [2] } },
  processor_286: { machine: "dosbox-x-286", pc: { cpu: "286", disks: [2] } },
};

// The configuration of the bench's PC, its autoexec ending in the commands
// given in place of a batch.
function confRunning(pc, commands) {
  const placeholder = "PLACEHOLDER.BAT";
  return dosboxConf(pc, placeholder).replace(`call ${placeholder}`, commands.join("\n"));
}

// The picture DOSBox-X draws of a SHOWSCR file.
async function picture(options, file) {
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
  return { frame: Buffer.from(run.frame), cursor: [file[PAGE_SIZE], file[PAGE_SIZE + 1]] };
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
  const pictures = [];
  for (const file of options.screens.split(",")) {
    pictures.push(await picture(options, fs.readFileSync(file)));
  }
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
    if (run.frame) {
      writePicture(path.join(options.work, "shown.ppm"), Buffer.from(run.frame));
    }
    writePicture(path.join(options.work, "expected.ppm"), pictures[run.seen].frame);
  }
  fs.writeFileSync(path.join(options.work, "BOOT.JSON"), JSON.stringify({ seen: run.seen }));
}

async function main() {
  const options = parseOptions(process.argv.slice(2), ["image", "tools", "screens", "work"]);
  if (options.list) {
    process.stdout.write(Object.keys(CASES).join(";") + "\n");
    return 0;
  }
  if (!(options.positional in CASES)) {
    throw new Error(`no case ${options.positional}`);
  }
  if (options.describe) {
    process.stdout.write(JSON.stringify(CASES[options.positional]) + "\n");
    return 0;
  }
  exitUnlessEmulatorsInstalled();
  await runCase(options, options.positional);
  return 0;
}

if (require.main === module) {
  main().then((status) => process.exit(status), (error) => {
    process.stderr.write(`${error.stack || error}\n`);
    process.exit(1);
  });
}

module.exports = { runBoot };
