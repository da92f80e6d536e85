#!/usr/bin/env python3
"""The clocks an 8088 and an 80286 take for 8086 instructions, from Intel's
published tables, for a run traced instruction by instruction.

An instruction is given as QEMU's log shows it (capstone's AT&T text and its
bytes). The 8086 table's clocks hold for the 8088 with 4 clocks more for each
word that goes over its 8-bit bus; and as the 8088's bus also brings in the
instructions, 4 clocks for each byte of the instruction, an instruction takes
the larger of the two. The 80286's clocks are those of its table with no wait
states, a jump taken counting 2 for the first instruction at its target.

    from processor_clocks import TraceClocks
    clocks = TraceClocks(); clocks.add(address, bytes, text) for each
    instruction run, in order; clocks.finish(); clocks.i8088, clocks.i286
"""

import re

# The 8086's effective address: (base, index) registers -> clocks; a
# displacement adds to them as below.
EA_CLOCKS = {
    (None, None): 6,                      # a direct address
    ("bx", None): 5, ("bp", None): 5, (None, "si"): 5, (None, "di"): 5,
    ("bp", "di"): 7, ("bx", "si"): 7, ("bp", "si"): 8, ("bx", "di"): 8,
}
DISPLACEMENT_CLOCKS = {1: 4, 2: 4}       # base or index: 5 -> 9; both: 7/8 -> 11/12
SEGMENT_OVERRIDE = {0x26, 0x2E, 0x36, 0x3E}
TAKEN_286 = 2                            # "m": the next instruction's components

REGISTERS_16 = {"ax", "bx", "cx", "dx", "si", "di", "bp", "sp"}
REGISTERS_8 = {"al", "ah", "bl", "bh", "cl", "ch", "dl", "dh"}
SEGMENTS = {"es", "cs", "ss", "ds"}
ALU = {"add", "adc", "sub", "sbb", "and", "or", "xor", "cmp", "test"}
SHIFTS = {"rol", "ror", "rcl", "rcr", "shl", "sal", "shr", "sar"}
CONDITIONAL = {"jo", "jno", "jb", "jae", "je", "jne", "jbe", "ja", "js", "jns", "jp", "jnp",
               "jl", "jge", "jle", "jg"}
LOOPS = {"loop": (17, 5, 8, 4), "loope": (18, 6, 8, 4), "loopne": (19, 5, 8, 4),
         "jcxz": (18, 6, 8, 4)}
# Fixed clocks: mnemonic -> (8086, 8088 word transfers, 80286).
FIXED = {
    "clc": (2, 0, 2), "stc": (2, 0, 2), "cmc": (2, 0, 2), "cld": (2, 0, 2), "std": (2, 0, 2),
    "cli": (2, 0, 3), "sti": (2, 0, 2), "nop": (3, 0, 3), "hlt": (2, 0, 2),
    "sahf": (4, 0, 2), "lahf": (4, 0, 2), "cbtw": (2, 0, 2), "cwtd": (5, 0, 2),
    # Capstone names 98h and 99h by their 32-bit forms in 16-bit code too;
    # without a size prefix (which prefixes_of refuses) they are CBW and CWD.
    "cwtl": (2, 0, 2), "cltd": (5, 0, 2),
    "daa": (4, 0, 3), "das": (4, 0, 3), "aaa": (4, 0, 3), "aas": (4, 0, 3),
    "aam": (83, 0, 16), "aad": (60, 0, 14), "xlatb": (11, 0, 5),
    "pushfw": (10, 1, 3), "popfw": (8, 1, 5), "iretw": (24, 3, 19), "iret": (24, 3, 19),
    "retw": (8, 1, 13), "ret": (8, 1, 13), "lretw": (18, 2, 17), "lret": (18, 2, 17),
}
# String instructions: (8086 once, 8086 each repetition, 80286 once, 80286
# each repetition, 80286 repeated start, word transfers).
STRINGS = {"movs": (18, 17, 5, 4, 5, 2), "lods": (12, 13, 5, 4, 5, 1),
           "stos": (11, 10, 3, 3, 4, 1), "cmps": (22, 22, 8, 9, 5, 2),
           "scas": (15, 15, 7, 8, 5, 1)}
REPEAT_START_8086 = 9
UNKNOWN_SHIFT_COUNT = 4


class NotAnOlderProcessorsInstruction(Exception):
    pass


def split_operands(text):
    """The operands of capstone's AT&T text, split at the commas outside
    parentheses."""
    parts, depth, current = [], 0, ""
    for character in text:
        if character == "," and depth == 0:
            parts.append(current.strip())
            current = ""
            continue
        depth += character == "("
        depth -= character == ")"
        current += character
    if current.strip():
        parts.append(current.strip())
    return parts


def operand_kind(operand):
    """reg8, reg16, seg, imm or mem; refuses the 80386's own registers."""
    if operand.startswith("$"):
        return "imm"
    if operand.startswith("%") and ":" not in operand:
        name = operand[1:]
        if name in REGISTERS_16:
            return "reg16"
        if name in REGISTERS_8:
            return "reg8"
        if name in SEGMENTS:
            return "seg"
        raise NotAnOlderProcessorsInstruction(operand)
    return "mem"


def effective_address(operand, has_override):
    """The 8086's clocks for a memory operand, and whether it has base, index
    and displacement all (the 80286 adds a clock then)."""
    inner = re.search(r"\(([^)]*)\)", operand)
    displacement = operand.split("(")[0].split(":")[-1].strip()
    base = index = None
    if inner:
        for register in [part.strip().lstrip("%") for part in inner.group(1).split(",")]:
            if register in ("bx", "bp"):
                base = register
            elif register in ("si", "di"):
                index = register
            elif register:
                raise NotAnOlderProcessorsInstruction(operand)
    clocks = EA_CLOCKS[(base, index)]
    has_displacement = bool(displacement) and inner is not None
    if has_displacement:
        clocks += DISPLACEMENT_CLOCKS[(base is not None) + (index is not None)]
    return clocks + (2 if has_override else 0), has_displacement and base and index


OPERATIONS = ALU | SHIFTS | {"mov", "inc", "dec", "neg", "not", "push", "pop", "mul", "imul",
                             "div", "idiv", "xchg", "lea", "lds", "les", "in", "out", "call",
                             "jmp", "ljmp", "lcall"}
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}
# What the 8088 does not have: the 80386's size and segment prefixes, the
# two-byte opcodes, and the 80186's and 80286's one-byte additions.
PREFIXES_AFTER_8086 = {0x64, 0x65, 0x66, 0x67}
OPCODES_AFTER_8086 = {0x0F, 0x60, 0x61, 0x62, 0x63, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E,
                      0x6F, 0xC0, 0xC1, 0xC8, 0xC9}


def prefixes_of(data, text):
    """The prefix bytes; refuses an instruction the 8088 does not have."""
    at = 0
    while at < len(data) and data[at] in PREFIXES | PREFIXES_AFTER_8086:
        if data[at] in PREFIXES_AFTER_8086:
            raise NotAnOlderProcessorsInstruction(text)
        at += 1
    if at >= len(data) or data[at] in OPCODES_AFTER_8086:
        raise NotAnOlderProcessorsInstruction(text)
    return data[:at]


def operation_of(mnemonic):
    """The operation of a mnemonic with its size letter: "addw" -> "add"."""
    if mnemonic in OPERATIONS:
        return mnemonic
    if mnemonic[-1] in "bw" and mnemonic[:-1] in OPERATIONS:
        return mnemonic[:-1]
    return mnemonic


def instruction_clocks(data, text, shift_count, taken):
    """(8086 clocks, 8088 word transfers, 80286 clocks) of one instruction.
    shift_count: CL for a shift by CL; taken: whether a jump went (for a
    repeated string instruction: whether this is its first repetition)."""
    prefixes = prefixes_of(data, text)
    override = any(byte in SEGMENT_OVERRIDE for byte in prefixes)
    words = text.split(None, 1)
    mnemonic = words[0]
    repeated = False
    while mnemonic in ("rep", "repe", "repne", "lock"):
        repeated = repeated or mnemonic != "lock"
        words = words[1].split(None, 1)
        mnemonic = words[0]
    operands = split_operands(words[1]) if len(words) > 1 else []
    if mnemonic in FIXED:
        return FIXED[mnemonic]
    base = operation_of(mnemonic)
    word = mnemonic.endswith("w")
    for string, (once, each, once_286, each_286, start_286, transfers) in STRINGS.items():
        if mnemonic in (string + "b", string + "w"):
            if repeated:
                return (each + (REPEAT_START_8086 if taken else 0), transfers if word else 0,
                        each_286 + (start_286 if taken else 0))
            return once, transfers if word else 0, once_286
    if mnemonic in CONDITIONAL:
        return (16, 0, 7 + TAKEN_286) if taken else (4, 0, 3)
    if mnemonic in LOOPS:
        went, not_went, went_286, not_went_286 = LOOPS[mnemonic]
        return (went, 0, went_286 + TAKEN_286) if taken else (not_went, 0, not_went_286)
    kinds = [operand_kind(operand) for operand in operands]
    memory = [operand for operand, kind in zip(operands, kinds) if kind == "mem"]
    ea, long_ea = effective_address(memory[0], override) if memory else (0, False)
    extra_286 = 1 if long_ea else 0
    transfer = 1 if word else 0
    if base == "jmp":
        if operands and operands[0].startswith("*"):
            target = operands[0][1:]
            if target.startswith("%"):
                return 11, 0, 7 + TAKEN_286
            ea, _ = effective_address(target, override)
            return 18 + ea, 1, 11 + TAKEN_286
        return 15, 0, 7 + TAKEN_286
    if base == "ljmp":
        return 15, 0, 11 + TAKEN_286
    if base == "call":
        if operands and operands[0].startswith("*"):
            target = operands[0][1:]
            if target.startswith("%"):
                return 16, 1, 7 + TAKEN_286
            ea, _ = effective_address(target, override)
            return 21 + ea, 2, 11 + TAKEN_286
        return 19, 1, 7 + TAKEN_286
    if base == "lcall":
        return 28, 2, 13 + TAKEN_286
    if mnemonic == "int":
        return (52 if operands == ["$3"] else 51), 5, 23 + TAKEN_286
    if base in ("in", "out"):
        fixed_port = any(kind == "imm" for kind in kinds)
        return (10 if fixed_port else 8), transfer, (5 if base == "in" else 3)
    if base in ("push", "pop"):
        if not operands:
            raise NotAnOlderProcessorsInstruction(text)
        kind = kinds[0]
        if kind == "mem":
            return (16 if base == "push" else 17) + ea, 2, 5 + extra_286
        if kind == "imm":
            raise NotAnOlderProcessorsInstruction(text)
        if kind == "seg":
            return (10 if base == "push" else 8), 1, (3 if base == "push" else 5)
        return (11 if base == "push" else 8), 1, (3 if base == "push" else 5)
    if base == "mov":
        source, destination = kinds
        if "seg" in kinds:
            if "mem" in kinds:
                return (8 + ea if destination == "seg" else 9 + ea), 1, (5 if destination == "seg" else 3)
            return 2, 0, 2
        if source == "imm":
            return (4, 0, 2) if destination != "mem" else (10 + ea, transfer, 3 + extra_286)
        if source == "mem":
            return 8 + ea, transfer, 5 + extra_286
        if destination == "mem":
            return 9 + ea, transfer, 3 + extra_286
        return 2, 0, 2
    if base in ALU:
        source, destination = kinds
        compares = base in ("cmp", "test")
        if source == "imm":
            if destination != "mem":
                return (5 if base == "test" and destination != "reg16" and destination != "reg8"
                        else 4), 0, 3
            writes = 0 if compares else transfer
            return (11 if base == "test" else 10 if base == "cmp" else 17) + ea, \
                transfer + writes, (6 if compares else 7) + extra_286
        if "mem" in kinds:
            to_memory = destination == "mem"
            if compares or not to_memory:
                return 9 + ea, transfer, (6 if compares else 7) + extra_286
            return 16 + ea, 2 * transfer, 7 + extra_286
        return 3, 0, 2
    if base in ("inc", "dec"):
        if kinds[0] == "mem":
            return 15 + ea, 2 * transfer, 7 + extra_286
        return (2 if kinds[0] == "reg16" else 3), 0, 2
    if base in ("neg", "not"):
        if kinds[0] == "mem":
            return 16 + ea, 2 * transfer, 7 + extra_286
        return 3, 0, 2
    if base in SHIFTS:
        by_cl = len(operands) == 2 and operands[0] == "%cl"
        if len(operands) == 2 and operands[0].startswith("$") and operands[0] != "$1":
            raise NotAnOlderProcessorsInstruction(text)
        target = kinds[-1]
        if target == "mem":
            if by_cl:
                return 20 + ea + 4 * shift_count, 2 * transfer, 8 + shift_count + extra_286
            return 15 + ea, 2 * transfer, 7 + extra_286
        if by_cl:
            return 8 + 4 * shift_count, 0, 5 + shift_count
        return 2, 0, 2
    if base in ("mul", "imul", "div", "idiv"):
        if len(operands) != 1:
            raise NotAnOlderProcessorsInstruction(text)
        table = {"mul": (77, 124, 13, 21), "imul": (89, 141, 13, 21),
                 "div": (85, 153, 14, 22), "idiv": (106, 174, 17, 25)}[base]
        clocks, clocks_286 = (table[1], table[3]) if word else (table[0], table[2])
        if kinds[0] == "mem":
            return clocks + 6 + ea, transfer, clocks_286 + 3
        return clocks, 0, clocks_286
    if base == "xchg":
        if "mem" in kinds:
            return 17 + ea, 2 * transfer, 5
        accumulator = "%ax" in operands or "%al" in operands
        return (3 if accumulator else 4), 0, 3
    if base == "lea":
        return 2 + ea, 0, 3
    if base in ("lds", "les"):
        return 16 + ea, 2, 7
    raise NotAnOlderProcessorsInstruction(text)


def shift_count_after(text, count):
    """CL as far as the instructions show it: a constant moved in, then
    incremented or decremented; None once anything else writes CX."""
    words = text.split(None, 1)
    mnemonic = words[0]
    operands = split_operands(words[1]) if len(words) > 1 else []
    destination = operands[-1] if operands else ""
    if mnemonic in ("movb", "movw") and destination in ("%cl", "%cx"):
        source = operands[0]
        return int(source[1:], 0) & 0xFF if source.startswith("$") else None
    if destination in ("%cl", "%cx"):
        if mnemonic in ("decb", "decw") and count is not None:
            return (count - 1) & 0xFF
        if mnemonic in ("incb", "incw") and count is not None:
            return (count + 1) & 0xFF
        if mnemonic in ("xorb", "xorw", "subb", "subw") and operands[0] == destination:
            return 0
        if mnemonic.startswith(("cmp", "test")):
            return count
        return None
    if mnemonic.startswith(("loop", "rep")) or destination == "%ch" or \
            (mnemonic.startswith("xchg") and ("%cx" in operands or "%cl" in operands)):
        return None
    return count


class TraceClocks:
    """Adds up the clocks of the instructions of a run, in the order they ran:
    each jump's clocks wait for the next instruction, which tells whether it
    went."""

    def __init__(self):
        self.i8088 = 0
        self.i286 = 0
        self.instructions = 0
        self.not_older = {}        # text -> times: instructions the 8088 does not have
        self.i8088_at = {}         # (address, bytes) -> the 8088's clocks of that instruction
        self.unknown_shifts = 0
        self._count = None
        self._pending = None       # (address, data, text, shift count)
        self._last_address = None

    def add(self, address, data, text):
        if self._pending is not None:
            self._settle(went_on_to=address)
        self._pending = (address, data, text, self._count)
        self._count = shift_count_after(text, self._count)

    def finish(self):
        if self._pending is not None:
            self._settle(went_on_to=None)

    def _settle(self, went_on_to):
        address, data, text, count = self._pending
        self._pending = None
        self.instructions += 1
        following = address + len(data)
        # A jump went when the next instruction is not the following one; a
        # repeated string instruction "went" (started) when the one before
        # was another instruction.
        taken = went_on_to is not None and went_on_to != following
        if text.startswith(("rep", "repe", "repne")):
            taken = self._last_address != address
        self._last_address = address
        if "%cl" in text and count is None and operation_of(text.split()[0]) in SHIFTS:
            self.unknown_shifts += 1
            count = UNKNOWN_SHIFT_COUNT
        try:
            clocks, transfers, clocks_286 = instruction_clocks(data, text, count or 0, taken)
        except (NotAnOlderProcessorsInstruction, KeyError, ValueError):
            self.not_older[text] = self.not_older.get(text, 0) + 1
            return
        execution_8088 = clocks + 4 * transfers
        repeated = text.startswith(("rep", "repe", "repne")) and not taken
        fetch_8088 = 0 if repeated else 4 * len(data)
        clocks_8088 = max(execution_8088, fetch_8088)
        self.i8088 += clocks_8088
        self.i8088_at[(address, data)] = self.i8088_at.get((address, data), 0) + clocks_8088
        self.i286 += clocks_286
