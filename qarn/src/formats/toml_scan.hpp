// The lexical steps of TOML that both ways of the TOML reader take: the document parser
// (toml_parser.cpp) and the line reader (toml_reader.cpp) read their texts through one
// Scanner, and each keeps only its own structure above it. So both step over exactly the same
// bytes, decode exactly the same escapes and read the same digits as the same number.
//
// A step that finds the text is not TOML returns a Fault, what it was reading, and leaves the
// cursor on the byte that the message points at: no more than a byte to return on the good
// path. The parser makes its message of it (scan_message); the line reader gives the text up to
// the parser, which then meets the same fault at the same place.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

#include "formats/utf8.hpp"
#include "records/record_text.hpp"

namespace qarn::toml {

constexpr bool is_bare_key_char(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Control characters other than tab, which no TOML text may hold outside of escapes.
constexpr bool is_control(int c) { return (c >= 0 && c < 0x20 && c != '\t') || c == 0x7f; }

// Bytes that the string and key loops pass over without looking further: one table lookup
// per byte instead of a chain of tests. Each class is exactly the bytes that its loop's own
// tests would step over by one, so the loops read the same text either way.
enum ByteClass : std::uint8_t {
  kBareKeyByte = 1,       // is_bare_key_char
  kPlainBasicByte = 2,    // ASCII, no control character, no quote, no backslash
  kPlainLiteralByte = 4,  // ASCII, no control character, no apostrophe
};
inline constexpr auto kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 0x80; ++c) {
    std::uint8_t bits = 0;
    if (is_bare_key_char(c)) bits |= kBareKeyByte;
    if (!is_control(c) && c != '"' && c != '\\') bits |= kPlainBasicByte;
    if (!is_control(c) && c != '\'') bits |= kPlainLiteralByte;
    classes[static_cast<std::size_t>(c)] = bits;
  }
  return classes;
}();

// The value of c as a digit of `base` (up to 16), or -1.
constexpr int digit_value(int c, int base) {
  int v = 99;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

// What a step was reading when the text stopped being TOML.
enum class Fault : std::uint8_t {
  basic_string,  // a byte that may not stand in the string, or the end of the text before its close
  ml_basic_string,
  literal_string,
  ml_literal_string,
  escape,             // a backslash followed by no escape
  unicode_4,          // \u without four hex digits for a scalar value
  unicode_8,          // \U likewise with eight
  integer_digit,      // an underscore that no digit follows, in an integer part
  float_digit,        // the same in a fraction or an exponent
  integer_too_large,  // a decimal integer above the largest 64-bit signed value
  integer_too_small,  // a negative one below the smallest
};

template <class T = void>
using Scanned = std::expected<T, Fault>;

// "invalid <label>", "expected <a>, <b>" and the reason, each on its own line when present.
std::string syntax_message(std::string_view label, std::initializer_list<std::string_view> expected,
                           std::string_view reason = {});
// The parse error's message for a fault.
std::string scan_message(Fault fault);

// A string's content: a view into the text, or, where an escape or a CRLF line end had to be
// rewritten, into the scanner's scratch room, which the next string read reuses.
struct Content {
  std::string_view text;
  bool copied = false;
};

// A cursor over one text with the steps that read it. The ways build on it and read its
// position and text directly.
class Scanner {
 protected:
  explicit Scanner(std::string_view text) : text_(text) {}

  // The byte at i, or -1 past the end of the text.
  int at(std::size_t i) const {
    return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1;
  }
  int cur() const { return at(pos_); }
  // The bytes from `start` to the cursor, which never lies past the end: no bounds to check,
  // so no call to substr on every string and key.
  std::string_view taken_since(std::size_t start) const {
    return {text_.data() + start, pos_ - start};
  }
  bool looking_at(std::string_view word) const {
    return text_.size() - pos_ >= word.size() &&
           std::memcmp(text_.data() + pos_, word.data(), word.size()) == 0;
  }

  // Steps over the bytes of `byte_class`.
  void skip_class(ByteClass byte_class) {
    while (pos_ < text_.size() &&
           (kByteClasses[static_cast<unsigned char>(text_[pos_])] & byte_class) != 0) {
      ++pos_;
    }
  }
  // Steps over plain basic-string bytes eight at a time: a word's bytes that are not plain
  // (and tab, which is) are flagged, and the lowest flag is exact, since a borrow of the
  // subtractions only runs from a flagged byte towards the later ones. From the first flagged
  // byte on, the byte class decides, so this stops where skip_class(kPlainBasicByte) stops.
  void skip_plain_basic() {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto zero_bytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    while (text_.size() - pos_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + pos_, 8);
      const std::uint64_t flagged = (word & kHigh) | ((word - kOnes * 0x20) & ~word & kHigh) |
                                    zero_bytes(word ^ (kOnes * '"')) |
                                    zero_bytes(word ^ (kOnes * '\\')) |
                                    zero_bytes(word ^ (kOnes * 0x7f));
      if (flagged != 0) {
        if constexpr (std::endian::native == std::endian::little) {
          pos_ += static_cast<std::size_t>(std::countr_zero(flagged)) / 8;
        }
        break;
      }
      pos_ += 8;
    }
    skip_class(kPlainBasicByte);
  }
  // Blanks: spaces and tabs.
  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // A line end (LF or CRLF) at the cursor, stepped over; false, and nothing taken, on any other
  // byte.
  bool take_line_end() {
    const int c = cur();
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
  // Lines that hold nothing but blanks, and the blanks before the next thing.
  void skip_blank_lines() {
    do {
      skip_blanks();
    } while (take_line_end());
  }
  // Blanks and line ends, as an array may hold them between its values.
  void skip_array_blanks() {
    for (;;) {
      const int c = cur();
      if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (!take_line_end()) {
        return;
      }
    }
  }

  // The bare key at the cursor, stepped over; empty where none starts.
  std::string_view bare_key() {
    const std::size_t start = pos_;
    skip_class(kBareKeyByte);
    return taken_since(start);
  }

  // Each string step starts on the opening delimiter, puts the content into `out` and leaves
  // the cursor after the closing delimiter.
  Scanned<> basic_string(Content& out) {
    ++pos_;
    Copy copy{pos_};
    for (;;) {
      skip_plain_basic();
      const int c = cur();
      if (c == '"') {
        break;
      }
      if (c == '\\') {
        copy_so_far(copy);
        if (const Scanned<> escaped = escape(false); !escaped) {
          return escaped;
        }
        copy.segment = pos_;
      } else if (c >= 0x80) {
        const std::size_t length = utf8_sequence(text_, pos_);
        if (length == 0) {
          return std::unexpected(Fault::basic_string);
        }
        pos_ += length;
      } else {
        return std::unexpected(Fault::basic_string);  // a control character or the end of the text
      }
    }
    out = finish(copy);
    ++pos_;
    return {};
  }

  Scanned<> literal_string(Content& out) {
    ++pos_;
    const std::size_t start = pos_;
    for (;;) {
      skip_class(kPlainLiteralByte);
      const int c = cur();
      if (c == '\'') {
        break;
      }
      if (c < 0x80) {
        return std::unexpected(Fault::literal_string);  // a control character or the end of the text
      }
      const std::size_t length = utf8_sequence(text_, pos_);
      if (length == 0) {
        return std::unexpected(Fault::literal_string);
      }
      pos_ += length;
    }
    out = {taken_since(start)};
    ++pos_;
    return {};
  }

  // A multi-line string: basic with the quote '"', where backslashes begin escapes, or
  // literal with the apostrophe, where they are plain bytes.
  Scanned<> ml_string(int quote, Content& out) {
    const Fault fault = quote == '"' ? Fault::ml_basic_string : Fault::ml_literal_string;
    pos_ += 3;
    take_line_end();  // a newline right after the opening delimiter is not part of the string
    Copy copy{pos_};
    for (;;) {
      const int c = cur();
      if (c == quote) {
        if (at_closing_delimiter(c)) {
          break;
        }
        continue;
      }
      if (c == '\\' && quote == '"') {
        copy_so_far(copy);
        if (const Scanned<> escaped = escape(true); !escaped) {
          return escaped;
        }
        copy.segment = pos_;
      } else if (c == '\r' && at(pos_ + 1) == '\n') {
        rewrite_crlf(copy);
      } else if (c >= 0x80) {
        const std::size_t length = utf8_sequence(text_, pos_);
        if (length == 0) {
          return std::unexpected(fault);
        }
        pos_ += length;
      } else if (c == '\n') {
        ++pos_;
      } else if (c < 0 || is_control(c)) {
        return std::unexpected(fault);
      } else {
        ++pos_;
      }
    }
    out = finish(copy);
    pos_ += 3;
    return {};
  }

  // Digits with single underscores between them, from a digit at the cursor; an underscore
  // that no digit follows is `fault`, at the byte after it.
  Scanned<> digit_run(Fault fault) {
    for (;;) {
      if (is_digit(cur())) {
        ++pos_;
      } else if (cur() == '_' && is_digit(at(pos_ + 1))) {
        pos_ += 2;
      } else if (cur() == '_') {
        ++pos_;
        return std::unexpected(fault);
      } else {
        return {};
      }
    }
  }
  // The integer part of a decimal number, from a digit at the cursor. A leading zero stands
  // alone; what follows it is for the caller to judge.
  Scanned<> integer_part() {
    if (cur() == '0') {
      ++pos_;
      return {};
    }
    return digit_run(Fault::integer_digit);
  }
  // The magnitude of the integer part in text_[start, end), which may begin with a sign; a
  // fault at `start` where a 64-bit signed integer of that sign cannot hold it.
  Scanned<std::uint64_t> decimal_magnitude(std::size_t start, std::size_t end, bool negative) {
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (std::size_t i = start; i < end; ++i) {
      const int c = at(i);
      if (!is_digit(c)) {
        continue;
      }
      const auto d = static_cast<std::uint64_t>(c - '0');
      if (magnitude > (limit - d) / 10) {
        pos_ = start;
        return std::unexpected(negative ? Fault::integer_too_small : Fault::integer_too_large);
      }
      magnitude = magnitude * 10 + d;
    }
    return magnitude;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // Strings whose content had to be rewritten, and a float's digits on their way to a number.
  std::string scratch_;

 private:
  // A string's content as it is read: a view into the text until an escape or a CRLF line end
  // has to be rewritten, from then on a copy built in scratch_.
  struct Copy {
    std::size_t segment;  // start of the bytes not yet copied
    bool copying = false;
  };

  void copy_so_far(Copy& copy) {
    if (!copy.copying) {
      scratch_.clear();
      copy.copying = true;
    }
    scratch_.append(text_, copy.segment, pos_ - copy.segment);
  }
  void rewrite_crlf(Copy& copy) {
    copy_so_far(copy);
    scratch_ += '\n';
    pos_ += 2;
    copy.segment = pos_;
  }
  Content finish(Copy& copy) {
    if (!copy.copying) {
      return {taken_since(copy.segment)};
    }
    copy_so_far(copy);
    return {scratch_, true};
  }
  // On a run of the quote inside a multi-line string: takes what of it is content and tells
  // whether the closing three follow, leaving the cursor on them.
  bool at_closing_delimiter(int quote) {
    std::size_t run = 0;
    while (at(pos_ + run) == quote) {
      ++run;
    }
    if (run < 3) {
      pos_ += run;
      return false;
    }
    // Up to two quotes may end the content right before the closing three.
    pos_ += std::min<std::size_t>(run, 5) - 3;
    return true;
  }

  // On a backslash: appends what the escape stands for to scratch_ and steps over it. In a
  // multi-line string a backslash that ends a line takes the line end and the blanks around
  // it away.
  Scanned<> escape(bool multiline) {
    const std::size_t at_char = pos_ + 1;
    const int c = at(at_char);
    if (const char simple = simple_escape(c); simple != 0) {
      scratch_ += simple;
      pos_ = at_char + 1;
      return {};
    }
    if (c == 'u' || c == 'U') {
      const int count = c == 'u' ? 4 : 8;
      const std::size_t first = at_char + 1;
      pos_ = first;
      std::uint32_t code = 0;
      for (int i = 0; i < count; ++i) {
        const int d = digit_value(at(first + static_cast<std::size_t>(i)), 16);
        if (d < 0) {
          return std::unexpected(c == 'u' ? Fault::unicode_4 : Fault::unicode_8);
        }
        code = code * 16 + static_cast<std::uint32_t>(d);
      }
      if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::unexpected(c == 'u' ? Fault::unicode_4 : Fault::unicode_8);
      }
      append_utf8(scratch_, code);
      pos_ = first + static_cast<std::size_t>(count);
      return {};
    }
    if (multiline && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      std::size_t p = at_char;
      while (at(p) == ' ' || at(p) == '\t') {
        ++p;
      }
      if (at(p) == '\n' || (at(p) == '\r' && at(p + 1) == '\n')) {
        for (;;) {
          const int d = at(p);
          if (d == ' ' || d == '\t' || d == '\n') {
            ++p;
          } else if (d == '\r' && at(p + 1) == '\n') {
            p += 2;
          } else {
            break;
          }
        }
        pos_ = p;
        return {};
      }
    }
    pos_ = at_char;
    return std::unexpected(Fault::escape);
  }
  // The byte that a one-letter escape stands for; 0 where the letter begins none.
  static constexpr char simple_escape(int c) {
    switch (c) {
      case 'b': return '\b';
      case 't': return '\t';
      case 'n': return '\n';
      case 'f': return '\f';
      case 'r': return '\r';
      case '"': return '"';
      case '\\': return '\\';
      default: return 0;
    }
  }
};

}  // namespace qarn::toml
