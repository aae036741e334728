// The TOML adapter of the record readers.
//
// Two ways: the usual layout is read line by line straight into the record (see "Reading as
// the lines come" below); every other text, and every text that fails, is parsed as a whole
// document before any field is read, so that a record is read from a tree in which every item
// knows its kind and its span; nothing is left to skip. Texts are copied out
// of the document once, into the record that keeps them. A failure is rendered where it
// arises, at the innermost item that failed, and passed outward untouched from there.
#include "formats/toml_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "ltm/error_text.hpp"
#include "formats/record_reader.hpp"
#include "formats/toml_parser.hpp"
#include "formats/utf8.hpp"
#include "records/ltm_record.hpp"
#include "records/record_text.hpp"

namespace qarn {
namespace {

using toml::Kind;
using toml::Node;
using Failure = std::unexpected<ReaderError>;

constexpr std::size_t kListReserveLimit = 64;

// How a message names an item that a kind does not take.
std::string describe(const Node& item) {
  std::string out;
  switch (item.kind()) {
    case Kind::string:
      out += "string ";
      tolvek::append_quoted_text(out, item.string());
      break;
    case Kind::integer: {
      char digits[24];
      char* end = std::to_chars(digits, digits + sizeof digits, item.integer()).ptr;
      out += "integer `";
      out.append(digits, end);
      out += '`';
      break;
    }
    case Kind::floating_point:
      out += "floating point `";
      append_plain_float(out, item.floating_point());
      out += '`';
      break;
    case Kind::boolean:
      out += item.boolean() ? "boolean `true`" : "boolean `false`";
      break;
    case Kind::date_time:
    case Kind::table:
    case Kind::inline_table:
      out += "map";
      break;
    case Kind::array:
    case Kind::array_of_tables:
      out += "sequence";
      break;
  }
  return out;
}

class TomlReader {
 public:
  explicit TomlReader(const toml::Document& document) : document_(document) {}

  // One record from one item, read into `record`: a table feeds the keyed form, an array the
  // positional form, a date-time the keyed form over its one entry.
  template <class R>
  ReadResult<void> read_record(const Node& item, R& record) const;
  // One item read as kind K into `slot`.
  template <class K>
  ReadResult<void> read_value(const Node& item, typename K::value_type& slot) const;

  toml::ChildRange children(const Node& container) const { return document_.children(container); }

  // Renders a failure that has no place yet at `item`: its own span, or the span of its key
  // when it has none (a table made only implicitly).
  void place(ReaderError& error, const Node& item) const {
    if (error.placed) return;
    const auto span = item.span();
    error.message = toml::render_error(document_.text(), span ? *span : item.key_span(), error.message);
    error.placed = true;
  }

 private:
  template <class K>
  ReadResult<void> read_unplaced(const Node& item, typename K::value_type& slot) const;

  const toml::Document& document_;
};

// A table or inline table: its entries in the order the text gives them. Every value is
// parsed already, so skipping one costs nothing and cannot fail.
class TableSource {
 public:

  TableSource(const TomlReader& reader, const Node& table)
      : reader_(reader), next_(reader.children(table).begin()) {}

  ReadResult<std::optional<std::string_view>> next_key() {
    if (next_ == toml::ChildRange::iterator{}) return std::nullopt;
    current_ = &*next_;
    ++next_;
    return std::optional<std::string_view>(current_->key());
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(*current_, slot);
  }
  ReadResult<void> skip_value() { return {}; }

 private:
  const TomlReader& reader_;
  toml::ChildRange::iterator next_;
  const Node* current_ = nullptr;
};

// An array or array of tables: its elements in order.
class ArraySource {
 public:
  ArraySource(const TomlReader& reader, const Node& array)
      : reader_(reader), next_(reader.children(array).begin()) {}

  ReadResult<bool> next_element() {
    if (next_ == toml::ChildRange::iterator{}) return false;
    current_ = &*next_;
    ++next_;
    return true;
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(*current_, slot);
  }

 private:
  const TomlReader& reader_;
  toml::ChildRange::iterator next_;
  const Node* current_ = nullptr;
};

// A date-time where a record or a map is wanted: a table of one entry whose value is the
// date-time written as text. Its key is no record's key, so a record skips it.
class DateTimeSource {
 public:

  DateTimeSource(const TomlReader& reader, const Node& item) : reader_(reader), item_(item) {}

  ReadResult<std::optional<std::string_view>> next_key() {
    if (done_) return std::nullopt;
    done_ = true;
    return std::optional<std::string_view>(kTomlDateTimeKey);
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    std::string text;
    toml::append_date_time(text, item_.date_time());
    if constexpr (std::is_same_v<K, kind::Text>) {
      slot = std::move(text);
      return {};
    } else if constexpr (std::is_same_v<K, kind::OptionalText>) {
      slot = std::move(text);
      return {};
    } else {
      std::string description = "string ";
      tolvek::append_quoted_text(description, text);
      ReaderError error = invalid_type_error(description, K::expected());
      reader_.place(error, item_);
      return Failure(std::move(error));
    }
  }
  ReadResult<void> skip_value() { return {}; }

 private:
  const TomlReader& reader_;
  const Node& item_;
  bool done_ = false;
};

static_assert(KeySource<TableSource>);
static_assert(KeySource<DateTimeSource>);
static_assert(ValueSource<ArraySource>);

template <class R>
ReadResult<void> TomlReader::read_record(const Node& item, R& record) const {
  ReadResult<void> read = [&]() -> ReadResult<void> {
    switch (item.kind()) {
      case Kind::table:
      case Kind::inline_table: {
        TableSource source(*this, item);
        return read_keyed(source, record);
      }
      case Kind::array:
      case Kind::array_of_tables: {
        ArraySource source(*this, item);
        return read_positional(source, record);
      }
      case Kind::date_time: {
        DateTimeSource source(*this, item);
        return read_keyed(source, record);
      }
      default:
        return Failure(invalid_type_error(describe(item), record_expected<R>()));
    }
  }();
  if (!read) place(read.error(), item);
  return read;
}

template <class K>
ReadResult<void> TomlReader::read_value(const Node& item, typename K::value_type& slot) const {
  auto read = read_unplaced<K>(item, slot);
  if (!read) place(read.error(), item);
  return read;
}

template <class K>
ReadResult<void> TomlReader::read_unplaced(const Node& item, typename K::value_type& slot) const {
  const Kind found = item.kind();
  if constexpr (is_optional_kind<K>) {
    // TOML has no null: a value that is there is always read as the inner kind.
    return read_value<typename K::inner>(item, slot.emplace());
  } else if constexpr (is_record_kind<K>) {
    return read_record(item, slot);
  } else if constexpr (std::is_same_v<K, kind::Text>) {
    if (found == Kind::string) {
      store_text(slot, item.string());
      return {};
    }
  } else if constexpr (std::is_same_v<K, kind::U16>) {
    if (found == Kind::integer) {
      const std::int64_t number = item.integer();
      if (number < 0 || number > 0xFFFF) return Failure(invalid_value_error(describe(item), K::expected()));
      slot = static_cast<std::uint16_t>(number);
      return {};
    }
  } else if constexpr (std::is_same_v<K, kind::Flag>) {
    if (found == Kind::boolean) {
      slot = item.boolean();
      return {};
    }
  } else if constexpr (std::is_same_v<K, kind::Map>) {
    if (item.is_table_like()) {
      TableSource source(*this, item);
      return read_map_entries(source, slot);
    }
    if (found == Kind::date_time) {
      DateTimeSource source(*this, item);
      return read_map_entries(source, slot);
    }
  } else if constexpr (std::is_same_v<K, kind::Pair>) {
    if (item.is_array_like()) {
      ArraySource source(*this, item);
      return read_pair_elements(source, slot);
    }
  } else {
    static_assert(is_list_kind<K>);
    if (item.is_array_like()) {
      // The document knows how many elements follow, so the short lists of a record (members,
      // profiles, names) are allocated once instead of grown. Capped, so that a long array
      // whose first element fails costs no more than a short one.
      slot.reserve(std::min<std::size_t>(item.size(), kListReserveLimit));
      ArraySource source(*this, item);
      return read_list_elements<typename K::element>(source, slot);
    }
  }
  return Failure(invalid_type_error(describe(item), K::expected()));
}

// ---------------------------------------------------------------------------------------
// Reading as the lines come

// The documents that callers nearly always give are laid out as the writer lays them out:
// plain key/value lines, then one section per nested record, each header naming its record
// through the keys of the records that enclose it. Such a text is read line by line straight
// into the record, with no document in between. Every other text, and every text that would
// fail anywhere, is declined and read again through the document, which therefore alone
// decides every failure, its message and its position.
//
// Why declining is exact:
// - Each form that this reader takes (a bare or double-quoted key, a single-line basic or
//   literal string, a decimal integer without sign or separators, a boolean, an array without
//   comments) it reads by the parser's own rules and byte classes, and it declines every form
//   and every byte that it does not take. So the parser accepts every text that this reader
//   accepts, and gives the same key texts and values.
// - It follows a header only when the header names a new entry of a record that is open (the
//   record of the current section, or one that encloses it) through the keys by which the
//   enclosing records were opened. In the parser's tree those keys lead to exactly those
//   records: a record opened by [[k]] is the last table of k until the next [[k]] replaces it
//   here too. A key given again, a header for a key already given, a dotted key and a header
//   that needs a table not open here are declined.
// - For each entry it takes what the tree reader takes for the same item, kind by kind, into
//   the same slot, and declines where the tree reader would fail; the required keys and the
//   defaults of a record are settled by the same step, as its section closes. The entries of a
//   table are unique, so the order in which a record's fields are filled cannot change it;
//   list elements and map entries are taken in the text's order, as the tree reader takes them.
// So a record that this reader returns is the record that the tree reader returns.

template <class K>
inline constexpr bool is_record_list = false;
template <class R>
inline constexpr bool is_record_list<kind::List<kind::Record<R>>> = true;
template <class K>
inline constexpr bool is_optional_record = false;
template <class R>
inline constexpr bool is_optional_record<kind::Optional<kind::Record<R>>> = true;

// Every key of a record is a bare key, and none stands twice in its list.
template <class R>
constexpr bool keys_are_bare_and_distinct() {
  const auto& keys = record_keys<R>;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].empty()) return false;
    for (const char c : keys[i])
      if (!toml::is_bare_key_char(static_cast<unsigned char>(c))) return false;
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      if (keys[i] == keys[j]) return false;
  }
  return true;
}

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // The record of the section at `depth` (0 for the root): its key/value lines, then the
  // sections of the records it holds. Returns at the end of the text, or on a header that
  // belongs to an enclosing record, which is left pending; false to decline the text.
  template <class R>
  bool read_section(R& record, std::size_t depth);

 private:
  // Sections below the root that are followed; no record nests deeper.
  static constexpr std::size_t kDepth = 8;
  // Nesting of arrays under a key that no record has.
  static constexpr std::size_t kSkipDepth = 8;
  // Keys that a record does not have, per section; more are left to the document.
  static constexpr std::size_t kUnknownKeys = 8;

  enum class Line { key, header, end, other };

  int cur() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  int at(std::size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1; }
  bool looking_at(std::string_view word) const { return text_.substr(pos_).starts_with(word); }
  void skip_class(toml::ByteClass byte_class) {
    while (pos_ < text_.size() &&
           (toml::kByteClasses[static_cast<unsigned char>(text_[pos_])] & byte_class) != 0)
      ++pos_;
  }
  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Steps over plain basic-string bytes eight at a time: a word's bytes that are not plain
  // (and tab, which is) are flagged, and the lowest flag is exact, since a borrow of the
  // subtractions only runs from a flagged byte towards the later ones. From the first flagged
  // byte on, the byte class decides as the loop of the parser does.
  void skip_plain_basic() {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto zero_bytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    while (text_.size() - pos_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + pos_, 8);
      const std::uint64_t flagged = (word & kHigh) | ((word - kOnes * 0x20) & ~word & kHigh) |
                                    zero_bytes(word ^ (kOnes * '"')) | zero_bytes(word ^ (kOnes * '\\')) |
                                    zero_bytes(word ^ (kOnes * 0x7f));
      if (flagged != 0) {
        if constexpr (std::endian::native == std::endian::little)
          pos_ += static_cast<std::size_t>(std::countr_zero(flagged)) / 8;
        break;
      }
      pos_ += 8;
    }
    skip_class(toml::kPlainBasicByte);
  }
  void skip_array_space() {
    for (;;) {
      const int c = cur();
      if (c == ' ' || c == '\t' || c == '\n')
        ++pos_;
      else if (c == '\r' && at(pos_ + 1) == '\n')
        pos_ += 2;
      else
        return;
    }
  }
  // Where a number or a boolean may end: anything else makes it another form (a float, a
  // date-time, a comment right after it) or an error.
  bool at_value_end() const {
    const int c = cur();
    return c < 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']';
  }

  // Blanks, then the line end or the end of the text.
  bool line_end() {
    skip_blanks();
    const int c = cur();
    if (c < 0) return true;
    if (c == '\n') {
      ++pos_;
      return true;
    }
    if (c == '\r' && at(pos_ + 1) == '\n') {
      pos_ += 2;
      return true;
    }
    return false;
  }

  // Steps over blank lines to the next line that holds something.
  Line next_line() {
    for (;;) {
      skip_blanks();
      const int c = cur();
      if (c == '\n') {
        ++pos_;
      } else if (c == '\r' && at(pos_ + 1) == '\n') {
        pos_ += 2;
      } else if (c < 0) {
        return Line::end;
      } else if (c == '[') {
        return Line::header;
      } else if (c == '#' || c == '\r') {
        return Line::other;
      } else {
        return Line::key;
      }
    }
  }

  bool header();
  bool key_and_equals(std::string_view& key, bool& copied);
  template <class R>
  bool field_key(std::string_view& key, bool& copied, FieldIndex& position, std::size_t& next);
  bool basic_string(std::string_view& out, bool& copied);
  bool escape();
  bool literal_string(std::string_view& out);
  bool string_value(std::string_view& out);
  bool integer(std::uint64_t& value);
  bool boolean(bool& value);
  bool skip_value(std::size_t depth);
  template <class Element>
  bool array(Element&& element);

  template <class K>
  bool value(typename K::value_type& slot);
  template <class K>
  bool section(typename K::value_type& slot, std::size_t depth, bool array_of_tables);
  bool read_map_section(TextMap& map);

  // The field `p` of R read from a key/value line, or opened by a header.
  template <class R, std::size_t... I>
  bool field_value(R& record, std::size_t p, std::index_sequence<I...>) {
    bool read = false;
    static_cast<void>(((p == I && (read = value<typename field_at<R, I>::kind>(field_at<R, I>::slot(record)), true)) || ...));
    return read;
  }
  template <class R, std::size_t... I>
  bool field_section(R& record, std::size_t p, std::size_t depth, bool array_of_tables,
                     std::index_sequence<I...>) {
    bool read = false;
    static_cast<void>(((p == I && (read = section<typename field_at<R, I>::kind>(
                                       field_at<R, I>::slot(record), depth, array_of_tables),
                                   true)) ||
                       ...));
    return read;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string scratch_;  // a string's content where escapes had to be rewritten
  // The keys by which the open sections below the root were opened, outermost first.
  std::array<std::string_view, kDepth> path_{};
  // The header read last, until the section it belongs to takes it.
  bool header_pending_ = false;
  bool header_array_ = false;
  std::size_t header_count_ = 0;
  std::array<std::string_view, kDepth> header_keys_{};
};

// A header of bare keys without blanks: [a.b] or [[a.b]], then the line end.
bool LineReader::header() {
  ++pos_;
  header_array_ = cur() == '[';
  if (header_array_) ++pos_;
  header_count_ = 0;
  for (;;) {
    const std::size_t start = pos_;
    skip_class(toml::kBareKeyByte);
    if (pos_ == start || header_count_ == kDepth) return false;
    header_keys_[header_count_++] = text_.substr(start, pos_ - start);
    if (cur() != '.') break;
    ++pos_;
  }
  if (cur() != ']') return false;
  ++pos_;
  if (header_array_) {
    if (cur() != ']') return false;
    ++pos_;
  }
  header_pending_ = true;
  return line_end();
}

// A bare or double-quoted key, blanks, the equals sign and blanks. `copied`: the key's text is
// in scratch_, valid until the next string is read.
bool LineReader::key_and_equals(std::string_view& key, bool& copied) {
  if (cur() == '"') {
    if (!basic_string(key, copied)) return false;
  } else {
    const std::size_t start = pos_;
    skip_class(toml::kBareKeyByte);
    if (pos_ == start) return false;
    key = text_.substr(start, pos_ - start);
    copied = false;
  }
  skip_blanks();
  if (cur() != '=') return false;
  ++pos_;
  skip_blanks();
  return true;
}

// The key of a key/value line in a section of R, and the equals sign, with the field the key
// names. The record's keys are first compared with the text at the cursor, from the field
// after the one matched last (`next`): the writer gives a record's keys in key-list order, so
// this mostly ends at the first compare, and the key is never scanned. Each of the record's
// keys is a bare key, so it is the bare key at the cursor exactly when the text holds it and
// no bare key byte follows; none stands twice in the list, so where the search starts cannot
// change the field found: the one that the record's own matcher finds.
template <class R>
bool LineReader::field_key(std::string_view& key, bool& copied, FieldIndex& position, std::size_t& next) {
  static_assert(keys_are_bare_and_distinct<R>());
  const auto& keys = record_keys<R>;
  position.reset();
  if (cur() != '"') {
    const std::string_view rest = text_.substr(pos_);
    for (std::size_t n = 0, i = next; n < keys.size(); ++n, ++i) {
      if (i == keys.size()) i = 0;
      const std::string_view candidate = keys[i];
      if (rest.size() >= candidate.size() && rest[0] == candidate[0] &&
          std::memcmp(rest.data(), candidate.data(), candidate.size()) == 0 &&
          (rest.size() == candidate.size() ||
           (toml::kByteClasses[static_cast<unsigned char>(rest[candidate.size()])] & toml::kBareKeyByte) == 0)) {
        next = i + 1;
        position = i;
        pos_ += candidate.size();
        key = rest.substr(0, candidate.size());
        copied = false;
        skip_blanks();
        if (cur() != '=') return false;
        ++pos_;
        skip_blanks();
        return true;
      }
    }
    // A bare key that is none of the record's.
    return key_and_equals(key, copied);
  }
  if (!key_and_equals(key, copied)) return false;
  position = identify_field<R>(key);
  if (position) next = *position + 1;
  return true;
}

// On the opening quote of a single-line basic string; leaves pos_ after the closing one.
bool LineReader::basic_string(std::string_view& out, bool& copied) {
  ++pos_;
  std::size_t segment = pos_;
  copied = false;
  for (;;) {
    skip_plain_basic();
    const int c = cur();
    if (c == '"') break;
    if (c == '\\') {
      if (!copied) scratch_.clear();
      copied = true;
      scratch_.append(text_, segment, pos_ - segment);
      if (!escape()) return false;
      segment = pos_;
    } else if (c >= 0x80) {
      const std::size_t length = utf8_sequence(text_, pos_);
      if (length == 0) return false;
      pos_ += length;
    } else {
      return false;  // a control character or the end of the text
    }
  }
  if (copied) {
    scratch_.append(text_, segment, pos_ - segment);
    out = scratch_;
  } else {
    out = text_.substr(segment, pos_ - segment);
  }
  ++pos_;
  return true;
}

bool LineReader::escape() {
  const int c = at(pos_ + 1);
  char simple = 0;
  switch (c) {
    case 'b': simple = '\b'; break;
    case 't': simple = '\t'; break;
    case 'n': simple = '\n'; break;
    case 'f': simple = '\f'; break;
    case 'r': simple = '\r'; break;
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    default: break;
  }
  if (simple != 0) {
    scratch_ += simple;
    pos_ += 2;
    return true;
  }
  if (c != 'u' && c != 'U') return false;
  const std::size_t count = c == 'u' ? 4 : 8;
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int d = at(pos_ + 2 + i);
    int v = -1;
    if (d >= '0' && d <= '9') v = d - '0';
    else if (d >= 'a' && d <= 'f') v = d - 'a' + 10;
    else if (d >= 'A' && d <= 'F') v = d - 'A' + 10;
    if (v < 0) return false;
    code = code * 16 + static_cast<std::uint32_t>(v);
  }
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  append_utf8(scratch_, code);
  pos_ += 2 + count;
  return true;
}

// On the opening apostrophe of a single-line literal string.
bool LineReader::literal_string(std::string_view& out) {
  ++pos_;
  const std::size_t start = pos_;
  for (;;) {
    skip_class(toml::kPlainLiteralByte);
    const int c = cur();
    if (c == '\'') break;
    if (c < 0x80) return false;
    const std::size_t length = utf8_sequence(text_, pos_);
    if (length == 0) return false;
    pos_ += length;
  }
  out = text_.substr(start, pos_ - start);
  ++pos_;
  return true;
}

// A single-line string; a multi-line one is left to the document.
bool LineReader::string_value(std::string_view& out) {
  const int c = cur();
  if (c == '"') {
    bool copied = false;
    return !(at(pos_ + 1) == '"' && at(pos_ + 2) == '"') && basic_string(out, copied);
  }
  if (c == '\'') return !(at(pos_ + 1) == '\'' && at(pos_ + 2) == '\'') && literal_string(out);
  return false;
}

// A decimal integer of digits alone, a leading zero only as the whole number, and of at most
// 18 digits, so that it cannot overflow.
bool LineReader::integer(std::uint64_t& value) {
  const std::size_t start = pos_;
  if (cur() == '0') {
    ++pos_;
  } else {
    while (is_digit(cur())) ++pos_;
  }
  if (pos_ == start || pos_ - start > 18 || !at_value_end()) return false;
  value = 0;
  for (std::size_t i = start; i < pos_; ++i) value = value * 10 + static_cast<std::uint64_t>(text_[i] - '0');
  return true;
}

bool LineReader::boolean(bool& value) {
  if (looking_at("true")) {
    pos_ += 4;
    value = true;
  } else if (looking_at("false")) {
    pos_ += 5;
    value = false;
  } else {
    return false;
  }
  return at_value_end();
}

// The value of a key that the record does not have: checked as the parser would check it, and
// dropped.
bool LineReader::skip_value(std::size_t depth) {
  const int c = cur();
  if (c == '"' || c == '\'') {
    std::string_view text;
    return string_value(text);
  }
  if (c == '[') return depth < kSkipDepth && array([&] { return skip_value(depth + 1); });
  if (is_digit(c)) {
    std::uint64_t number = 0;
    return integer(number);
  }
  bool flag = false;
  return boolean(flag);
}

// On '[': the elements, each read by `element` from its first byte, with the parser's rules
// for the blanks, line ends and commas between them.
template <class Element>
bool LineReader::array(Element&& element) {
  ++pos_;
  for (;;) {
    skip_array_space();
    if (cur() == ']') break;
    if (!element()) return false;
    skip_array_space();
    if (cur() == ',') {
      ++pos_;
      continue;
    }
    if (cur() != ']') return false;
    break;
  }
  ++pos_;
  return true;
}

// The value of a key/value line, as the tree reader reads the item into a slot of kind K;
// false where that would fail, and for a record, a non-empty list of records or a map written
// inline, which are left to the document.
template <class K>
bool LineReader::value(typename K::value_type& slot) {
  std::string_view text;
  if constexpr (std::is_same_v<K, kind::Text>) {
    if (!string_value(text)) return false;
    store_text(slot, text);
    return true;
  } else if constexpr (std::is_same_v<K, kind::OptionalText>) {
    if (!string_value(text)) return false;
    store_text(slot.emplace(), text);
    return true;
  } else if constexpr (std::is_same_v<K, kind::U16>) {
    std::uint64_t number = 0;
    if (!integer(number) || number > 0xFFFF) return false;
    slot = static_cast<std::uint16_t>(number);
    return true;
  } else if constexpr (std::is_same_v<K, kind::Flag>) {
    return boolean(slot);
  } else if constexpr (std::is_same_v<K, kind::TextList>) {
    return cur() == '[' && array([&] { return value<kind::Text>(slot.emplace_back()); });
  } else if constexpr (is_record_list<K>) {
    // Only the empty list, as the writer writes it; records written inline are left to the
    // document.
    return cur() == '[' && array([] { return false; });
  } else if constexpr (std::is_same_v<K, kind::PairList>) {
    // Element 0 of a pair as text, element 1 as a list of text; the tree reader ignores any
    // further elements, which are only checked.
    return cur() == '[' && array([&] {
             if (cur() != '[') return false;
             PolicyPair& pair = slot.emplace_back();
             std::size_t index = 0;
             return array([&] {
                      switch (index++) {
                        case 0:
                          return value<kind::Text>(pair.first);
                        case 1:
                          return value<kind::TextList>(pair.second);
                        default:
                          return skip_value(2);
                      }
                    }) &&
                    index >= 2;
           });
  } else {
    return false;
  }
}

// The section that a header opens for a field of kind K: an element of a list of records for
// [[k]], a record, a present optional record or a map for [k].
template <class K>
bool LineReader::section(typename K::value_type& slot, std::size_t depth, bool array_of_tables) {
  if constexpr (is_record_list<K>) {
    return array_of_tables && read_section(slot.emplace_back(), depth);
  } else if constexpr (is_record_kind<K>) {
    return !array_of_tables && read_section(slot, depth);
  } else if constexpr (is_optional_record<K>) {
    return !array_of_tables && read_section(slot.emplace(), depth);
  } else if constexpr (std::is_same_v<K, kind::Map>) {
    return !array_of_tables && read_map_section(slot);
  } else {
    return false;
  }
}

template <class R>
bool LineReader::read_section(R& record, std::size_t depth) {
  constexpr auto kIndices = std::make_index_sequence<RecordTable<R>::Fields::size>{};
  std::uint64_t given = 0;
  std::uint64_t arrays = 0;  // fields given as arrays of tables
  std::array<std::string_view, kUnknownKeys> unknown{};
  std::size_t unknown_count = 0;
  std::size_t next_field = 0;
  for (;;) {
    const Line line = next_line();
    if (line == Line::end) break;
    if (line == Line::header) {
      if (!header()) return false;
      break;
    }
    if (line != Line::key) return false;
    std::string_view key;
    bool copied = false;
    FieldIndex position;
    if (!field_key<R>(key, copied, position, next_field)) return false;
    if (position) {
      const std::uint64_t bit = std::uint64_t{1} << *position;
      if ((given & bit) != 0 || !field_value(record, *position, kIndices)) return false;
      given |= bit;
    } else {
      // Kept to tell a repeated key, so an escaped one (whose text lives in scratch_) is left
      // to the document.
      if (copied || unknown_count == kUnknownKeys ||
          std::find(unknown.begin(), unknown.begin() + unknown_count, key) != unknown.begin() + unknown_count)
        return false;
      unknown[unknown_count++] = key;
      if (!skip_value(0)) return false;
    }
    if (!line_end()) return false;
  }
  while (header_pending_) {
    const std::size_t parents = header_count_ - 1;
    if (parents < depth) break;  // a section of an enclosing record
    if (parents > depth || !std::equal(path_.begin(), path_.begin() + depth, header_keys_.begin())) return false;
    const std::string_view key = header_keys_[depth];
    const FieldIndex position = identify_field<R>(key);
    if (!position) return false;
    const std::uint64_t bit = std::uint64_t{1} << *position;
    if (header_array_) {
      // Another table of an array of tables that this record's section holds already.
      if ((given & bit) != 0 && (arrays & bit) == 0) return false;
      arrays |= bit;
    } else if ((given & bit) != 0) {
      return false;
    }
    given |= bit;
    path_[depth] = key;
    header_pending_ = false;
    if (!field_section(record, *position, depth + 1, header_array_, kIndices)) return false;
  }
  return detail::finish_keyed(record, given, kIndices).has_value();
}

// The entries of a map's section: each key with a string; no sections below it.
bool LineReader::read_map_section(TextMap& map) {
  for (;;) {
    const Line line = next_line();
    if (line == Line::end) return true;
    if (line == Line::header) return header();
    if (line != Line::key) return false;
    std::string_view key;
    bool copied = false;
    if (!key_and_equals(key, copied)) return false;
    std::string owned_key(key);  // reading the value may reuse scratch_
    std::string_view text;
    if (!string_value(text)) return false;
    const std::size_t before = map.size();
    map.insert_or_assign(std::move(owned_key), std::string(text));
    if (map.size() == before || !line_end()) return false;  // a repeated key
  }
}

}  // namespace

namespace toml_ways {

template <class R>
std::optional<R> read_streaming(std::string_view text) {
  std::optional<R> record(std::in_place);
  LineReader reader(text);
  if (!reader.read_section(*record, 0)) return std::nullopt;
  return record;
}

template <class R>
ReadResult<R> read_loaded(std::string_view text) {
  auto document = toml::parse(text);
  if (!document)
    return Failure(ReaderError{toml::render_error(text, document.error().span, document.error().message), true});
  const TomlReader reader(*document);
  ReadResult<R> result(std::in_place);
  if (auto read = reader.read_record(document->root(), *result); !read)
    return Failure(std::move(read.error()));
  return result;
}

#define QARN_TOML_WAYS(R)                                              \
  template std::optional<R> read_streaming<R>(std::string_view text); \
  template ReadResult<R> read_loaded<R>(std::string_view text);
QARN_FOR_EACH_RECORD(QARN_TOML_WAYS)
#undef QARN_TOML_WAYS

}  // namespace toml_ways

template <class R>
ReadResult<R> read_record_toml(std::string_view text) {
  if (std::optional<R> record = toml_ways::read_streaming<R>(text)) return ReadResult<R>(std::move(*record));
  return toml_ways::read_loaded<R>(text);
}

#define QARN_INSTANTIATE_TOML_READER(Record) \
  template ReadResult<Record> read_record_toml(std::string_view);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_TOML_READER)
#undef QARN_INSTANTIATE_TOML_READER

}  // namespace qarn
