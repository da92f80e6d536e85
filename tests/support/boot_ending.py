"""What the boot floppy's start-up writes below the program's screen once
VELDOR.COM ends, by errorlevel, and the screen with it written there: the
screen each boot bench (QEMU, DOSBox-X) must come to show."""

from errorlevels import (EXIT_ALL_PARKED, EXIT_INVALID_ARGUMENT, EXIT_NO_CONTROLLER,
                         EXIT_NOT_ALL_PARKED, EXIT_OLD_PROCESSOR)
from screen_page import COLUMNS, ROWS

ENDING_LINES = {
    EXIT_ALL_PARKED: "All drives are parked. Switch the PC off now.",
    EXIT_NOT_ALL_PARKED: ("Not every drive was parked, or none was found to park.\r\n"
                          "You may switch the PC off. To see which drives VELDOR finds,\r\n"
                          "put /I in VELDOR.ARG and boot again."),
    EXIT_INVALID_ARGUMENT: ("VELDOR.ARG holds an invalid argument, where VELDOR stopped.\r\n"
                            "The drives before it may be parked. Correct the line and boot again."),
    EXIT_NO_CONTROLLER: ("An IDE controller was not found, where VELDOR stopped.\r\n"
                         "The screen above shows what was parked before it."),
    EXIT_OLD_PROCESSOR: "This processor is too old for VELDOR. Nothing was parked.",
}

ROW_BYTES = COLUMNS * 2
BACKGROUND_BITS = 0x70
KEY_PROMPT_ROW = 22             # row 23 of the status screen, from 0: its key prompt
KEY_PROMPT_CELL = b"P\x4e"      # the prompt's cell at column 7, yellow on red


def with_ending_line(screen: bytes, text: str):
    """The screen with the text written, as the teletype writes it (characters
    only, attributes kept), a line (up to a CR LF) to a row from the first
    column of the first row below the last one that holds a character or a
    background colour. A line that would go below the last row moves the
    screen up by one row first, the freed row blank in the attribute that the
    last row has in its first column. Gives the cells and the cursor after
    the text (column, row, from 0). The status screen's key prompt, still up
    when the program ended without a key wait, is blanked first: nobody
    reads a key once the PC has halted."""
    rows = [bytearray(screen[row * ROW_BYTES:(row + 1) * ROW_BYTES]) for row in range(ROWS)]
    if rows[KEY_PROMPT_ROW][12:14] == KEY_PROMPT_CELL:
        rows[KEY_PROMPT_ROW] = bytearray(b" \x07" * COLUMNS)

    def blank(row):
        return all(row[c] in (0x20, 0) and row[c + 1] & BACKGROUND_BITS == 0
                   for c in range(0, ROW_BYTES, 2))
    below = ROWS
    while below and blank(rows[below - 1]):
        below -= 1
    lines = text.split("\r\n")
    for line in lines:
        if below == ROWS:
            rows = rows[1:] + [bytearray(b" " + bytes([rows[ROWS - 1][1]])) * COLUMNS]
            below = ROWS - 1
        for column, character in enumerate(line.encode("latin-1")):
            rows[below][column * 2] = character
        below += 1
    return b"".join(bytes(row) for row in rows), (len(lines[-1]), below - 1)
