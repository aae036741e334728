/*
 * Writes records as CSV. CsvWriter gathers bytes in a fixed staging array, quotes cells where
 * needed and checks that every line has as many cells as the first. walk_record drives two sinks:
 * HeaderSink writes each key as a header cell, and RowSink writes each scalar as a row cell.
 * write_record_csv writes the header line, then the row line, then flushes the staging array into
 * the output string.
 */
#include "formats/csv_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qarn {

// ---- The writer -------------------------------------------------------------------------------

void CsvWriter::put(std::string_view bytes) {
  // Counts commas too, so it stays zero only for a line of no cells or a single empty cell.
  line_bytes_ += bytes.size();
  while (!bytes.empty()) {
    // Copies what fits, then flushes when the array is full. With 2 bytes free and 5 to write, 2
    // are copied, the array is flushed, and the other 3 start it again.
    const std::size_t n = std::min(bytes.size(), kStagingSize - fill_);
    std::memcpy(staging_.data() + fill_, bytes.data(), n);
    fill_ += n;
    bytes.remove_prefix(n);
    if (fill_ == kStagingSize) flush();
  }
}

void CsvWriter::put(char byte) { put(std::string_view(&byte, 1)); }

void CsvWriter::flush() {
  // Appends to `out_` and never clears it, so earlier output is kept.
  out_.append(staging_.data(), fill_);
  fill_ = 0;
}

void CsvWriter::write_cell(std::string_view text) {
  if (cells_ > 0) put(',');
  ++cells_;
  // Only a comma, a quote, CR or LF forces quoting.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    put(text);
    return;
  }
  put('"');
  // Each quote is doubled: the text up to and including it is written, then one more quote. So a"b
  // becomes "a""b".
  for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
    put(text.substr(0, quote + 1));
    put('"');
    text.remove_prefix(quote + 1);
  }
  put(text);
  put('"');
}

std::expected<void, std::string> CsvWriter::end_line() {
  // Zero means no line has ended yet, so the first ended line sets the cell count that all later
  // lines must match.
  if (expected_cells_ == 0) {
    expected_cells_ = cells_;
  } else if (cells_ != expected_cells_) {
    return std::unexpected("a line of " + std::to_string(cells_) + " cells after a line of " +
                           std::to_string(expected_cells_));
  }
  // Without the quotes, a lone empty cell would end as a blank line.
  if (line_bytes_ == 0) put("\"\"");
  put('\n');
  cells_ = 0;
  line_bytes_ = 0;
  return {};
}

namespace {

// ---- The two passes as sinks of the output walk -------------------------------------------------

std::string_view kind_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::record:
      return "a nested record";
    case ValueKind::list:
      return "a list";
    case ValueKind::map:
      return "a map";
    default:
      return "a value";
  }
}

// Each written key as a cell; a present optional value is one column and is not looked into.
class HeaderSink {
 public:
  explicit HeaderSink(CsvWriter& writer) : writer_(writer) {}

  std::string error;
  bool wrote_cell = false;

  bool begin_record(std::string_view) { return true; }
  bool end_record() { return true; }
  // Scalars and optional values take one column each and are not visited. Records, lists and maps
  // cannot be one header cell, so they stop the walk with an error such as: cannot write a list in
  // a CSV header, at "tags".
  KeyStep key(std::string_view key, ValueKind kind) {
    writer_.write_cell(key);
    wrote_cell = true;
    switch (kind) {
      case ValueKind::text:
      case ValueKind::number:
      case ValueKind::flag:
      case ValueKind::optional_text:
      case ValueKind::optional_record:
        return KeyStep::skip;
      case ValueKind::record:
      case ValueKind::list:
      case ValueKind::map:
        break;
    }
    error = "cannot write " + std::string(kind_name(kind)) + " in a CSV header, at \"" +
            std::string(key) + "\"";
    return KeyStep::stop;
  }
  // Every value is skipped, so none of these is reached.
  bool text(std::string_view) { return true; }
  bool number(std::uint16_t) { return true; }
  bool flag(bool) { return true; }
  bool begin_list(std::size_t, ListKind) { return true; }
  bool end_list() { return true; }
  bool begin_pair() { return true; }
  bool end_pair() { return true; }
  bool begin_map(std::size_t) { return true; }
  bool map_entry(std::string_view, std::string_view) { return true; }
  bool end_map() { return true; }

 private:
  CsvWriter& writer_;
};
// Checks at compile time that the sink has every callback walk_record calls.
static_assert(RecordSink<HeaderSink>);

// Every scalar a cell, whatever holds it; a map has no cells.
class RowSink {
 public:
  explicit RowSink(CsvWriter& writer) : writer_(writer) {}

  std::string error;

  bool begin_record(std::string_view) { return true; }
  bool end_record() { return true; }
  // Every value is visited, so nested records and lists flatten into cells in walk order.
  KeyStep key(std::string_view, ValueKind) { return KeyStep::write; }
  bool text(std::string_view text) {
    writer_.write_cell(text);
    return true;
  }
  // A uint16_t has at most 5 digits (65535), so 8 chars always suffice.
  bool number(std::uint16_t n) {
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    writer_.write_cell(std::string_view(digits, result.ptr));
    return true;
  }
  bool flag(bool b) {
    writer_.write_cell(b ? "true" : "false");
    return true;
  }
  bool begin_list(std::size_t, ListKind) { return true; }
  bool end_list() { return true; }
  bool begin_pair() { return true; }
  bool end_pair() { return true; }
  // Returning false stops the walk; `error` becomes the message returned by serialize_csv_row.
  bool begin_map(std::size_t) {
    error = "cannot write a map in a CSV row";
    return false;
  }
  bool map_entry(std::string_view, std::string_view) { return false; }
  bool end_map() { return false; }

 private:
  CsvWriter& writer_;
};
static_assert(RecordSink<RowSink>);

// The row's end_line compares its cell count with the header's, so a row that yields a different
// number of cells fails.
template <class Record>
std::expected<void, std::string> run_record(const Record& record, CsvWriter& writer) {
  const auto header = serialize_csv_header(record, writer);
  if (!header) return std::unexpected(header.error());
  // Every record writes a key, so a header line is always due; the test only keeps a record
  // without one from ending an empty line.
  if (*header) {
    if (auto ended = writer.end_line(); !ended) return ended;
  }
  if (auto row = serialize_csv_row(record, writer); !row) return row;
  return writer.end_line();
}

}  // namespace

template <class Record>
std::expected<bool, std::string> serialize_csv_header(const Record& record, CsvWriter& writer) {
  HeaderSink sink(writer);
  // A false walk means a sink stopped it and left its message in `error`.
  if (!walk_record(record, sink)) return std::unexpected(std::move(sink.error));
  // Tells the caller whether any cell was written, that is, whether a header line is due.
  return sink.wrote_cell;
}

template <class Record>
std::expected<void, std::string> serialize_csv_row(const Record& record, CsvWriter& writer) {
  RowSink sink(writer);
  if (!walk_record(record, sink)) return std::unexpected(std::move(sink.error));
  return {};
}

template <class Record>
std::expected<void, std::string> write_record_csv(const Record& record, std::string& out) {
  CsvWriter writer(out);
  auto result = run_record(record, writer);
  // Runs on failure too, so bytes already staged reach `out`.
  writer.flush();
  return result;
}

// The templates are defined in this file, so each record type from QARN_FOR_EACH_RECORD gets
// explicit instantiations for other units to link against.
#define QARN_INSTANTIATE_CSV(Record)                                                         \
  template std::expected<bool, std::string> serialize_csv_header(const Record&, CsvWriter&); \
  template std::expected<void, std::string> serialize_csv_row(const Record&, CsvWriter&);    \
  template std::expected<void, std::string> write_record_csv(const Record&, std::string&);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_CSV)
#undef QARN_INSTANTIATE_CSV

}  // namespace qarn
