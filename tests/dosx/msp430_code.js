"use strict";
// MSP430 code read back from an ELF file: its sections and symbols, and each
// instruction's form, as the interpreter tells them apart: the operation, byte
// or word, and the addressing mode of each operand. The witness's table and
// the msp430 build of the program are read the same way, so that the forms
// of the two can be compared.

// An ELF32 little-endian file: {sections: [{name, address, offset, size,
// type, flags, bytes}], symbols: [{name, value, section}]}.
function readElf(buffer) {
  const bytes = Buffer.from(buffer);
  if (bytes.readUInt32BE(0) !== 0x7f454c46 || bytes[4] !== 1 || bytes[5] !== 1) {
    throw new Error("not a 32-bit little-endian ELF file");
  }
  const sectionTable = bytes.readUInt32LE(0x20);
  const entrySize = bytes.readUInt16LE(0x2e);
  const count = bytes.readUInt16LE(0x30);
  const namesIndex = bytes.readUInt16LE(0x32);
  const headers = [];
  for (let index = 0; index < count; index++) {
    const at = sectionTable + index * entrySize;
    headers.push({
      nameOffset: bytes.readUInt32LE(at),
      type: bytes.readUInt32LE(at + 4),
      flags: bytes.readUInt32LE(at + 8),
      address: bytes.readUInt32LE(at + 12),
      offset: bytes.readUInt32LE(at + 16),
      size: bytes.readUInt32LE(at + 20),
      link: bytes.readUInt32LE(at + 24),
    });
  }
  const cString = (table, offset) => {
    const start = headers[table].offset + offset;
    return bytes.toString("latin1", start, bytes.indexOf(0, start));
  };
  const SECTION_NO_BITS = 8;
  const SECTION_SYMBOLS = 2;
  const sections = headers.map((header) => ({
    ...header,
    name: cString(namesIndex, header.nameOffset),
    bytes: header.type === SECTION_NO_BITS ? Buffer.alloc(header.size)
      : bytes.subarray(header.offset, header.offset + header.size),
  }));
  const symbols = [];
  for (const table of sections.filter((section) => section.type === SECTION_SYMBOLS)) {
    for (let at = table.offset; at < table.offset + table.size; at += 16) {
      symbols.push({
        name: cString(table.link, bytes.readUInt32LE(at)),
        value: bytes.readUInt32LE(at + 4),
        section: bytes.readUInt16LE(at + 14),
      });
    }
  }
  return { sections, symbols };
}

const TWO_OPERAND = ["mov", "add", "addc", "subc", "sub", "cmp", "dadd", "bit", "bic", "bis",
                     "xor", "and"];
const ONE_OPERAND = ["rrc", "swpb", "rra", "sxt", "push", "call", "reti"];
const WORD_ONLY = ["swpb", "sxt", "call", "reti"];
const JUMPS = ["jnz", "jz", "jnc", "jc", "jn", "jge", "jl", "jmp"];
const CONSTANTS = { 2: { 2: 4, 3: 8 }, 3: { 0: 0, 1: 1, 2: 2, 3: -1 } };

const PC = 0;
const SR = 2;
const CG = 3;

// The source mode (also the one operand of RRC ... CALL) of As and the
// register, and whether it takes an extension word.
function sourceMode(as, register) {
  const constant = CONSTANTS[register] && CONSTANTS[register][as];
  if (constant !== undefined) {
    return { mode: "#cg", constant, extension: false };
  }
  const modes = [
    [register === PC ? "PC" : register === SR ? "SR" : "Rn", false],
    [register === PC ? "ADDR" : register === SR ? "&ADDR" : "x(Rn)", true],
    ["@Rn", false],
    [register === PC ? "#N" : "@Rn+", register === PC],
  ];
  const [mode, extension] = modes[as];
  return { mode, extension };
}

function destinationMode(ad, register) {
  if (ad === 0) {
    const names = { [PC]: "PC", [SR]: "SR", [CG]: "R3" };
    return { mode: names[register] || "Rn", extension: false };
  }
  return { mode: register === PC ? "ADDR" : register === SR ? "&ADDR" : "x(Rn)", extension: true };
}

// The instruction whose first word is `word`: {form, words (its length in
// words), constant (a constant generator's value, if one is used)}. A form
// reads "add.b @Rn+,x(Rn)", "rra.w Rn", "jnz", "native" or "undefined".
function decode(word) {
  if (word >= 0x4000) {
    const operation = TWO_OPERAND[(word >> 12) - 4];
    const size = word & 0x40 ? "b" : "w";
    const source = sourceMode((word >> 4) & 3, (word >> 8) & 15);
    const destination = destinationMode((word >> 7) & 1, word & 15);
    return {
      form: `${operation}.${size} ${source.mode},${destination.mode}`,
      words: 1 + source.extension + destination.extension,
      constant: source.constant,
    };
  }
  if (word >= 0x2000) {
    return { form: JUMPS[(word >> 10) & 7], words: 1 };
  }
  if ((word & 0xfc00) === 0x1000 && ((word >> 7) & 7) < ONE_OPERAND.length) {
    const operation = ONE_OPERAND[(word >> 7) & 7];
    if (operation === "reti") {
      return { form: word === 0x1300 ? "reti" : "undefined", words: 1 };
    }
    const byte = (word & 0x40) !== 0;
    if (byte && WORD_ONLY.includes(operation)) {
      return { form: "undefined", words: 1 };
    }
    const operand = sourceMode((word >> 4) & 3, word & 15);
    return {
      form: `${operation}.${byte ? "b" : "w"} ${operand.mode}`,
      words: 1 + operand.extension,
      constant: operand.constant,
    };
  }
  return { form: word <= 0xff ? "native" : "undefined", words: 1 };
}

// The instructions of `bytes` (code loaded at `address`), one after the
// other: [{address, word, form, words, constant}].
function instructions(bytes, address) {
  const list = [];
  for (let at = 0; at + 1 < bytes.length;) {
    const word = bytes.readUInt16LE(at);
    const decoded = decode(word);
    list.push({ address: address + at, word, ...decoded });
    at += 2 * decoded.words;
  }
  return list;
}

// Assembly lines (.word directives) for an instruction that llvm-mc's msp430
// assembler does not take, such as PUSH of a memory operand or @Rn+ into
// memory: "push.w 4(r4)", "mov.b @r4+, 0(r4)". The operands are written as
// for llvm-mc; a symbolic operand is an expression (its extension word holds
// its distance from that word); an immediate 0, 1, 2, 4, 8 or -1 is taken
// from the constant generator, as an assembler does.
function encodeLine(text) {
  const match = /^(\w+)(?:\.([bw]))?\s+([^,]+?)(?:\s*,\s*(.+))?$/.exec(text.trim());
  if (!match) {
    throw new Error(`cannot encode "${text}"`);
  }
  const [, operation, size, first, second] = match;
  const byte = size === "b" ? 0x40 : 0;
  const source = encodeOperand(first);
  if (TWO_OPERAND.includes(operation) && second !== undefined) {
    const destination = encodeOperand(second);
    if (destination.mode > 1) {
      throw new Error(`"${text}": a destination is a register or indexed`);
    }
    const word = ((TWO_OPERAND.indexOf(operation) + 4) << 12) | (source.register << 8) |
      (destination.mode << 7) | byte | (source.mode << 4) | destination.register;
    return [word, ...source.extension, ...destination.extension];
  }
  const index = ONE_OPERAND.indexOf(operation);
  if (index < 0 || second !== undefined) {
    throw new Error(`cannot encode "${text}"`);
  }
  return [0x1000 | (index << 7) | byte | (source.mode << 4) | source.register,
          ...source.extension];
}

const REGISTER_NAMES = { pc: 0, sp: 1, sr: 2, cg: 3 };

function registerNumber(name) {
  const lower = name.toLowerCase();
  if (lower in REGISTER_NAMES) {
    return REGISTER_NAMES[lower];
  }
  const match = /^r(\d+)$/.exec(lower);
  if (!match || Number(match[1]) > 15) {
    throw new Error(`no register ${name}`);
  }
  return Number(match[1]);
}

// {mode (As; Ad is 0 or 1), register, extension: the extension word, if any,
// as an expression for .word}.
function encodeOperand(text) {
  let match;
  const generated = { "#0": [0, CG], "#1": [1, CG], "#2": [2, CG], "#-1": [3, CG],
                      "#4": [2, SR], "#8": [3, SR] }[text];
  if (generated) {
    return { mode: generated[0], register: generated[1], extension: [] };
  }
  if ((match = /^#(.+)$/.exec(text))) {
    return { mode: 3, register: PC, extension: [match[1]] };
  }
  if ((match = /^&(.+)$/.exec(text))) {
    return { mode: 1, register: SR, extension: [match[1]] };
  }
  if ((match = /^@(\w+)(\+?)$/.exec(text))) {
    return { mode: match[2] ? 3 : 2, register: registerNumber(match[1]), extension: [] };
  }
  if ((match = /^(.*)\((\w+)\)$/.exec(text))) {
    return { mode: 1, register: registerNumber(match[2]), extension: [match[1] || "0"] };
  }
  if (/^(r\d+|pc|sp|sr|cg)$/i.test(text)) {
    return { mode: 0, register: registerNumber(text), extension: [] };
  }
  return { mode: 1, register: PC, extension: [`(${text}) - .`] };
}

module.exports = { readElf, decode, instructions, encodeLine, TWO_OPERAND, ONE_OPERAND, JUMPS };
