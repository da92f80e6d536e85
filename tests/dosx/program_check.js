"use strict";
// One of the bench's check programs on DOSBox-X (an 8086 unless --cpu says
// otherwise): it passes when what the program prints is the text expected.
//
//   node program_check.js --program MEMREAD.COM --expect "memory_read: ok" [--cpu 8086]

const fs = require("fs");
const path = require("path");
const { runDosboxX, exitUnlessEmulatorsInstalled } = require("./dosbox_x");
const { dosboxConf, batchFile } = require("./configuration");

const DOSBOX_SECONDS = 60;

async function main() {
  const options = { cpu: "8086" };
  const argv = process.argv.slice(2);
  for (let index = 0; index + 1 < argv.length; index += 2) {
    if (!["--program", "--expect", "--cpu"].includes(argv[index])) {
      throw new Error(`unknown option ${argv[index]}`);
    }
    options[argv[index].slice(2)] = argv[index + 1];
  }
  if (!options.program || options.expect === undefined) {
    throw new Error("needed: --program FILE --expect TEXT");
  }
  exitUnlessEmulatorsInstalled();
  const name = path.basename(options.program).toUpperCase();
  const run = await runDosboxX({
    files: {
      [name]: fs.readFileSync(options.program),
      "RUN.BAT": batchFile(["@echo off", `${name} > OUT.TXT`, "echo done > DONE.TXT"]),
    },
    conf: dosboxConf({ cpu: options.cpu, ide: false }, "RUN.BAT"),
    doneFile: "DONE.TXT",
    timeoutSeconds: DOSBOX_SECONDS,
  });
  const said = Buffer.from(run.files["OUT.TXT"] || []).toString("latin1").trim();
  const passed = said === options.expect;
  console.log(`${passed ? "ok" : "failed"} ${name} on the ${options.cpu}: ${JSON.stringify(said)}` +
              `${passed ? "" : `, expected ${JSON.stringify(options.expect)}`}`);
  return passed ? 0 : 1;
}

main().then((status) => process.exit(status), (error) => {
  console.error(`error: ${error.stack || error}`);
  process.exit(2);
});
