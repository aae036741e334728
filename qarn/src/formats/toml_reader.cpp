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
#include <charconv>
#include <cmath>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "ltm/error_text.hpp"
#include "formats/record_reader.hpp"
#include "formats/toml_parser.hpp"
#include "formats/toml_scan.hpp"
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
//   literal string, a decimal integer without a sign, a boolean, an array without comments)
//   it reads through the parser's own scanning steps (toml_scan.hpp), and it declines every
//   form and every byte that it does not take, and wherever a step stops on a fault. So the
//   parser accepts every text that this reader accepts, and gives the same key texts and
//   values.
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

using toml::Content;
using toml::Scanned;

// A step that reads into its caller's slots: done, or declined. No wider than a bool, since the
// line reader takes several per line.
class [[nodiscard]] Step {
 public:
  constexpr Step() = default;
  // Implicit, so that `return kDeclined;` serves here too.
  constexpr Step(std::unexpected<Declined>) : done_(false) {}
  constexpr explicit operator bool() const { return done_; }

 private:
  bool done_ = true;
};

class LineReader : toml::Scanner {
 public:
  explicit LineReader(std::string_view text) : Scanner(text) {}

  // The record of the section at `depth` (0 for the root): its key/value lines, then the
  // sections of the records it holds. Returns at the end of the text, or on a header that
  // belongs to an enclosing record, which is left pending.
  template <class R>
  Step read_section(R& record, std::size_t depth);

 private:
  // Sections below the root that are followed; no record nests deeper.
  static constexpr std::size_t kDepth = 8;
  // Nesting of arrays under a key that no record has.
  static constexpr std::size_t kSkipDepth = 8;
  // Keys that a record does not have, per section; more are left to the document.
  static constexpr std::size_t kUnknownKeys = 8;

  enum class Line { key, header, end, other };

  // Where a number or a boolean may end: anything else makes it another form (a float, a
  // date-time, a comment right after it) or an error.
  bool at_value_end() const {
    const int c = cur();
    return c < 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']';
  }

  // Blanks, then the line end or the end of the text.
  Step line_end() {
    skip_blanks();
    if (take_line_end() || cur() < 0) return {};
    return kDeclined;
  }

  // Steps over blank lines to the next line that holds something.
  Line next_line() {
    skip_blank_lines();
    const int c = cur();
    if (c < 0) return Line::end;
    if (c == '[') return Line::header;
    if (c == '#' || c == '\r') return Line::other;
    return Line::key;
  }

  Step header();
  Step key_and_equals(Content& key);
  template <class R>
  Step field_key(Content& key, FieldIndex& field, std::size_t& next);
  Step string_value(Content& out);
  Streamed<std::uint64_t> integer();
  Streamed<bool> boolean();
  Step skip_value(std::size_t depth);
  template <class Element>
  Step array(Element&& element);

  template <class K>
  Step value(typename K::value_type& slot);
  template <class K>
  Step section(typename K::value_type& slot, std::size_t depth, bool array_of_tables);
  Step read_map_section(TextMap& map);

  // The field `p` of R read from a key/value line, or opened by a header.
  template <class R, std::size_t... I>
  Step field_value(R& record, std::size_t p, std::index_sequence<I...>) {
    Step read = kDeclined;
    static_cast<void>(((p == I && (read = value<typename field_at<R, I>::kind>(field_at<R, I>::slot(record)), true)) || ...));
    return read;
  }
  template <class R, std::size_t... I>
  Step field_section(R& record, std::size_t p, std::size_t depth, bool array_of_tables,
                     std::index_sequence<I...>) {
    Step read = kDeclined;
    static_cast<void>(((p == I && (read = section<typename field_at<R, I>::kind>(
                                       field_at<R, I>::slot(record), depth, array_of_tables),
                                   true)) ||
                       ...));
    return read;
  }

  // The keys by which the open sections below the root were opened, outermost first.
  std::array<std::string_view, kDepth> path_{};
  // The header read last, until the section it belongs to takes it.
  bool header_pending_ = false;
  bool header_array_ = false;
  std::size_t header_count_ = 0;
  std::array<std::string_view, kDepth> header_keys_{};
};

// A header of bare keys without blanks: [a.b] or [[a.b]], then the line end.
Step LineReader::header() {
  ++pos_;
  header_array_ = cur() == '[';
  if (header_array_) ++pos_;
  header_count_ = 0;
  for (;;) {
    const std::string_view key = bare_key();
    if (key.empty() || header_count_ == kDepth) return kDeclined;
    header_keys_[header_count_++] = key;
    if (cur() != '.') break;
    ++pos_;
  }
  if (cur() != ']') return kDeclined;
  ++pos_;
  if (header_array_) {
    if (cur() != ']') return kDeclined;
    ++pos_;
  }
  header_pending_ = true;
  return line_end();
}

// A bare or double-quoted key, blanks, the equals sign and blanks. A key that had to be copied
// lives in the scanner's scratch room until the next string is read.
Step LineReader::key_and_equals(Content& key) {
  if (cur() == '"') {
    if (!basic_string(key)) return kDeclined;
  } else {
    key = {bare_key()};
    if (key.text.empty()) return kDeclined;
  }
  skip_blanks();
  if (cur() != '=') return kDeclined;
  ++pos_;
  skip_blanks();
  return {};
}

// The key of a key/value line in a section of R, and the equals sign, with the field the key
// names. The record's keys are first compared with the text at the cursor, from the field
// after the one matched last (`next`): the writer gives a record's keys in key-list order, so
// this mostly ends at the first compare, and the key is never scanned. Each of the record's
// keys is a bare key, so it is the bare key at the cursor exactly when the text holds it and
// no bare key byte follows; none stands twice in the list, so where the search starts cannot
// change the field found: the one that the record's own matcher finds.
template <class R>
Step LineReader::field_key(Content& key, FieldIndex& field, std::size_t& next) {
  static_assert(keys_are_bare_and_distinct<R>());
  const auto& keys = record_keys<R>;
  field.reset();
  if (cur() != '"') {
    const std::string_view rest(text_.data() + pos_, text_.size() - pos_);
    for (std::size_t n = 0, i = next; n < keys.size(); ++n, ++i) {
      if (i == keys.size()) i = 0;
      const std::string_view candidate = keys[i];
      if (rest.size() >= candidate.size() && rest[0] == candidate[0] &&
          std::memcmp(rest.data(), candidate.data(), candidate.size()) == 0 &&
          (rest.size() == candidate.size() ||
           (toml::kByteClasses[static_cast<unsigned char>(rest[candidate.size()])] & toml::kBareKeyByte) == 0)) {
        next = i + 1;
        field = i;
        key = {std::string_view(rest.data(), candidate.size())};
        pos_ += candidate.size();
        skip_blanks();
        if (cur() != '=') return kDeclined;
        ++pos_;
        skip_blanks();
        return {};
      }
    }
    // A bare key that is none of the record's.
    return key_and_equals(key);
  }
  if (!key_and_equals(key)) return kDeclined;
  field = identify_field<R>(key.text);
  if (field) next = *field + 1;
  return {};
}

// A single-line string; a multi-line one is left to the document.
Step LineReader::string_value(Content& out) {
  const int c = cur();
  if (c == '"') {
    if (at(pos_ + 1) == '"' && at(pos_ + 2) == '"') return kDeclined;
    return basic_string(out) ? Step() : kDeclined;
  }
  if (c == '\'') {
    if (at(pos_ + 1) == '\'' && at(pos_ + 2) == '\'') return kDeclined;
    return literal_string(out) ? Step() : kDeclined;
  }
  return kDeclined;
}

// A decimal integer without a sign, read by the parser's own steps, so that it is the same
// number; where those fail, the document reports it.
Streamed<std::uint64_t> LineReader::integer() {
  const std::size_t start = pos_;
  if (!is_digit(cur()) || !integer_part() || !at_value_end()) return kDeclined;
  const Scanned<std::uint64_t> magnitude = decimal_magnitude(start, pos_, false);
  if (!magnitude) return kDeclined;
  return *magnitude;
}

Streamed<bool> LineReader::boolean() {
  bool value = false;
  if (looking_at("true")) {
    pos_ += 4;
    value = true;
  } else if (looking_at("false")) {
    pos_ += 5;
  } else {
    return kDeclined;
  }
  if (!at_value_end()) return kDeclined;
  return value;
}

// The value of a key that the record does not have: checked as the parser would check it, and
// dropped.
Step LineReader::skip_value(std::size_t depth) {
  const int c = cur();
  if (c == '"' || c == '\'') {
    Content text;
    if (!string_value(text)) return kDeclined;
    return {};
  }
  if (c == '[') {
    if (depth >= kSkipDepth) return kDeclined;
    return array([&] { return skip_value(depth + 1); });
  }
  if (is_digit(c)) {
    if (!integer()) return kDeclined;
    return {};
  }
  if (!boolean()) return kDeclined;
  return {};
}

// On '[': the elements, each read by `element` from its first byte, with the parser's rules
// for the blanks, line ends and commas between them.
template <class Element>
Step LineReader::array(Element&& element) {
  ++pos_;
  for (;;) {
    skip_array_blanks();
    if (cur() == ']') break;
    if (!element()) return kDeclined;
    skip_array_blanks();
    if (cur() == ',') {
      ++pos_;
      continue;
    }
    if (cur() != ']') return kDeclined;
    break;
  }
  ++pos_;
  return {};
}

// The value of a key/value line, as the tree reader reads the item into a slot of kind K;
// declined where that would fail, and for a record, a non-empty list of records or a map
// written inline, which are left to the document.
template <class K>
Step LineReader::value(typename K::value_type& slot) {
  if constexpr (std::is_same_v<K, kind::Text>) {
    Content text;
    if (!string_value(text)) return kDeclined;
    store_text(slot, text.text);
    return {};
  } else if constexpr (std::is_same_v<K, kind::OptionalText>) {
    Content text;
    if (!string_value(text)) return kDeclined;
    store_text(slot.emplace(), text.text);
    return {};
  } else if constexpr (std::is_same_v<K, kind::U16>) {
    const auto number = integer();
    if (!number || *number > 0xFFFF) return kDeclined;
    slot = static_cast<std::uint16_t>(*number);
    return {};
  } else if constexpr (std::is_same_v<K, kind::Flag>) {
    const auto flag = boolean();
    if (!flag) return kDeclined;
    slot = *flag;
    return {};
  } else if constexpr (std::is_same_v<K, kind::TextList>) {
    if (cur() != '[') return kDeclined;
    return array([&] { return value<kind::Text>(slot.emplace_back()); });
  } else if constexpr (is_record_list<K>) {
    // Only the empty list, as the writer writes it; records written inline are left to the
    // document.
    if (cur() != '[') return kDeclined;
    return array([]() -> Step { return kDeclined; });
  } else if constexpr (std::is_same_v<K, kind::PairList>) {
    // Element 0 of a pair as text, element 1 as a list of text; the tree reader ignores any
    // further elements, which are only checked.
    if (cur() != '[') return kDeclined;
    return array([&]() -> Step {
      if (cur() != '[') return kDeclined;
      PolicyPair& pair = slot.emplace_back();
      std::size_t index = 0;
      const Step elements = array([&] {
        switch (index++) {
          case 0:
            return value<kind::Text>(pair.first);
          case 1:
            return value<kind::TextList>(pair.second);
          default:
            return skip_value(2);
        }
      });
      if (!elements || index < 2) return kDeclined;
      return {};
    });
  } else {
    return kDeclined;
  }
}

// The section that a header opens for a field of kind K: an element of a list of records for
// [[k]], a record, a present optional record or a map for [k].
template <class K>
Step LineReader::section(typename K::value_type& slot, std::size_t depth, bool array_of_tables) {
  if constexpr (is_record_list<K>) {
    if (!array_of_tables) return kDeclined;
    return read_section(slot.emplace_back(), depth);
  } else if constexpr (is_record_kind<K>) {
    if (array_of_tables) return kDeclined;
    return read_section(slot, depth);
  } else if constexpr (is_optional_record<K>) {
    if (array_of_tables) return kDeclined;
    return read_section(slot.emplace(), depth);
  } else if constexpr (std::is_same_v<K, kind::Map>) {
    if (array_of_tables) return kDeclined;
    return read_map_section(slot);
  } else {
    return kDeclined;
  }
}

template <class R>
Step LineReader::read_section(R& record, std::size_t depth) {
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
      if (!header()) return kDeclined;
      break;
    }
    if (line != Line::key) return kDeclined;
    Content key;
    FieldIndex field;
    if (!field_key<R>(key, field, next_field)) return kDeclined;
    if (field) {
      const std::uint64_t bit = std::uint64_t{1} << *field;
      if ((given & bit) != 0 || !field_value(record, *field, kIndices)) return kDeclined;
      given |= bit;
    } else {
      // Kept to tell a repeated key, so an escaped one (whose text lives in the scratch room)
      // is left to the document.
      if (key.copied || unknown_count == kUnknownKeys ||
          std::find(unknown.begin(), unknown.begin() + unknown_count, key.text) != unknown.begin() + unknown_count)
        return kDeclined;
      unknown[unknown_count++] = key.text;
      if (!skip_value(0)) return kDeclined;
    }
    if (!line_end()) return kDeclined;
  }
  while (header_pending_) {
    const std::size_t parents = header_count_ - 1;
    if (parents < depth) break;  // a section of an enclosing record
    if (parents > depth || !std::equal(path_.begin(), path_.begin() + depth, header_keys_.begin())) return kDeclined;
    const std::string_view key = header_keys_[depth];
    const FieldIndex position = identify_field<R>(key);
    if (!position) return kDeclined;
    const std::uint64_t bit = std::uint64_t{1} << *position;
    if (header_array_) {
      // Another table of an array of tables that this record's section holds already.
      if ((given & bit) != 0 && (arrays & bit) == 0) return kDeclined;
      arrays |= bit;
    } else if ((given & bit) != 0) {
      return kDeclined;
    }
    given |= bit;
    path_[depth] = key;
    header_pending_ = false;
    if (!field_section(record, *position, depth + 1, header_array_, kIndices)) return kDeclined;
  }
  if (!detail::finish_keyed<Declined>(record, given, kIndices)) return kDeclined;
  return {};
}

// The entries of a map's section: each key with a string; no sections below it.
Step LineReader::read_map_section(TextMap& map) {
  for (;;) {
    const Line line = next_line();
    if (line == Line::end) return {};
    if (line == Line::header) return header();
    if (line != Line::key) return kDeclined;
    Content key;
    if (!key_and_equals(key)) return kDeclined;
    std::string owned_key(key.text);  // reading the value may reuse the scratch room
    Content text;
    if (!string_value(text)) return kDeclined;
    const std::size_t before = map.size();
    map.insert_or_assign(std::move(owned_key), std::string(text.text));
    if (map.size() == before || !line_end()) return kDeclined;  // a repeated key
  }
}

}  // namespace

namespace toml_ways {

template <class R>
Streamed<R> read_streaming(std::string_view text) {
  Streamed<R> record(std::in_place);
  LineReader reader(text);
  if (!reader.read_section(*record, 0)) return kDeclined;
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
  template Streamed<R> read_streaming<R>(std::string_view text);     \
  template ReadResult<R> read_loaded<R>(std::string_view text);
QARN_FOR_EACH_RECORD(QARN_TOML_WAYS)
#undef QARN_TOML_WAYS

}  // namespace toml_ways

template <class R>
ReadResult<R> read_record_toml(std::string_view text) {
  if (auto record = toml_ways::read_streaming<R>(text)) return ReadResult<R>(std::move(*record));
  return toml_ways::read_loaded<R>(text);
}

#define QARN_INSTANTIATE_TOML_READER(Record) \
  template ReadResult<Record> read_record_toml(std::string_view);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_TOML_READER)
#undef QARN_INSTANTIATE_TOML_READER

}  // namespace qarn
