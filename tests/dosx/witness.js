"use strict";
// The MSP430 interpreter against an independent witness. Every case of
// witness_cases.js is assembled (llvm-mc for msp430, each case a section of
// one overlay at CODE), then run twice from the same registers and memory:
// by the interpreter in WITNESS.COM on DOSBox-X (an 8086 unless --cpu says
// otherwise), and by mspdebug's simulator up to a breakpoint on the case's
// native 0. After each case the registers (R3, the constant generator, left
// out), SR and the whole memory window must be the same.
//
//   node witness.js --stand WITNESS.COM --work DIR [--cpu 8086] run
//   node witness.js --build VELDOR.ELF --work DIR covers
// `covers` holds the table to the msp430 build: every form of instruction in
// the build's code (operation, byte or word, and the operands' modes) must be
// one that some case runs, and no word of its code may be one that the
// interpreter refuses.

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const table = require("./witness_cases");
const { readElf, instructions, encodeLine } = require("./msp430_code");
const { runDosboxX, exitUnlessEmulatorsInstalled } = require("./dosbox_x");
const { dosboxConf, batchFile } = require("./configuration");

const execFile = require("util").promisify(childProcess.execFile);

const DOSBOX_SECONDS = 120;
const WITNESS_PROCESSES = 4;
const MSPDEBUG_SECONDS = 5;
const REGISTERS = 16;
const RECORD_BYTES = 2 * REGISTERS + table.WINDOW_BYTES;
const COMPARED_REGISTERS = [0, 1, 2, ...Array.from({ length: 12 }, (_, index) => index + 4)];
const REPORTED_FAILURES = 25;
const SECTION_EXECUTABLE = 4;
const CONSTANT_VALUES = [0, 1, 2, 4, 8, -1];

function parseArguments(argv) {
  const options = { cpu: "8086" };
  for (let index = 0; index < argv.length; index++) {
    const word = argv[index];
    if (["--stand", "--work", "--cpu", "--build"].includes(word) &&
               index + 1 < argv.length) {
      options[word.slice(2)] = argv[++index];
    } else if (!word.startsWith("--") && !options.mode) {
      options.mode = word;
    } else {
      throw new Error(`unknown option or no value: ${word}`);
    }
  }
  return options;
}

function run(command, args, timeoutSeconds) {
  const result = childProcess.spawnSync(command, args, {
    encoding: "latin1", timeout: timeoutSeconds * 1000, maxBuffer: 1 << 26,
  });
  if (result.error) {
    throw new Error(`${command}: ${result.error.message}`);
  }
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(" ")} ended with ${result.status}\n` +
                    `${result.stdout}${result.stderr}`);
  }
  return result.stdout;
}

// {label} in a line of case `index` names its own label; a line that is a
// directive (.word, .skip), after an optional label, is data and is marked so
// that its bytes are not read as instructions. A line "=INSTRUCTION" is one
// that llvm-mc does not assemble, written out word by word.
function caseLines(index, lines, dataMarks) {
  return lines.map((line) => {
    const text = line.replace(/\{(\w+)\}/g, (_, name) => `c${index}_${name}`);
    if (text.startsWith("=")) {
      return encodeLine(text.slice(1)).map((word) => `.word ${word}`).join("\n");
    }
    const directive = /^((?:c\d+_\w+:\s*)?)(\..*)$/.exec(text);
    if (!directive) {
      return text;
    }
    const mark = `c${index}_data${dataMarks.length}`;
    dataMarks.push(mark);
    return `${directive[1]}${mark}: ${directive[2]}\n${mark}_end:`;
  });
}

// Assembles every case; gives the cases with their code bytes, end address
// and the address ranges of their data.
function assembleCases(work) {
  const source = [`.set DATA, ${table.DATA}`];
  const marks = [];
  table.CASES.forEach((testCase, index) => {
    const dataMarks = [];
    source.push(`.section .case.${index},"ax",@progbits`,
                ...caseLines(index, testCase.code, dataMarks),
                `c${index}_end: .word 0`,
                ...caseLines(index, testCase.after || [], dataMarks));
    marks.push(dataMarks);
  });
  const script = ["SECTIONS {", `  OVERLAY ${table.CODE} : AT(0x10000) {`,
    ...table.CASES.map((_, index) => `    .case.${index} { *(.case.${index}) }`), "  }", "}"];
  const sourceFile = path.join(work, "cases.s");
  const scriptFile = path.join(work, "cases.ld");
  fs.writeFileSync(sourceFile, source.join("\n") + "\n");
  fs.writeFileSync(scriptFile, script.join("\n") + "\n");
  run("llvm-mc-14", ["-triple=msp430", "-filetype=obj", sourceFile,
                     "-o", path.join(work, "cases.o")], 60);
  run("ld.lld-14", ["-T", scriptFile, "-e", "0", path.join(work, "cases.o"),
                    "-o", path.join(work, "cases.elf")], 60);
  const elf = readElf(fs.readFileSync(path.join(work, "cases.elf")));
  const symbol = (name) => {
    const found = elf.symbols.find((entry) => entry.name === name);
    if (!found) {
      throw new Error(`no symbol ${name} in the assembled cases`);
    }
    return found.value;
  };
  return table.CASES.map((testCase, index) => {
    const section = elf.sections.find((entry) => entry.name === `.case.${index}`);
    if (section.address !== table.CODE || section.size > table.DATA - table.CODE) {
      throw new Error(`case ${testCase.name}: its code does not fit between CODE and DATA`);
    }
    return {
      ...testCase,
      bytes: section.bytes,
      end: symbol(`c${index}_end`),
      data: marks[index].map((mark) => [symbol(mark), symbol(`${mark}_end`)]),
      initialData: testCase.data,
    };
  });
}

// The forms of the instructions a case holds, its data skipped.
function caseForms(assembled) {
  const forms = [];
  for (const instruction of instructions(assembled.bytes, table.CODE)) {
    const inData = assembled.data.some(([start, end]) =>
      instruction.address >= start && instruction.address < end);
    if (!inData && instruction.form !== "native") {
      forms.push(instruction);
    }
  }
  return forms;
}

// The registers and the window a case starts from.
function startOf(assembled) {
  const registers = new Array(REGISTERS).fill(0);
  const given = { ...table.DEFAULT_REGISTERS, ...(assembled.registers || {}) };
  for (const [name, value] of Object.entries(given)) {
    registers[Number(name.slice(1))] = value & 0xffff;
  }
  registers[0] = table.CODE;
  registers[2] = assembled.sr || 0;
  const window = Buffer.alloc(table.WINDOW_BYTES);
  for (let at = 0; at < window.length; at++) {
    window[at] = (at * 0x3b + 0x15) & 0xff;
  }
  window.fill(0, table.STACK - table.CODE);
  assembled.bytes.copy(window, 0);
  for (const [offset, words] of Object.entries(assembled.initialData || {})) {
    words.forEach((word, index) => {
      window.writeUInt16LE(word, table.DATA - table.CODE + Number(offset) + 2 * index);
    });
  }
  return { registers, window };
}

function record({ registers, window }) {
  const bytes = Buffer.alloc(RECORD_BYTES);
  registers.forEach((value, index) => bytes.writeUInt16LE(value, 2 * index));
  window.copy(bytes, 2 * REGISTERS);
  return bytes;
}

function parseRecord(bytes) {
  const registers = [];
  for (let index = 0; index < REGISTERS; index++) {
    registers.push(bytes.readUInt16LE(2 * index));
  }
  return { registers, window: Buffer.from(bytes.subarray(2 * REGISTERS, RECORD_BYTES)) };
}

function intelHex(address, bytes) {
  const lines = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const chunk = bytes.subarray(at, at + 16);
    const where = address + at;
    const fields = [chunk.length, where >> 8, where & 0xff, 0, ...chunk];
    const sum = fields.reduce((total, value) => total + value, 0);
    lines.push(":" + [...fields, (-sum) & 0xff]
      .map((value) => value.toString(16).padStart(2, "0")).join("").toUpperCase());
  }
  lines.push(":00000001FF");
  return lines.join("\n") + "\n";
}

// The case on mspdebug's simulator: the window loaded, the registers set,
// run to the breakpoint on its end mark. Gives its registers and window.
async function runOnWitness(assembled, start, work, index) {
  const hexFile = path.join(work, `case${index}.hex`);
  fs.writeFileSync(hexFile, intelHex(table.CODE, start.window));
  const commands = [`load ${hexFile}`,
    ...start.registers.map((value, register) => `set r${register} 0x${value.toString(16)}`),
    `setbreak 0x${assembled.end.toString(16)}`, "run", "regs",
    `md 0x${table.CODE.toString(16)} ${table.WINDOW_BYTES}`];
  const { stdout: output } = await execFile("mspdebug", ["-q", "-n", "sim", ...commands], {
    encoding: "latin1", timeout: MSPDEBUG_SECONDS * 1000, maxBuffer: 1 << 24,
  });
  fs.rmSync(hexFile);
  const lines = output.split("\n");
  const registerLines = lines.filter((line) => /^\s+\(\s*PC:/.test(line));
  const last = lines.lastIndexOf(registerLines[registerLines.length - 1]);
  const registers = new Array(REGISTERS).fill(0);
  for (const line of lines.slice(last, last + 4)) {
    for (const [, name, value] of line.matchAll(/\(\s*(\w+):\s*([0-9a-f]+)\)/g)) {
      const index = { PC: 0, SP: 1, SR: 2 }[name] ?? Number(name.slice(1));
      registers[index] = parseInt(value, 16);
    }
  }
  const window = Buffer.alloc(table.WINDOW_BYTES);
  let filled = 0;
  for (const line of lines.slice(last + 4)) {
    const dump = /^\s+([0-9a-f]{5}):((?: [0-9a-f]{2})+)\s+\|/.exec(line);
    if (dump) {
      const at = parseInt(dump[1], 16) - table.CODE;
      const bytes = dump[2].trim().split(" ").map((value) => parseInt(value, 16));
      Buffer.from(bytes).copy(window, at);
      filled += bytes.length;
    }
  }
  if (filled !== table.WINDOW_BYTES) {
    throw new Error(`mspdebug gave ${filled} bytes of the window for ${assembled.name}\n${output}`);
  }
  return { registers, window };
}

async function runOnInterpreter(options, records) {
  const files = {
    "WITNESS.COM": fs.readFileSync(options.stand),
    "CASES.BIN": Buffer.concat(records),
    "RUN.BAT": batchFile(["@echo off", "WITNESS > WITNESS.TXT", "echo done > DONE.TXT"]),
  };
  const result = await runDosboxX({
    files, conf: dosboxConf({ cpu: options.cpu, ide: false }, "RUN.BAT"), doneFile: "DONE.TXT",
    timeoutSeconds: DOSBOX_SECONDS,
  });
  const said = Buffer.from(result.files["WITNESS.TXT"] || []).toString("latin1").trim();
  const results = Buffer.from(result.files["RESULTS.BIN"] || []);
  if (said || results.length !== records.length * RECORD_BYTES) {
    throw new Error(`WITNESS.COM wrote ${results.length} bytes of ${records.length} cases` +
                    `${said ? `, and said: ${said}` : ""}`);
  }
  const runs = [];
  for (let at = 0; at < results.length; at += RECORD_BYTES) {
    runs.push(parseRecord(results.subarray(at, at + RECORD_BYTES)));
  }
  return { runs, seconds: result.seconds };
}

const hex = (value) => `0x${value.toString(16).padStart(4, "0")}`;
const REGISTER_NAMES = ["PC", "SP", "SR", "R3", ...Array.from({ length: 12 }, (_, i) => `R${i + 4}`)];

function flagNames(sr) {
  return ["C", "Z", "N", "V"].filter((_, index) => sr & [1, 2, 4, 0x100][index]).join("") || "-";
}

// What differs between the interpreter's run and the witness's.
function differences(assembled, interpreted, witnessed) {
  const found = [];
  if (witnessed.registers[0] !== assembled.end) {
    found.push(`the witness stopped at ${hex(witnessed.registers[0])}, not at the end ` +
               `${hex(assembled.end)}: the case is wrong`);
    return found;
  }
  // The interpreter has read the native 0 word; the witness stops on it.
  const expectedInterpreted = { ...witnessed, registers: [...witnessed.registers] };
  expectedInterpreted.registers[0] = (assembled.end + 2) & 0xffff;
  for (const index of COMPARED_REGISTERS) {
    const mine = interpreted.registers[index];
    const theirs = expectedInterpreted.registers[index];
    if (mine !== theirs) {
      const flags = index === 2 ? ` (${flagNames(mine)} against ${flagNames(theirs)})` : "";
      found.push(`${REGISTER_NAMES[index]} ${hex(mine)}, the witness ${hex(theirs)}${flags}`);
    }
  }
  for (let at = 0; at < table.WINDOW_BYTES; at++) {
    if (interpreted.window[at] !== witnessed.window[at]) {
      found.push(`memory ${hex(table.CODE + at)}: ${interpreted.window[at].toString(16)}, ` +
                 `the witness ${witnessed.window[at].toString(16)}`);
      if (found.length > 8) {
        break;
      }
    }
  }
  return found;
}

function describe(assembled) {
  const forms = caseForms(assembled).map((instruction) => instruction.form);
  return `${assembled.name} [${[...new Set(forms)].join("; ")}]`;
}

async function runMode(options) {
  const assembled = assembleCases(options.work);
  const starts = assembled.map(startOf);
  const interpreted = runOnInterpreter(options, starts.map(record));
  const witnessed = new Array(assembled.length);
  let next = 0;
  const worker = async () => {
    while (next < assembled.length) {
      const index = next++;
      witnessed[index] = await runOnWitness(assembled[index], starts[index], options.work, index);
    }
  };
  await Promise.all(Array.from({ length: WITNESS_PROCESSES }, worker));
  const { runs, seconds } = await interpreted;
  const failures = [];
  assembled.forEach((testCase, index) => {
    const found = differences(testCase, runs[index], witnessed[index]);
    if (found.length) {
      failures.push(`${describe(testCase)}\n    start ${startOf(testCase).registers.map(hex).join(" ")}` +
                    `\n    ${found.join("\n    ")}`);
    }
  });
  for (const failure of failures.slice(0, REPORTED_FAILURES)) {
    console.log(`FAIL ${failure}\n`);
  }
  if (failures.length > REPORTED_FAILURES) {
    console.log(`... and ${failures.length - REPORTED_FAILURES} more cases`);
  }
  const forms = new Set(assembled.flatMap((testCase) => caseForms(testCase).map((i) => i.form)));
  console.log(`${failures.length ? "failed" : "ok"} witness: ${assembled.length - failures.length} ` +
              `of ${assembled.length} cases (${forms.size} forms) as mspdebug's simulator runs them ` +
              `on the ${options.cpu}; DOSBox-X ran ${seconds.toFixed(1)} s`);
  return failures.length ? 1 : 0;
}

// The forms of the build's code, each with the first address it is at.
function buildForms(elfFile) {
  const elf = readElf(fs.readFileSync(elfFile));
  const forms = new Map();
  for (const section of elf.sections) {
    if (!(section.flags & SECTION_EXECUTABLE) || section.size === 0) {
      continue;
    }
    for (const instruction of instructions(section.bytes, section.address)) {
      if (!forms.has(instruction.form)) {
        forms.set(instruction.form, { address: instruction.address, section: section.name });
      }
    }
  }
  return forms;
}

function coversMode(options) {
  const assembled = assembleCases(options.work);
  const tableForms = new Set();
  const tableConstants = new Set();
  for (const testCase of assembled) {
    for (const instruction of caseForms(testCase)) {
      tableForms.add(instruction.form);
      if (instruction.constant !== undefined) {
        tableConstants.add(instruction.constant);
      }
    }
  }
  const built = buildForms(options.build);
  const failures = [];
  for (const [form, where] of built) {
    if (form === "undefined") {
      failures.push(`the build holds a word the interpreter refuses, at ${hex(where.address)} ` +
                    `(${where.section})`);
    } else if (form !== "native" && !tableForms.has(form)) {
      failures.push(`no case runs ${form}, which the build uses at ${hex(where.address)} ` +
                    `(${where.section})`);
    }
  }
  for (const value of CONSTANT_VALUES.filter((constant) => !tableConstants.has(constant))) {
    failures.push(`no case uses the constant generator's ${value}`);
  }
  for (const failure of failures) {
    console.log(`FAIL ${failure}`);
  }
  const used = [...built.keys()].filter((form) => form !== "native");
  const unused = [...tableForms].filter((form) => !built.has(form));
  console.log(`${failures.length ? "failed" : "ok"} covers: the build uses ${used.length} forms ` +
              `(${new Set(used.map((form) => form.split(/[ .]/)[0])).size} operations and jumps), ` +
              `the table runs ${tableForms.size}; ${unused.length} of those are not in the build`);
  return failures.length ? 1 : 0;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  if (!options.work || !["run", "covers"].includes(options.mode) ||
      (options.mode === "run" && !options.stand) || (options.mode === "covers" && !options.build)) {
    throw new Error("needed: --work DIR and either --stand WITNESS.COM run or --build ELF covers");
  }
  if (options.mode === "run") {
    exitUnlessEmulatorsInstalled();
  }
  fs.rmSync(options.work, { recursive: true, force: true });
  fs.mkdirSync(options.work, { recursive: true });
  return options.mode === "run" ? runMode(options) : coversMode(options);
}

module.exports = { assembleCases, caseForms };

if (require.main === module) {
  main().then((status) => process.exit(status), (error) => {
    console.error(`error: ${error.stack || error}`);
    process.exit(2);
  });
}
