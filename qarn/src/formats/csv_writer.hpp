// The CSV form of the records (`try_to_csv`): a header line of the keys a record writes and
// one data line of their values.
//
// CSV is flat, so a record has this form only when none of its written values is a list, a
// map or a nested record, even an empty one; a present optional nested record (a virtual
// server's persistence) counts as one column, whose data cells are the record's own written
// values, so a persistence with a default gives a data line longer than the header line,
// which is refused.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "records/ltm_record.hpp"

namespace qarn {

// Writes lines of cells into the caller's buffer: cells separated by ",", a cell quoted with
// double quotes (inner ones doubled) only when it holds a comma, a double quote, CR or LF,
// each line ended by a line feed, and a line of one empty cell written as two double quotes
// so that it is not an empty line. Every line must have as many cells as the first. The text
// is staged in a buffer of kStagingSize bytes, appended to `out` whenever it fills and by
// flush(), so the text in `out` is complete only after flush(). Releasing the writer does not
// flush: appending can fail for want of memory, and a destructor must not throw.
class CsvWriter {
 public:
  static constexpr std::size_t kStagingSize = 8192;

  explicit CsvWriter(std::string& out) : out_(out) {}
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;
  ~CsvWriter() = default;

  void write_cell(std::string_view text);
  // Ends the current line; refused, with nothing written, when its cell count differs from
  // that of the first line.
  std::expected<void, std::string> end_line();
  // Moves the staged text to the output buffer.
  void flush();

 private:
  void put(std::string_view bytes);
  void put(char byte);

  std::string& out_;
  std::array<char, kStagingSize> staging_;
  std::size_t fill_ = 0;
  std::size_t cells_ = 0;
  std::size_t line_bytes_ = 0;
  std::size_t expected_cells_ = 0;  // 0 until the first line has ended
};

// The two passes of a record through a writer. The header pass writes each written key as a
// cell and fails after the key's cell at a nested record, a list or a map; on success it tells
// whether it wrote any cell. The row pass writes the values: a text, a number in decimal or a
// flag ("true", "false") as one cell each, a nested record or a list as the cells of its
// elements' values, and fails at a map.
template <class Record>
std::expected<bool, std::string> serialize_csv_header(const Record& record, CsvWriter& writer);
template <class Record>
std::expected<void, std::string> serialize_csv_row(const Record& record, CsvWriter& writer);

// The writer service behind `try_to_csv`: a new writer over `out`, the header pass and its line
// end, the row pass and its line end, then the staged text goes to `out`, also after a
// failure. On an error `out` holds a partial text that the caller discards; the error text is
// the writer's own and is not meant for users.
template <class Record>
std::expected<void, std::string> write_record_csv(const Record& record, std::string& out);

}  // namespace qarn
