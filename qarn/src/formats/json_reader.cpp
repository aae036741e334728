// The JSON adapter of the record readers.
//
// One forward pass over the text, in place. Strings without escapes are handed out as views
// of the text; a string with escapes is decoded into one scratch buffer that every such
// string reuses. Values under keys that a record does not have are skipped with an explicit
// stack of open brackets, so nesting of any depth costs no call stack. Line and column are
// counted only when a message is made.
#include "formats/json_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "ltm/error_text.hpp"
#include "formats/record_reader.hpp"
#include "records/ltm_record.hpp"
#include "records/record_text.hpp"

namespace qarn {
namespace {

constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr std::string_view kExpectedIdent = "expected ident";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kKeyMustBeAString = "key must be a string";
constexpr std::string_view kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kUnexpectedEndOfHexEscape = "unexpected end of hex escape";

constexpr bool is_space(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

constexpr int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The shortest digits that read back as the same double, laid out by the decimal exponent:
// plain up to sixteen integer digits ("100.0", "1.5"), "0.0001" down to four leading zeros,
// scientific otherwise ("1e16", "1.5e-7").
void append_double_text(std::string& out, double value) {
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string_view scientific(buffer, end - buffer);
  const std::size_t mark = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, mark);
  if (mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::from_chars(scientific.data() + mark + 1 + (scientific[mark + 1] == '+'), end, exponent);
  // The value is 0.d1d2...dn times ten to the power kk.
  const int kk = exponent + 1;
  const int n = static_cast<int>(digits.size());
  if (kk >= n && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - n), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    append_decimal(out, kk - 1);
  }
}

const std::array<double, 309>& powers_of_ten() {
  // Read from their decimal texts, so that every entry is the correctly rounded power.
  static const std::array<double, 309> table = [] {
    std::array<double, 309> powers{};
    for (int i = 0; i < 309; ++i) {
      std::string text = "1e" + std::to_string(i);
      std::from_chars(text.data(), text.data() + text.size(), powers[static_cast<std::size_t>(i)]);
    }
    return powers;
  }();
  return table;
}

// Whether significand * 10 + digit leaves the range up to `max`.
template <class Integer>
constexpr bool grows_past(Integer significand, Integer digit, Integer max) {
  return significand >= max / 10 && (significand > max / 10 || digit > max % 10);
}

struct JsonNumber {
  enum class Kind { kUnsigned, kSigned, kDouble };
  Kind kind = Kind::kUnsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double double_value = 0;
};

void append_number_description(std::string& out, const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::kUnsigned:
      out += "integer `";
      append_decimal(out, number.unsigned_value);
      break;
    case JsonNumber::Kind::kSigned:
      out += "integer `";
      append_decimal(out, number.signed_value);
      break;
    case JsonNumber::Kind::kDouble:
      out += "floating point `";
      append_double_text(out, number.double_value);
      break;
  }
  out.push_back('`');
}

using Failure = std::unexpected<ReaderError>;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text.data()), size_(text.size()) {}

  // A record at the index, read into `record`: an object feeds its keyed form, an array its
  // positional form.
  template <class R>
  ReadResult<void> read_record(R& record);
  // The value at the index, read as kind K into `slot`.
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot);
  // The value at the index, checked and thrown away.
  ReadResult<void> skip_value();

  // Steps of an object and an array; `first` is the structure's own flag.
  ReadResult<std::optional<std::string_view>> next_key(bool& first);
  ReadResult<void> object_colon();
  ReadResult<bool> next_element(bool& first);

  // Only white space may follow the record.
  ReadResult<void> expect_end();

 private:
  // Skips white space; the byte there, or -1 at the end of the text.
  int peek_token() {
    while (pos_ < size_) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (!is_space(c)) return c;
      ++pos_;
    }
    return -1;
  }

  // The message with " at line L column C" of the byte offset; a line is ended by LF only,
  // and the column counts the bytes since the last LF.
  Failure fail_at_offset(std::string_view message, std::size_t offset) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t at = 0; at < offset;) {
      const void* lf = std::memchr(text_ + at, '\n', offset - at);
      if (lf == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const char*>(lf) - text_) + 1;
      ++line;
      line_start = at;
    }
    std::string text;
    text.reserve(message.size() + 32);
    text.append(message).append(" at line ");
    append_decimal(text, line);
    text.append(" column ");
    append_decimal(text, offset - line_start);
    return Failure(ReaderError{std::move(text), true});
  }
  // Names the last byte consumed.
  Failure fail_after(std::string_view message) const { return fail_at_offset(message, pos_); }
  // Names the byte at `offset`.
  Failure fail_at_byte(std::string_view message, std::size_t offset) const {
    return fail_at_offset(message, std::min(offset + 1, size_));
  }
  // Names the byte the reader is looking at.
  Failure fail_here(std::string_view message) const { return fail_at_byte(message, pos_); }
  Failure fail_eof(std::string_view message) const { return fail_at_offset(message, size_); }
  // A failure of the record reader or of a value kind, which knows no position: it is
  // placed after what has been consumed.
  void place(ReaderError& error) const {
    if (!error.placed) error = fail_after(error.message).error();
  }

  // After the opening bracket: `read` reads the structure from a source over it, and the
  // structure is closed.
  template <class Read>
  ReadResult<void> within_object(Read&& read);
  template <class Read>
  ReadResult<void> within_array(Read&& read);
  void close_object(ReadResult<void>& result);
  void close_array(ReadResult<void>& result);
  ReadResult<void> end_object();
  ReadResult<void> end_array();

  Failure invalid_type_here(std::string_view expected);
  ReadResult<std::string> describe_value();

  ReadResult<void> expect_ident(std::string_view rest);
  std::size_t scan_string(std::size_t at) const;
  ReadResult<std::string_view> parse_string();
  ReadResult<std::string_view> parse_escaped_string(std::size_t start);
  ReadResult<void> parse_escape();
  ReadResult<void> parse_unicode_escape();
  ReadResult<unsigned> decode_hex_escape();
  ReadResult<void> skip_string();
  ReadResult<void> skip_key_and_colon();

  ReadResult<JsonNumber> parse_number();
  ReadResult<JsonNumber> parse_number_tail(bool positive, std::uint64_t significand);
  ReadResult<JsonNumber> parse_long_integer(bool positive, std::uint64_t significand);
  ReadResult<JsonNumber> parse_decimal(bool positive, std::uint64_t significand, int exponent);
  ReadResult<JsonNumber> parse_exponent(bool positive, std::uint64_t significand, int exponent);
  ReadResult<JsonNumber> double_from_parts(bool positive, std::uint64_t significand, int exponent);
  ReadResult<void> skip_number();
  void skip_digits() {
    while (pos_ < size_ && is_digit(text_[pos_])) ++pos_;
  }

  const char* text_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::string scratch_;      // decoded strings that hold escapes
  std::string open_brackets_;  // the stack of a value being skipped
};

class JsonObjectSource {
 public:
  explicit JsonObjectSource(JsonReader& reader) : reader_(reader) {}
  ReadResult<std::optional<std::string_view>> next_key() { return reader_.next_key(first_); }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    if (auto colon = reader_.object_colon(); !colon) return colon;
    return reader_.read_value<K>(slot);
  }
  ReadResult<void> skip_value() {
    if (auto colon = reader_.object_colon(); !colon) return colon;
    return reader_.skip_value();
  }

 private:
  JsonReader& reader_;
  bool first_ = true;
};

class JsonArraySource {
 public:
  explicit JsonArraySource(JsonReader& reader) : reader_(reader) {}
  ReadResult<bool> next_element() { return reader_.next_element(first_); }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(slot);
  }

 private:
  JsonReader& reader_;
  bool first_ = true;
};

static_assert(KeySource<JsonObjectSource>);
static_assert(ValueSource<JsonArraySource>);

// ---------------------------------------------------------------------------------------
// Records and value kinds

template <class Read>
ReadResult<void> JsonReader::within_object(Read&& read) {
  ++pos_;
  JsonObjectSource source(*this);
  ReadResult<void> result = read(source);
  close_object(result);
  return result;
}

template <class Read>
ReadResult<void> JsonReader::within_array(Read&& read) {
  ++pos_;
  JsonArraySource source(*this);
  ReadResult<void> result = read(source);
  close_array(result);
  return result;
}

template <class R>
ReadResult<void> JsonReader::read_record(R& record) {
  const int c = peek_token();
  if (c < 0) return fail_eof(kEofValue);
  if (c == '{')
    return within_object([&](JsonObjectSource& source) { return read_keyed(source, record); });
  if (c == '[')
    return within_array([&](JsonArraySource& source) { return read_positional(source, record); });
  return invalid_type_here(record_expected<R>());
}

template <class K>
ReadResult<void> JsonReader::read_value(typename K::value_type& slot) {
  const int c = peek_token();
  if (c < 0) return fail_eof(kEofValue);
  if constexpr (is_optional_kind<K>) {
    if (c == 'n') {
      ++pos_;
      return expect_ident("ull");
    }
    return read_value<typename K::inner>(slot.emplace());
  } else if constexpr (is_record_kind<K>) {
    return read_record(slot);
  } else if constexpr (std::is_same_v<K, kind::Text>) {
    if (c != '"') return invalid_type_here(K::expected());
    ++pos_;
    auto text = parse_string();
    if (!text) return Failure(std::move(text.error()));
    store_text(slot, *text);
    return {};
  } else if constexpr (std::is_same_v<K, kind::U16>) {
    if (c != '-' && !is_digit(c)) return invalid_type_here(K::expected());
    auto number = parse_number();
    if (!number) return Failure(std::move(number.error()));
    if (number->kind == JsonNumber::Kind::kUnsigned && number->unsigned_value <= 0xFFFF) {
      slot = static_cast<std::uint16_t>(number->unsigned_value);
      return {};
    }
    std::string description;
    append_number_description(description, *number);
    ReaderError error = number->kind == JsonNumber::Kind::kDouble
                            ? invalid_type_error(description, K::expected())
                            : invalid_value_error(description, K::expected());
    place(error);
    return Failure(std::move(error));
  } else if constexpr (std::is_same_v<K, kind::Flag>) {
    if (c != 't' && c != 'f') return invalid_type_here(K::expected());
    ++pos_;
    slot = c == 't';
    return expect_ident(c == 't' ? "rue" : "alse");
  } else if constexpr (std::is_same_v<K, kind::Map>) {
    if (c != '{') return invalid_type_here(K::expected());
    return within_object([&](JsonObjectSource& source) { return read_map_entries(source, slot); });
  } else if constexpr (std::is_same_v<K, kind::Pair>) {
    if (c != '[') return invalid_type_here(K::expected());
    return within_array([&](JsonArraySource& source) { return read_pair_elements(source, slot); });
  } else {
    static_assert(is_list_kind<K>);
    if (c != '[') return invalid_type_here(K::expected());
    return within_array([&](JsonArraySource& source) {
      return read_list_elements<typename K::element>(source, slot);
    });
  }
}

// The structure is closed whatever its reader's outcome, so that a failure of the reader
// itself is placed after what the closing step could consume; a failure that already has
// its place wins over a closing failure.
void JsonReader::close_object(ReadResult<void>& result) {
  if (!result) {
    if (!result.error().placed) {
      static_cast<void>(end_object());
      place(result.error());
    }
    return;
  }
  if (auto end = end_object(); !end) result = Failure(std::move(end.error()));
}

void JsonReader::close_array(ReadResult<void>& result) {
  if (!result) {
    if (!result.error().placed) {
      static_cast<void>(end_array());
      place(result.error());
    }
    return;
  }
  if (auto end = end_array(); !end) result = Failure(std::move(end.error()));
}

ReadResult<void> JsonReader::end_object() {
  const int c = peek_token();
  if (c == '}') {
    ++pos_;
    return {};
  }
  if (c < 0) return fail_eof(kEofObject);
  return fail_here(c == ',' ? kTrailingComma : kTrailingCharacters);
}

ReadResult<void> JsonReader::end_array() {
  const int c = peek_token();
  if (c == ']') {
    ++pos_;
    return {};
  }
  if (c < 0) return fail_eof(kEofList);
  if (c == ',') {
    ++pos_;
    return fail_here(peek_token() == ']' ? kTrailingComma : kTrailingCharacters);
  }
  return fail_here(kTrailingCharacters);
}

ReadResult<std::optional<std::string_view>> JsonReader::next_key(bool& first) {
  int c = peek_token();
  if (c < 0) return fail_eof(kEofObject);
  if (c == '}') return std::nullopt;
  if (first) {
    first = false;
    if (c != '"') return fail_here(kKeyMustBeAString);
  } else if (c == ',') {
    ++pos_;
    c = peek_token();
    if (c < 0) return fail_eof(kEofValue);
    if (c == '}') return fail_here(kTrailingComma);
    if (c != '"') return fail_here(kKeyMustBeAString);
  } else {
    return fail_here(kExpectedObjectCommaOrEnd);
  }
  ++pos_;
  auto key = parse_string();
  if (!key) return Failure(std::move(key.error()));
  return ReadResult<std::optional<std::string_view>>(std::in_place, *key);
}

ReadResult<void> JsonReader::object_colon() {
  const int c = peek_token();
  if (c == ':') {
    ++pos_;
    return {};
  }
  if (c < 0) return fail_eof(kEofObject);
  return fail_here(kExpectedColon);
}

ReadResult<bool> JsonReader::next_element(bool& first) {
  int c = peek_token();
  if (c < 0) return fail_eof(kEofList);
  if (c == ']') return false;
  if (first) {
    first = false;
  } else if (c == ',') {
    ++pos_;
    c = peek_token();
    if (c < 0) return fail_eof(kEofValue);
    if (c == ']') return fail_here(kTrailingComma);
  } else {
    return fail_here(kExpectedListCommaOrEnd);
  }
  return true;
}

ReadResult<void> JsonReader::expect_end() {
  if (peek_token() >= 0) return fail_here(kTrailingCharacters);
  return {};
}

// "invalid type: U, expected E", placed after the value (before the bracket of an array or
// object); a value that is itself malformed reports its own syntax failure instead.
Failure JsonReader::invalid_type_here(std::string_view expected) {
  auto description = describe_value();
  if (!description) return Failure(std::move(description.error()));
  ReaderError error = invalid_type_error(*description, expected);
  place(error);
  return Failure(std::move(error));
}

ReadResult<std::string> JsonReader::describe_value() {
  const int c = pos_ < size_ ? static_cast<unsigned char>(text_[pos_]) : -1;
  switch (c) {
    case 'n':
    case 't':
    case 'f': {
      ++pos_;
      const std::string_view rest = c == 'n' ? "ull" : c == 't' ? "rue" : "alse";
      if (auto ident = expect_ident(rest); !ident) return Failure(std::move(ident.error()));
      return std::string(c == 'n' ? "null" : c == 't' ? "boolean `true`" : "boolean `false`");
    }
    case '"': {
      ++pos_;
      auto text = parse_string();
      if (!text) return Failure(std::move(text.error()));
      std::string description = "string ";
      tolvek::append_quoted_text(description, *text);
      return description;
    }
    case '[':
      return std::string("sequence");
    case '{':
      return std::string("map");
    default:
      if (c == '-' || is_digit(c)) {
        auto number = parse_number();
        if (!number) return Failure(std::move(number.error()));
        std::string description;
        append_number_description(description, *number);
        return description;
      }
      return fail_here(kExpectedValue);
  }
}

ReadResult<void> JsonReader::expect_ident(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ == size_) return fail_eof(kEofValue);
    if (text_[pos_++] != expected) return fail_after(kExpectedIdent);
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Strings

// The first byte at or after `at` that ends a plain run of string bytes: a double quote, a
// backslash or a control character; eight bytes at a time where the machine allows.
inline std::size_t JsonReader::scan_string(std::size_t at) const {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (at + 8 <= size_) {
      std::uint64_t word;
      std::memcpy(&word, text_ + at, 8);
      // Flipping bit 1 turns '"' into 0x20 and keeps every control character below 0x20,
      // so one test for bytes below 0x21 finds both; a second finds the backslash (zero
      // after the xor). A borrow can only flag bytes above a truly flagged one, so the
      // lowest flag is exact.
      const std::uint64_t quote_or_control = word ^ (kOnes * 0x02);
      const std::uint64_t backslash = word ^ (kOnes * '\\');
      const std::uint64_t hits = (((quote_or_control - kOnes * 0x21) & ~quote_or_control) |
                                  ((backslash - kOnes) & ~backslash)) &
                                 kHighs;
      if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits) >> 3);
      at += 8;
    }
  }
  while (at < size_) {
    const unsigned char c = static_cast<unsigned char>(text_[at]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    ++at;
  }
  return at;
}

// After the opening quote. The view lives in the text or in the scratch buffer, until the
// next string is read. A string without escapes, nearly every one, is a view of the text.
inline ReadResult<std::string_view> JsonReader::parse_string() {
  const std::size_t start = pos_;
  const std::size_t end = scan_string(start);
  if (end < size_ && text_[end] == '"') {
    pos_ = end + 1;
    return std::string_view(text_ + start, end - start);
  }
  pos_ = end;
  return parse_escaped_string(start);
}

// At the byte that ends the plain run of a string from `start`: the string is decoded into
// the scratch buffer.
ReadResult<std::string_view> JsonReader::parse_escaped_string(std::size_t start) {
  scratch_.clear();
  for (;;) {
    if (pos_ == size_) return fail_eof(kEofString);
    const char c = text_[pos_];
    scratch_.append(text_ + start, pos_ - start);
    if (c == '"') {
      ++pos_;
      return std::string_view(scratch_);
    }
    if (c != '\\') return fail_here(kControlCharacter);
    ++pos_;
    if (auto escape = parse_escape(); !escape) return Failure(std::move(escape.error()));
    start = pos_;
    pos_ = scan_string(pos_);
  }
}

ReadResult<void> JsonReader::parse_escape() {
  if (pos_ == size_) return fail_eof(kEofString);
  const char c = text_[pos_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      scratch_.push_back(c);
      return {};
    case 'b':
      scratch_.push_back('\b');
      return {};
    case 'f':
      scratch_.push_back('\f');
      return {};
    case 'n':
      scratch_.push_back('\n');
      return {};
    case 'r':
      scratch_.push_back('\r');
      return {};
    case 't':
      scratch_.push_back('\t');
      return {};
    case 'u':
      return parse_unicode_escape();
    default:
      return fail_at_byte(kInvalidEscape, pos_ - 1);
  }
}

ReadResult<unsigned> JsonReader::decode_hex_escape() {
  if (size_ - pos_ < 4) {
    pos_ = size_;
    return fail_eof(kEofString);
  }
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(static_cast<unsigned char>(text_[pos_]));
    if (digit < 0) return fail_here(kInvalidEscape);
    value = value * 16 + static_cast<unsigned>(digit);
    ++pos_;
  }
  return value;
}

// A code unit outside the surrogates stands for itself; a leading surrogate must be followed
// at once by a trailing one, and the pair stands for one character above U+FFFF.
ReadResult<void> JsonReader::parse_unicode_escape() {
  auto first = decode_hex_escape();
  if (!first) return Failure(std::move(first.error()));
  const unsigned lead = *first;
  if (lead >= 0xDC00 && lead <= 0xDFFF) return fail_after(kLoneLeadingSurrogate);
  if (lead < 0xD800 || lead > 0xDBFF) {
    append_utf8(scratch_, lead);
    return {};
  }
  for (char expected : {'\\', 'u'}) {
    if (pos_ == size_) return fail_eof(kEofString);
    if (text_[pos_++] != expected) return fail_after(kUnexpectedEndOfHexEscape);
  }
  auto second = decode_hex_escape();
  if (!second) return Failure(std::move(second.error()));
  const unsigned trail = *second;
  if (trail < 0xDC00 || trail > 0xDFFF) return fail_after(kLoneLeadingSurrogate);
  append_utf8(scratch_, 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00));
  return {};
}

// After the opening quote: the syntax of a string, nothing kept. Surrogates are not paired,
// and a control character is placed after the byte before it.
ReadResult<void> JsonReader::skip_string() {
  for (;;) {
    pos_ = scan_string(pos_);
    if (pos_ == size_) return fail_eof(kEofString);
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return {};
    }
    if (c != '\\') return fail_after(kControlCharacter);
    ++pos_;
    if (pos_ == size_) return fail_eof(kEofString);
    switch (text_[pos_++]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        break;
      case 'u':
        if (auto hex = decode_hex_escape(); !hex) return Failure(std::move(hex.error()));
        break;
      default:
        return fail_at_byte(kInvalidEscape, pos_ - 1);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Numbers

// At "-" or a digit. Without fraction and exponent a number that fits 64 bits is an integer
// ("-0" excepted); everything else is a double built from a 64-bit significand and a power
// of ten.
ReadResult<JsonNumber> JsonReader::parse_number() {
  bool positive = true;
  if (text_[pos_] == '-') {
    ++pos_;
    positive = false;
  }
  if (pos_ == size_) return fail_eof(kEofValue);
  const char c = text_[pos_++];
  std::uint64_t significand = 0;
  if (c == '0') {
    if (pos_ < size_ && is_digit(text_[pos_])) return fail_here(kInvalidNumber);
  } else if (is_digit(c)) {
    significand = static_cast<std::uint64_t>(c - '0');
    while (pos_ < size_ && is_digit(text_[pos_])) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (grows_past(significand, digit, UINT64_MAX)) return parse_long_integer(positive, significand);
      ++pos_;
      significand = significand * 10 + digit;
    }
  } else {
    return fail_at_byte(kInvalidNumber, pos_ - 1);
  }
  return parse_number_tail(positive, significand);
}

ReadResult<JsonNumber> JsonReader::parse_number_tail(bool positive, std::uint64_t significand) {
  if (pos_ < size_ && text_[pos_] == '.') return parse_decimal(positive, significand, 0);
  if (pos_ < size_ && (text_[pos_] == 'e' || text_[pos_] == 'E'))
    return parse_exponent(positive, significand, 0);
  JsonNumber number;
  if (positive) {
    number.unsigned_value = significand;
    return number;
  }
  // Two's complement negation: negative exactly when -significand fits 64 bits signed.
  const auto negated = static_cast<std::int64_t>(std::uint64_t{0} - significand);
  if (negated < 0) {
    number.kind = JsonNumber::Kind::kSigned;
    number.signed_value = negated;
  } else {
    number.kind = JsonNumber::Kind::kDouble;
    number.double_value = -static_cast<double>(significand);
  }
  return number;
}

// Integer digits that no longer fit the significand each count as one more power of ten.
ReadResult<JsonNumber> JsonReader::parse_long_integer(bool positive, std::uint64_t significand) {
  int exponent = 0;
  for (;;) {
    const int c = pos_ < size_ ? text_[pos_] : -1;
    if (is_digit(c)) {
      ++pos_;
      ++exponent;
    } else if (c == '.') {
      return parse_decimal(positive, significand, exponent);
    } else if (c == 'e' || c == 'E') {
      return parse_exponent(positive, significand, exponent);
    } else {
      return double_from_parts(positive, significand, exponent);
    }
  }
}

// At the point. Fraction digits that no longer fit the significand are dropped.
ReadResult<JsonNumber> JsonReader::parse_decimal(bool positive, std::uint64_t significand, int exponent) {
  ++pos_;
  const std::size_t first_digit = pos_;
  bool dropping = false;
  while (pos_ < size_ && is_digit(text_[pos_])) {
    const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
    ++pos_;
    if (dropping) continue;
    if (grows_past(significand, digit, UINT64_MAX)) {
      dropping = true;
      continue;
    }
    significand = significand * 10 + digit;
    --exponent;
  }
  if (pos_ == first_digit) return pos_ < size_ ? fail_here(kInvalidNumber) : fail_eof(kEofValue);
  if (pos_ < size_ && (text_[pos_] == 'e' || text_[pos_] == 'E'))
    return parse_exponent(positive, significand, exponent);
  return double_from_parts(positive, significand, exponent);
}

// At "e" or "E".
ReadResult<JsonNumber> JsonReader::parse_exponent(bool positive, std::uint64_t significand,
                                                  int exponent) {
  ++pos_;
  bool positive_exponent = true;
  if (pos_ < size_ && (text_[pos_] == '+' || text_[pos_] == '-')) {
    positive_exponent = text_[pos_] == '+';
    ++pos_;
  }
  if (pos_ == size_) return fail_eof(kEofValue);
  const char c = text_[pos_++];
  if (!is_digit(c)) return fail_at_byte(kInvalidNumber, pos_ - 1);
  int written = c - '0';
  while (pos_ < size_ && is_digit(text_[pos_])) {
    const int digit = text_[pos_] - '0';
    ++pos_;
    if (grows_past(written, digit, INT32_MAX)) {
      // An exponent beyond 32 bits: infinite unless the number is zero or the exponent
      // negative, in which case it is zero.
      if (significand != 0 && positive_exponent) return fail_after(kNumberOutOfRange);
      skip_digits();
      JsonNumber number;
      number.kind = JsonNumber::Kind::kDouble;
      number.double_value = positive ? 0.0 : -0.0;
      return number;
    }
    written = written * 10 + digit;
  }
  const std::int64_t total = std::int64_t{exponent} + (positive_exponent ? written : -std::int64_t{written});
  return double_from_parts(positive, significand,
                           static_cast<int>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX)));
}

ReadResult<JsonNumber> JsonReader::double_from_parts(bool positive, std::uint64_t significand,
                                                     int exponent) {
  const auto& powers = powers_of_ten();
  double value = static_cast<double>(significand);
  for (;;) {
    const std::int64_t magnitude = exponent < 0 ? -std::int64_t{exponent} : exponent;
    if (magnitude < static_cast<std::int64_t>(powers.size())) {
      const double power = powers[static_cast<std::size_t>(magnitude)];
      if (exponent >= 0) {
        value *= power;
        if (std::isinf(value)) return fail_after(kNumberOutOfRange);
      } else {
        value /= power;
      }
      break;
    }
    if (value == 0) break;
    if (exponent >= 0) return fail_after(kNumberOutOfRange);
    value /= 1e308;
    exponent += 308;
  }
  JsonNumber number;
  number.kind = JsonNumber::Kind::kDouble;
  number.double_value = positive ? value : -value;
  return number;
}

// At "-" or a digit: the syntax of a number, never its size. A number cut off right after
// its point or its exponent mark is an invalid number here.
ReadResult<void> JsonReader::skip_number() {
  if (text_[pos_] == '-') ++pos_;
  if (pos_ == size_) return fail_eof(kEofValue);
  const char c = text_[pos_++];
  if (c == '0') {
    if (pos_ < size_ && is_digit(text_[pos_])) return fail_here(kInvalidNumber);
  } else if (is_digit(c)) {
    skip_digits();
  } else {
    return fail_at_byte(kInvalidNumber, pos_ - 1);
  }
  if (pos_ < size_ && text_[pos_] == '.') {
    ++pos_;
    if (pos_ == size_ || !is_digit(text_[pos_])) return fail_here(kInvalidNumber);
    skip_digits();
  }
  if (pos_ < size_ && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < size_ && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ == size_) return fail_eof(kInvalidNumber);
    if (!is_digit(text_[pos_++])) return fail_after(kInvalidNumber);
    skip_digits();
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Skipping a value of any depth

// The end of the text can only be met here after a comma, where reading says the same.
ReadResult<void> JsonReader::skip_key_and_colon() {
  const int c = peek_token();
  if (c < 0) return fail_eof(kEofValue);
  if (c != '"') return fail_here(kKeyMustBeAString);
  ++pos_;
  if (auto key = skip_string(); !key) return key;
  return object_colon();
}

ReadResult<void> JsonReader::skip_value() {
  open_brackets_.clear();
  for (;;) {
    // A value starts here.
    const int c = peek_token();
    if (c < 0) return fail_eof(kEofValue);
    bool complete = true;
    switch (c) {
      case 'n':
      case 't':
      case 'f': {
        ++pos_;
        auto ident = expect_ident(c == 'n' ? "ull" : c == 't' ? "rue" : "alse");
        if (!ident) return ident;
        break;
      }
      case '"': {
        ++pos_;
        if (auto text = skip_string(); !text) return text;
        break;
      }
      case '[':
      case '{': {
        ++pos_;
        const int next = peek_token();
        if (next < 0) return fail_eof(c == '[' ? kEofList : kEofObject);
        if (next == (c == '[' ? ']' : '}')) {
          ++pos_;
          break;
        }
        open_brackets_.push_back(static_cast<char>(c));
        if (c == '{')
          if (auto key = skip_key_and_colon(); !key) return key;
        complete = false;
        break;
      }
      default:
        if (c != '-' && !is_digit(c)) return fail_here(kExpectedValue);
        if (auto number = skip_number(); !number) return number;
        break;
    }
    // After a complete value: close what ends here, up to the next value.
    while (complete) {
      if (open_brackets_.empty()) return {};
      const char open = open_brackets_.back();
      const int next = peek_token();
      if (next < 0) return fail_eof(open == '[' ? kEofList : kEofObject);
      if (next == ',') {
        ++pos_;
        if (open == '{')
          if (auto key = skip_key_and_colon(); !key) return key;
        complete = false;
      } else if (next == (open == '[' ? ']' : '}')) {
        ++pos_;
        open_brackets_.pop_back();
      } else {
        return fail_here(open == '[' ? kExpectedListCommaOrEnd : kExpectedObjectCommaOrEnd);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Text entry

}  // namespace

template <class R>
ReadResult<R> read_record_json(std::string_view text) {
  ReadResult<R> result(std::in_place);
  JsonReader reader(text);
  auto read = reader.read_record(*result);
  if (read) read = reader.expect_end();
  if (!read) result = Failure(std::move(read.error()));
  return result;
}

#define QARN_INSTANTIATE_JSON_READER(Record) \
  template ReadResult<Record> read_record_json(std::string_view);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_JSON_READER)
#undef QARN_INSTANTIATE_JSON_READER

}  // namespace qarn
