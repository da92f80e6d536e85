"use strict";
// The table of the interpreter's witness: short MSP430 programs, each run by
// VELDOR's 8086 interpreter on DOSBox-X and by mspdebug's simulator from the
// same registers and memory, up to the native 0 that ends it.
//
// The MSP430 memory of a case is a window of WINDOW_BYTES from CODE: the
// case's code at CODE, then a known pattern, with the case's `data` words
// over it at DATA, and the stack from STACK up to STACK_TOP, where R1 starts.
// The stack starts as zeros: the high byte of the word that PUSH.B stores to
// is left as it was by the interpreter, which stores the byte as the CPU
// does, and zeroed by mspdebug's simulator, which stores a word. A case is
//   {name, code: assembly run from CODE to the end mark, after: assembly
//    placed after the end mark (subroutines, words a symbolic operand
//    names), registers: {r4: value, ...} over DEFAULT_REGISTERS, sr: the
//    SR it starts with (0 unless given), data: {offset in DATA: [words]}}.
// In code and after, {label} is a label of the case's own and DATA an
// address; the assembler is llvm-mc's for msp430.

const CODE = 0x8000;
const DATA = 0x8600;
const DATA_BYTES = 0x100;
const STACK = 0x8700;
const STACK_TOP = 0x87f0;
const WINDOW_BYTES = 0x800;

const C = 0x0001;
const Z = 0x0002;
const N = 0x0004;
const V = 0x0100;
const FLAGS = C | Z | N | V;

// R4 and R5 point into DATA, for the source and the destination operands of
// the memory modes; the others hold values with a high byte that a byte
// operation must clear in a destination register.
const DEFAULT_REGISTERS = { r1: STACK_TOP, r4: DATA + 0x10, r5: DATA + 0x40 };
for (let register = 6; register <= 15; register++) {
  DEFAULT_REGISTERS[`r${register}`] = ((register * 0x1357) ^ 0xa5c3) & 0xffff;
}

// The operations of two operands (DADD has cases of its own below: it adds
// decimal digits, and its result is defined for those only).
const TWO_OPERAND = ["mov", "add", "addc", "subc", "sub", "cmp", "bit", "bic", "bis", "xor",
                     "and"];
const CONSTANTS = ["#0", "#1", "#2", "#4", "#8", "#-1"];

function sourceOperands(size) {
  const odd = size === "b" ? 1 : 0;  // byte operands at odd addresses too
  return ["r6", `${4 + odd}(r4)`, "{word}", `&DATA+${6 + odd}`, "@r4", "@r4+",
          size === "b" ? "#0xe5" : "#0x9abc", "-2(r4)", ...CONSTANTS];
}

function destinationOperands(size) {
  const odd = size === "b" ? 1 : 0;
  return ["r7", `${6 + odd}(r5)`, "{target}", `&DATA+${0x48 + odd}`];
}

const SYMBOLIC_WORDS = ["{word}: .word 0xc3a5", "{target}: .word 0x5a3c"];

const cases = [];

function add(name, fields) {
  if (cases.some((existing) => existing.name === name)) {
    throw new Error(`two cases named ${name}`);
  }
  cases.push({ name, ...fields });
}

// OPERATION.size r8, r9 for each operation, size ("w", "b": the keys of
// edges), [source, destination] pair of edges and SR it starts from.
function addEdges(operations, edges, srValues) {
  for (const operation of operations) {
    for (const [size, pairs] of Object.entries(edges)) {
      for (const [source, destination] of pairs) {
        for (const sr of srValues) {
          add(`${operation}.${size} ${hex(source)} to ${hex(destination)}, SR ${hex(sr)}`, {
            code: [`${operation}.${size} r8, r9`], registers: { r8: source, r9: destination }, sr,
          });
        }
      }
    }
  }
}

// Every operation of two operands, byte and word, from each source mode (SR
// read as a register too) into each destination mode, the flags C, N and V
// set beforehand (a carry in for ADDC and SUBC, and flags to keep for MOV,
// BIC and BIS). llvm-mc does not assemble @Rn+ into memory: "=" writes those
// out word by word.
function everyOperandPair(operation, size, sources, after, fields) {
  const pairs = [];
  for (const source of sources) {
    for (const destination of destinationOperands(size)) {
      pairs.push([source, destination]);
    }
  }
  // The destination's address taken after the source's increment.
  pairs.push(["@r4+", "0(r4)"]);
  for (const [source, destination] of pairs) {
    const encoded = source.endsWith("+") && destination !== "r7" ? "=" : "";
    add(`${operation}.${size} ${source}, ${destination}`, {
      code: [`${encoded}${operation}.${size} ${source}, ${destination}`], after, ...fields,
    });
  }
}
for (const operation of TWO_OPERAND) {
  for (const size of ["w", "b"]) {
    everyOperandPair(operation, size, [...sourceOperands(size), "sr"], SYMBOLIC_WORDS,
                     { sr: C | N | V });
  }
}

// DADD on decimal digits: each mode, from registers, memory and words that
// hold four digits (immediates and constants as well); the carry in counts.
const DECIMAL_REGISTERS = { r6: 0x2947, r7: 0x3856 };
const DECIMAL_DATA = {
  0: Array.from({ length: 40 }, (_, index) => decimalDigits((index * 3719 + 1234) % 10000)),
};
function decimalDigits(value) {
  return parseInt(String(value), 16);
}
for (const size of ["w", "b"]) {
  const sources = sourceOperands(size).filter((source) => !["#0xe5", "#0x9abc", "#-1"]
    .includes(source));
  everyOperandPair("dadd", size, [...sources, size === "b" ? "#0x55" : "#0x1999"],
                   ["{word}: .word 0x4629", "{target}: .word 0x1875"],
                   { registers: DECIMAL_REGISTERS, data: DECIMAL_DATA, sr: C });
}
const DECIMAL_EDGES = {
  w: [[0x0001, 0x9999], [0x5000, 0x5000], [0x0000, 0x0000], [0x1234, 0x8765], [0x0999, 0x0001]],
  b: [[0x3301, 0x4499], [0x3350, 0x4450], [0x3300, 0x4400], [0x3312, 0x4487], [0x3309, 0x4401]],
};
addEdges(["dadd"], DECIMAL_EDGES, [0, C]);

// The flags of ADD, ADDC, SUB, SUBC and CMP at their edges: [source,
// destination] pairs run from SR 0 (no carry in) and from every flag set. A
// byte operation's operands carry a high byte that must not count.
const ARITHMETIC_EDGES = {
  w: [[1, 0x7fff], [1, 0xffff], [0x8000, 0x8000], [0xffff, 0xffff], [0, 0], [1, 0],
      [1, 0x8000], [0x8000, 0], [5, 5], [0xffff, 0x7fff], [0x7fff, 0x7fff], [0x1234, 0x4321]],
  b: [[0x3301, 0x447f], [0x3301, 0x44ff], [0x3380, 0x4480], [0x33ff, 0x44ff], [0x3300, 0x4400],
      [0x3301, 0x4400], [0x3301, 0x4480], [0x3380, 0x4400], [0x3305, 0x4405], [0x33ff, 0x447f],
      [0x337f, 0x447f], [0x3312, 0x4443]],
};
addEdges(["add", "addc", "sub", "subc", "cmp"], ARITHMETIC_EDGES, [0, FLAGS]);

// The logical operations' flags: C is the result not zero, V only XOR's
// (both operands negative).
const LOGICAL_EDGES = {
  w: [[0x8000, 0x8000], [0x00f0, 0x0f00], [0x8001, 0x8000], [0xffff, 0x7fff]],
  b: [[0x1180, 0x2280], [0x11f0, 0x220f], [0x1181, 0x2280], [0x11ff, 0x227f]],
};
addEdges(["and", "bit", "xor", "bic", "bis"], LOGICAL_EDGES, [0, FLAGS]);

// RRC and RRA: the bit shifted out into C, C (RRC) or the sign (RRA) shifted
// in, V cleared.
const SHIFT_VALUES = {
  w: [0x0001, 0x8000, 0x8001, 0xffff, 0x0000, 0x4000, 0x7ffe],
  b: [0x5501, 0x5580, 0x5581, 0x55ff, 0x5500, 0x5540, 0x557e],
};
for (const operation of ["rrc", "rra"]) {
  for (const size of ["w", "b"]) {
    for (const value of SHIFT_VALUES[size]) {
      for (const sr of [0, FLAGS]) {
        add(`${operation}.${size} ${hex(value)}, SR ${hex(sr)}`, {
          code: [`${operation}.${size} r8`], registers: { r8: value }, sr,
        });
      }
    }
  }
}

// SXT: bit 7 copied up, N and Z from the result, C its inverse of Z, V
// cleared.
for (const value of [0x0080, 0x007f, 0x1200, 0xffff, 0x34ff, 0x0000, 0x8000]) {
  for (const sr of [0, FLAGS]) {
    add(`sxt ${hex(value)}, SR ${hex(sr)}`, {
      code: ["sxt r8"], registers: { r8: value }, sr,
    });
  }
}

// The operations of one operand in each mode they may name.
const ONE_OPERAND_MODES = (size) => {
  const odd = size === "b" ? 1 : 0;
  return ["r7", `${4 + odd}(r4)`, "{word}", `&DATA+${6 + odd}`, "@r4", "@r4+"];
};
for (const [operation, sizes] of [["rrc", ["w", "b"]], ["rra", ["w", "b"]], ["swpb", ["w"]],
                                  ["sxt", ["w"]]]) {
  for (const size of sizes) {
    for (const operand of ONE_OPERAND_MODES(size)) {
      const mnemonic = size === "b" ? `${operation}.b` : operation;
      add(`${mnemonic} ${operand}`, {
        code: [`${mnemonic} ${operand}`], after: SYMBOLIC_WORDS, sr: C | N | V,
      });
    }
  }
}

// PUSH of each source, byte and word (llvm-mc assembles only a register or
// an immediate word), and of a word of the stack itself.
for (const size of ["w", "b"]) {
  for (const source of sourceOperands(size)) {
    add(`push.${size} ${source}`, { code: [`=push.${size} ${source}`], after: SYMBOLIC_WORDS });
  }
}
add("push 2(r1)", { code: ["push #0x1111", "push #0x2222", "=push.w 2(r1)"] });

// CALL through each mode, and the RET of the subroutine (MOV @SP+, PC); the
// return address is the word after the call's extension word.
const SUBROUTINE = ["{sub}: mov #0x5a5a, r12", "add r1, r13", "ret"];
const CALLS = [
  ["call #{sub}", []],
  ["call r8", ["mov #{sub}, r8"]],
  ["call @r8", ["mov #{pointer}, r8"]],
  ["call @r8+", ["mov #{pointer}, r8"]],
  ["call 2(r8)", ["mov #{pointer}-2, r8"]],
  ["call {pointer}", []],
  ["call &{pointer}", []],
];
for (const [call, before] of CALLS) {
  add(call, {
    code: [...before, call, "mov #0x7777, r14"],
    after: [...SUBROUTINE, "{pointer}: .word {sub}"],
  });
}
add("nested calls", {
  code: ["call #{outer}", "mov #1, r14"],
  after: ["{outer}: push r8", "call #{sub}", "pop r8", "add #3, r12", "ret", ...SUBROUTINE],
});

// Branches: MOV (and ADD) into PC from each mode, as for a jump table.
const BRANCHES = [
  ["mov #{there}, pc", []],
  ["mov r8, pc", ["mov #{there}, r8"]],
  ["mov @r8, pc", ["mov #{table}, r8"]],
  ["mov @r8+, pc", ["mov #{table}, r8"]],
  ["mov 2(r8), pc", ["mov #{table}, r8"]],
  ["mov {table}, pc", []],
  ["mov &{table}, pc", []],
  ["add r8, pc", ["mov #4, r8"]],
];
for (const [branch, before] of BRANCHES) {
  add(branch, {
    code: [...before, branch, "mov #0x1111, r12", "mov #0x2222, r13", "mov #0x3333, r14",
           "jmp {end}", "{there}: mov #0x4444, r15"],
    after: ["{table}: .word {there}, {there}+2"],
  });
}

// POP (MOV @SP+), RETI (SR, then PC from the stack), a loop counted down.
add("push and pop", {
  code: ["push r6", "push #0x1234", "push.b r7", "pop r8", "pop r9", "pop r10"],
});
add("reti", { code: ["push #{resume}", "push #0x0105", "reti", "mov #1, r12", "{resume}: mov #2, r13"] });
add("loop", { code: ["mov #5, r8", "clr r9", "{loop}: add r8, r9", "dec r8", "jnz {loop}"] });

// Registers in their own roles: PC and SR read, SR written (CLRC, SETC, a
// whole word, an operation whose result overrides its flags), R3 written
// (the write does nothing, the flags still count).
add("mov pc, r8", { code: ["mov pc, r8"] });
add("mov sr, r8", { code: ["mov sr, r8"], sr: Z | V });
add("clrc", { code: ["clrc"], sr: FLAGS });
add("setc", { code: ["setc"] });
add("mov #0x0106, sr", { code: ["mov #0x0106, sr"], sr: C });
add("bic #4, sr", { code: ["bic #4, sr"], sr: FLAGS });
add("add #2, sr", { code: ["add #2, sr"], sr: C });
add("nop", { code: ["nop"], sr: N });
// The status register's other bits (GIE and bits 9 to 11 here) are kept as
// written through operations that set the flags.
add("other SR bits kept", { code: ["add r8, r9", "rrc r10", "sxt r11", "and r12, r13"],
                            sr: 0x0e08 | C });
add("add r6, r3", { code: ["add r6, r3"] });

// Jumps of each condition, taken and not, forward and back, from SR values
// that tell the conditions apart (JGE and JL read N and V together).
const JUMPS = ["jnz", "jz", "jnc", "jc", "jn", "jge", "jl", "jmp"];
for (const jump of JUMPS) {
  for (const sr of [0, Z, C, N, V, N | V]) {
    add(`${jump} forward, SR ${hex(sr)}`, {
      code: [`${jump} {target}`, "mov #1, r8", "{target}: mov #2, r9"], sr,
    });
    add(`${jump} back, SR ${hex(sr)}`, {
      code: ["jmp {start}", "{back}: mov #1, r8", "jmp {end}", `{start}: ${jump} {back}`,
             "mov #2, r9"],
      sr,
    });
  }
}
// The longest jumps, 511 words forward and 512 back.
add("jmp 511 words forward", { code: ["jmp {far}", ".skip 1022", "{far}: mov #3, r8"] });
add("jmp 512 words back", {
  code: ["jmp {start}", "{far}: mov #3, r8", "jmp {end}", ".skip 1016", "{start}: jmp {far}"],
});

function hex(value) {
  return `0x${value.toString(16).padStart(4, "0")}`;
}

module.exports = {
  CASES: cases, CODE, DATA, DATA_BYTES, STACK, STACK_TOP, WINDOW_BYTES, DEFAULT_REGISTERS,
};
