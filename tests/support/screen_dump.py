"""A screen as the emulator benches take it: the page of text video memory,
the cursor and its shape. One reader for every source of one: the dumps that
VDUMP and VDUMP86 write under DOSBox and DOSBox-X, veldor-sim's
--dump-screen with its --dump-state, and the screens of the QEMU and Bochs
reports (the caller gives their page, cursor and shape)."""

from dataclasses import dataclass

from screen_page import PAGE_SIZE, ScreenPage

# A VDUMP file: the page, then the BIOS's cursor (column, row from 0) and
# shape (end line, start line).
VDUMP_SIZE = PAGE_SIZE + 4


@dataclass(frozen=True)
class ScreenDump:
    cells: bytes     # the 4000 bytes of the page
    cursor: tuple    # (column, row), counted from 1
    shape: tuple     # (start line, end line)

    @staticmethod
    def from_vdump(data: bytes, name: str = "dump") -> "ScreenDump":
        if len(data) != VDUMP_SIZE:
            raise ValueError(f"{name}: {len(data)} bytes, not {VDUMP_SIZE}")
        column, row, end_line, start_line = data[PAGE_SIZE:]
        return ScreenDump(bytes(data[:PAGE_SIZE]), (column + 1, row + 1), (start_line, end_line))

    @staticmethod
    def from_sim(screen: bytes, state: dict) -> "ScreenDump":
        """veldor-sim's --dump-screen bytes and its --dump-state record."""
        ScreenPage(screen)  # refuses a page of the wrong size
        return ScreenDump(bytes(screen), tuple(state["cursor"]), tuple(state["cursor_shape"]))

    @property
    def page(self) -> ScreenPage:
        return ScreenPage(self.cells)

    def text(self, column: int, row: int, length: int) -> str:
        return self.page.text_at(column, row, length)

    def row_text(self, row: int) -> str:
        return self.page.row_text(row)

    def attribute(self, column: int, row: int) -> int:
        return self.page.attribute(column, row)

    def picture(self) -> str:
        """The page as the eye sees it, each row behind its number."""
        return "\n".join(f"{row:2}|{line}" for row, line in
                         enumerate(self.page.picture().split("\n"), start=1))

    def first_difference(self, expected: bytes) -> str:
        """The first cell in which these cells differ from `expected`'s."""
        differences = self.page.differences(ScreenPage(expected), most=1)
        return f"first difference at {differences[0]} expected" if differences else "same cells"
