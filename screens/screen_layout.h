// A screen picture written the way it is read: each row a list of runs from
// column 1 to column 80, each run a few columns filled with one glyph or
// holding a text, all in one attribute. paint() turns the rows into the bytes
// of the picture at compile time, so the program carries only the finished
// bytes; a row whose runs leave a gap, overlap or miss column 80, or a text
// that does not fit its cells, stops the build.
#pragma once

#include <stdint.h>

#include "platform/text.h"
#include "screens/cell_codes.h"
#include "screens/screen_images.h"

// Columns counted from 1, both ends included.
struct Span {
  uint8_t first;
  uint8_t last;
};

struct Run {
  Span cells;
  uint8_t glyph;       // in every cell that the text does not cover
  uint8_t attribute;   // of every cell of the run
  const char* text;    // nullptr for a run of the glyph alone
  uint8_t text_first;  // column of the text's first character
};

constexpr uint8_t kMaxRunsPerRow = 24;

struct Row {
  Run runs[kMaxRunsPerRow];
  uint8_t count;
};

struct ScreenLayout {
  Row rows[kScreenRows];
};

// Never defined: when a layout is wrong, the compile-time build reaches one
// of these and the compiler's error names it.
void layout_fault_row_has_too_many_runs();
void layout_fault_runs_leave_a_gap_or_overlap();
void layout_fault_row_does_not_end_at_column_80();
void layout_fault_text_length_differs_from_its_columns();
void layout_fault_line_does_not_fit_its_cells();

constexpr Run fill(uint8_t first, uint8_t last, uint8_t glyph,
                   uint8_t attribute) {
  return Run{{first, last}, glyph, attribute, nullptr, 0};
}

constexpr Run blank(uint8_t first, uint8_t last, uint8_t attribute) {
  return fill(first, last, kBlank, attribute);
}

// A text that fills columns first to last exactly.
constexpr Run text(uint8_t first, uint8_t last, const char* words,
                   uint8_t attribute) {
  if (text_length(words) != last - first + 1) {
    layout_fault_text_length_differs_from_its_columns();
  }
  return Run{{first, last}, kBlank, attribute, words, first};
}

// A line centred on the columns of `centre` (an odd blank left over goes to
// the right), on blank cells of its attribute all over `cells`, keeping at
// least `margin` blank cells at each end of `cells`.
constexpr Run centred(Span cells, const char* words, uint8_t attribute,
                      Span centre, uint8_t margin) {
  const int length = text_length(words);
  const int width = centre.last - centre.first + 1;
  const int start = centre.first + (width - length) / 2;
  if (length > width || start < cells.first + margin ||
      start + length - 1 > cells.last - margin) {
    layout_fault_line_does_not_fit_its_cells();
  }
  return Run{cells, kBlank, attribute, words, static_cast<uint8_t>(start)};
}

constexpr Run centred_line(Span cells, const char* words, uint8_t attribute,
                           Span centre) {
  return centred(cells, words, attribute, centre, 0);
}

constexpr Run centred_line(Span cells, const char* words, uint8_t attribute) {
  return centred(cells, words, attribute, cells, 0);
}

// A band of colour keeps a blank cell at each end around its line.
constexpr Run centred_band(Span cells, const char* words, uint8_t attribute,
                           Span centre) {
  return centred(cells, words, attribute, centre, 1);
}

constexpr Run centred_band(Span cells, const char* words, uint8_t attribute) {
  return centred(cells, words, attribute, cells, 1);
}

constexpr void append(Row& row, const Run& run) {
  if (row.count == kMaxRunsPerRow) {
    layout_fault_row_has_too_many_runs();
    return;
  }
  row.runs[row.count] = run;
  ++row.count;
}

constexpr void append(Row& row, const Row& part) {
  for (uint8_t i = 0; i < part.count; ++i) {
    append(row, part.runs[i]);
  }
}

// A row, or a part of one, from runs and parts of rows, left to right.
template <typename... RowPieces>
constexpr Row row(const RowPieces&... pieces) {
  Row result{};
  (append(result, pieces), ...);
  return result;
}

constexpr uint8_t character_at(const Run& run, uint8_t column) {
  if (run.text == nullptr || column < run.text_first ||
      column - run.text_first >= text_length(run.text)) {
    return run.glyph;
  }
  return static_cast<uint8_t>(run.text[column - run.text_first]);
}

constexpr void paint_row(const Row& layout, uint8_t* cells) {
  uint16_t next_column = 1;
  for (uint8_t i = 0; i < layout.count; ++i) {
    const Run& run = layout.runs[i];
    if (run.cells.first != next_column || run.cells.last < run.cells.first) {
      layout_fault_runs_leave_a_gap_or_overlap();
    }
    if (run.cells.last > kScreenColumns) {
      layout_fault_row_does_not_end_at_column_80();
    }
    for (uint8_t column = run.cells.first; column <= run.cells.last;
         ++column) {
      cells[(column - 1) * 2] = character_at(run, column);
      cells[(column - 1) * 2 + 1] = run.attribute;
    }
    next_column = run.cells.last + 1;
  }
  if (next_column != kScreenColumns + 1) {
    layout_fault_row_does_not_end_at_column_80();
  }
}

constexpr ScreenImage paint(const ScreenLayout& screen) {
  ScreenImage image{};
  for (uint16_t index = 0; index < kScreenRows; ++index) {
    paint_row(screen.rows[index], image.bytes + index * kScreenColumns * 2);
  }
  return image;
}
