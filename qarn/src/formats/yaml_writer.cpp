#include "formats/yaml_writer.hpp"

#include <yaml.h>

#include <charconv>
#include <cstring>
#include <new>

#include "formats/utf8.hpp"

#include "records/record_text.hpp"

namespace qarn {

namespace {

// ---- Does a plain text resolve to another kind? ----------------------------------------
// The union of what YAML 1.1 readers (the reader of this library and the common Python one)
// and YAML 1.2 core readers resolve. Quoting a text needlessly costs two characters; failing
// to quote one changes its kind on reading.

bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

template <class Pred>
std::size_t span(std::string_view s, std::size_t at, Pred pred) {
  while (at < s.size() && pred(s[at])) ++at;
  return at;
}

template <class Pred>
bool all_of_from(std::string_view s, std::size_t at, Pred pred) {
  return at < s.size() && span(s, at, pred) == s.size();
}

bool digit_or_underscore(char c) { return is_digit(c) || c == '_'; }
bool hex_or_underscore(char c) { return is_hex(c) || c == '_'; }
bool octal_or_underscore(char c) { return (c >= '0' && c <= '7') || c == '_'; }
bool binary_or_underscore(char c) { return c == '0' || c == '1' || c == '_'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_binary(char c) { return c == '0' || c == '1'; }

std::size_t skip_sign(std::string_view s) {
  return !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
}

constexpr std::size_t kNoMatch = std::string_view::npos;

// (:[0-5]?[0-9])+ from `at`; the end of the match, or kNoMatch without one group.
std::size_t sexagesimal_tail(std::string_view s, std::size_t at) {
  std::size_t groups = 0;
  while (at < s.size() && s[at] == ':') {
    std::size_t k = at + 1;
    if (k >= s.size() || !is_digit(s[k])) return kNoMatch;
    k += (s[k] <= '5' && k + 1 < s.size() && is_digit(s[k + 1])) ? 2 : 1;
    at = k;
    ++groups;
  }
  return groups ? at : kNoMatch;
}

// ([eE][-+][0-9]+)? up to the end (YAML 1.1 wants the sign).
bool exponent_tail_11(std::string_view s, std::size_t at) {
  if (at == s.size()) return true;
  if (s[at] != 'e' && s[at] != 'E') return false;
  if (at + 1 >= s.size() || (s[at + 1] != '+' && s[at + 1] != '-')) return false;
  return all_of_from(s, at + 2, is_digit);
}

// ([eE][-+]?[0-9]+)? up to the end.
bool exponent_tail(std::string_view s, std::size_t at) {
  if (at == s.size()) return true;
  if (s[at] != 'e' && s[at] != 'E') return false;
  ++at;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  return all_of_from(s, at, is_digit);
}

bool yaml11_int(std::string_view s) {
  const std::string_view r = s.substr(skip_sign(s));
  if (r.empty()) return false;
  if (r.starts_with("0b")) return all_of_from(r, 2, binary_or_underscore);
  if (r.starts_with("0x")) return all_of_from(r, 2, hex_or_underscore);
  if (r == "0") return true;
  if (r[0] == '0') return all_of_from(r, 1, octal_or_underscore);
  if (!is_digit(r[0])) return false;
  const std::size_t digits = span(r, 1, digit_or_underscore);
  return digits == r.size() || sexagesimal_tail(r, digits) == r.size();
}

bool yaml11_float(std::string_view s) {
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return true;
  const std::size_t sign = skip_sign(s);
  const std::string_view r = s.substr(sign);
  if (r == ".inf" || r == ".Inf" || r == ".INF") return true;
  if (r.empty()) return false;
  if (r[0] == '.') {
    const std::size_t end = span(r, 1, digit_or_underscore);
    return sign == 0 && end > 1 && exponent_tail_11(r, end);
  }
  if (!is_digit(r[0])) return false;
  const std::size_t digits = span(r, 1, digit_or_underscore);
  if (digits < r.size() && r[digits] == '.')
    return exponent_tail_11(r, span(r, digits + 1, digit_or_underscore));
  const std::size_t tail = sexagesimal_tail(r, digits);
  return tail != kNoMatch && tail < r.size() && r[tail] == '.' &&
         span(r, tail + 1, digit_or_underscore) == r.size();
}

bool equals_folded(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = (s[i] >= 'A' && s[i] <= 'Z') ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Integers and floats as the reader of this library resolves them, bare infinities and NaNs
// included.
bool core_number(std::string_view s) {
  const std::string_view r = s.substr(skip_sign(s));
  if (r.empty()) return false;
  if (r.starts_with("0x")) return all_of_from(r, 2, is_hex);
  if (r.starts_with("0o")) return all_of_from(r, 2, is_octal);
  if (r.starts_with("0b")) return all_of_from(r, 2, is_binary);
  for (std::string_view word : {".inf", ".nan", "inf", "nan", "infinity"})
    if (equals_folded(r, word)) return true;
  const std::size_t digits = span(r, 0, is_digit);
  if (digits > 0) {
    if (digits < r.size() && r[digits] == '.')
      return exponent_tail(r, span(r, digits + 1, is_digit));
    return exponent_tail(r, digits);
  }
  if (r[0] != '.') return false;
  const std::size_t end = span(r, 1, is_digit);
  return end > 1 && exponent_tail(r, end);
}

bool is_word_in_three_cases(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  bool same = true, capitalised = true, upper = true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char up = static_cast<char>(lower[i] - 'a' + 'A');
    same = same && s[i] == lower[i];
    capitalised = capitalised && s[i] == (i == 0 ? up : lower[i]);
    upper = upper && s[i] == up;
  }
  return same || capitalised || upper;
}

bool resolves_to_other_kind(std::string_view s) {
  if (s.empty()) return true;
  // Every resolved form starts with one of these, which spares most texts the tests below.
  if (!is_digit(s[0]) && std::strchr("+-.~<=nNtTfFyYoOiI", s[0]) == nullptr) return false;
  if (s == "~" || s == "<<" || s == "=") return true;
  for (std::string_view word : {"null", "true", "false", "yes", "no", "on", "off", "y", "n"})
    if (is_word_in_three_cases(s, word)) return true;
  // Dates and timestamps all begin with a four-digit year and a dash.
  if (s.size() >= 5 && is_digit(s[0]) && is_digit(s[1]) && is_digit(s[2]) && is_digit(s[3]) &&
      s[4] == '-')
    return true;
  return yaml11_int(s) || yaml11_float(s) || core_number(s);
}

// ---- Can the emitter keep it plain? -------------------------------------------------------

// The UTF-8 sequence at `at` is one the emitter writes unescaped and that is no line break
// and no byte-order mark; `size` receives its length.
bool printable_non_break(std::string_view s, std::size_t at, std::size_t& size) {
  const auto byte = [&](std::size_t i) {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u;
  };
  const auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  const unsigned b0 = byte(0);
  if (b0 >= 0x20 && b0 <= 0x7E) {
    size = 1;
    return true;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
    return continuation(1) && (b0 > 0xC2 || byte(1) >= 0xA0);  // U+0085 is a break
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    if (!continuation(1) || !continuation(2)) return false;
    if (b0 == 0xE0 && byte(1) < 0xA0) return false;  // overlong
    if (b0 == 0xED) return byte(1) < 0xA0;           // surrogates
    if (b0 == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) return false;
    if (b0 == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return false;  // byte-order mark
    if (b0 == 0xEF && byte(1) == 0xBF && (byte(2) == 0xBE || byte(2) == 0xBF)) return false;
    return true;
  }
  // Control characters, DEL, and the four-byte sequences the emitter always escapes.
  return false;
}

bool plain_shape_allowed(std::string_view s) {
  if (std::strchr("-?:,[]{}#&*!|>'\"%@` ", s[0]) != nullptr) return false;
  if (s.starts_with("...")) return false;
  if (s.back() == ' ' || s.back() == ':') return false;
  for (std::size_t at = 0; at < s.size();) {
    const char c = s[at];
    if (c == ':' && s[at + 1] == ' ') return false;  // s.back() is not ':', so at + 1 exists
    if (c == '#' && s[at - 1] == ' ') return false;  // s[0] is not '#', so at >= 1
    std::size_t size = 1;
    if (!printable_non_break(s, at, size)) return false;
    at += size;
  }
  return true;
}

// ---- The sink -------------------------------------------------------------------------------


yaml_char_t* chars(std::string_view text) {
  return reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data()));
}

// Memory exhaustion, whether libyaml's own allocations or the output buffer's fail, ends the
// walk like any failure, and finish() then throws std::bad_alloc, as every other allocation
// of the library does, once no libyaml frame is on the stack.
class YamlSink {
 public:
  explicit YamlSink(std::string& out) : out_(out) {
    if (!yaml_emitter_initialize(&emitter_)) throw std::bad_alloc();
    yaml_emitter_set_output(&emitter_, append_output, this);
    yaml_emitter_set_unicode(&emitter_, 1);
    yaml_emitter_set_indent(&emitter_, 2);
    yaml_emitter_set_width(&emitter_, -1);
    yaml_emitter_set_break(&emitter_, YAML_LN_BREAK);
    yaml_event_t event;
    ok_ = initialised(yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING)) && emit(event) &&
          initialised(yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1)) &&
          emit(event);
  }
  YamlSink(const YamlSink&) = delete;
  YamlSink& operator=(const YamlSink&) = delete;
  ~YamlSink() {
    yaml_emitter_delete(&emitter_);
  }

  bool ok() const { return ok_; }

  std::expected<void, std::string> finish(bool walked) {
    yaml_event_t event;
    if (walked && ok_) {
      ok_ = initialised(yaml_document_end_event_initialize(&event, 1)) && emit(event) &&
            initialised(yaml_stream_end_event_initialize(&event)) && emit(event) && flushed();
    }
    if (ok_ && walked) return {};
    if (out_of_memory_) throw std::bad_alloc();
    if (error_.empty()) error_ = emitter_.problem ? emitter_.problem : "YAML emitter failure";
    return std::unexpected(error_);
  }

  bool begin_record(std::string_view) { return begin_mapping(YAML_BLOCK_MAPPING_STYLE); }
  bool end_record() { return end_mapping(); }
  KeyStep key(std::string_view key, ValueKind) {
    return text(key) ? KeyStep::write : KeyStep::stop;
  }
  bool text(std::string_view text) {
    return scalar(
        text, yaml_plain_allowed(text) ? YAML_PLAIN_SCALAR_STYLE : YAML_DOUBLE_QUOTED_SCALAR_STYLE);
  }
  bool number(std::uint16_t n) {
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    return scalar(std::string_view(digits, result.ptr), YAML_PLAIN_SCALAR_STYLE);
  }
  bool flag(bool b) { return scalar(b ? "true" : "false", YAML_PLAIN_SCALAR_STYLE); }
  bool begin_list(std::size_t count, ListKind) {
    return begin_sequence(count == 0 ? YAML_FLOW_SEQUENCE_STYLE : YAML_BLOCK_SEQUENCE_STYLE);
  }
  bool end_list() { return end_sequence(); }
  bool begin_pair() { return begin_sequence(YAML_BLOCK_SEQUENCE_STYLE); }
  bool end_pair() { return end_sequence(); }
  bool begin_map(std::size_t count) {
    return begin_mapping(count == 0 ? YAML_FLOW_MAPPING_STYLE : YAML_BLOCK_MAPPING_STYLE);
  }
  bool map_entry(std::string_view key, std::string_view value) { return text(key) && text(value); }
  bool end_map() { return end_mapping(); }

 private:
  static int append_output(void* data, unsigned char* buffer, std::size_t size) {
    auto* sink = static_cast<YamlSink*>(data);
    try {
      sink->out_.append(reinterpret_cast<const char*>(buffer), size);
    } catch (const std::bad_alloc&) {
      // No exception may pass through libyaml's frames; the emitter reports a writer error.
      sink->out_of_memory_ = true;
      return 0;
    }
    return 1;
  }

  // A failed emitter call: its memory error, and a full output buffer, are memory exhaustion.
  bool failed() {
    if (emitter_.error == YAML_MEMORY_ERROR) out_of_memory_ = true;
    return ok_ = false;
  }
  bool emit(yaml_event_t& event) { return yaml_emitter_emit(&emitter_, &event) ? true : failed(); }
  bool flushed() { return yaml_emitter_flush(&emitter_) ? true : failed(); }
  // An event that carries no text fails to initialise only for want of memory.
  bool initialised(int result) {
    if (result) return true;
    out_of_memory_ = true;
    return ok_ = false;
  }
  bool scalar(std::string_view text, yaml_scalar_style_t style) {
    yaml_event_t event;
    if (!yaml_scalar_event_initialize(&event, nullptr, nullptr, chars(text), static_cast<int>(text.size()), 1,
                                      1, style)) {
      // libyaml refuses a text that is not UTF-8 before it copies it; a text that is UTF-8
      // failed in the copy.
      if (is_utf8(text)) return initialised(0);
      error_ = "invalid UTF-8 in a text written as YAML";
      return ok_ = false;
    }
    return emit(event);
  }
  bool begin_mapping(yaml_mapping_style_t style) {
    yaml_event_t event;
    return initialised(yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, style)) &&
           emit(event);
  }
  bool end_mapping() {
    yaml_event_t event;
    return initialised(yaml_mapping_end_event_initialize(&event)) && emit(event);
  }
  bool begin_sequence(yaml_sequence_style_t style) {
    yaml_event_t event;
    return initialised(yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, style)) &&
           emit(event);
  }
  bool end_sequence() {
    yaml_event_t event;
    return initialised(yaml_sequence_end_event_initialize(&event)) && emit(event);
  }

  std::string& out_;
  yaml_emitter_t emitter_{};
  bool ok_ = false;
  bool out_of_memory_ = false;
  std::string error_;
};
static_assert(RecordSink<YamlSink>);

}  // namespace

bool yaml_plain_allowed(std::string_view text) {
  return !text.empty() && !resolves_to_other_kind(text) && plain_shape_allowed(text);
}

template <class Record>
std::expected<void, std::string> write_record_yaml(const Record& record, std::string& out) {
  YamlSink sink(out);
  const bool walked = sink.ok() && walk_record(record, sink);
  return sink.finish(walked);
}

#define QARN_INSTANTIATE_YAML(Record) \
  template std::expected<void, std::string> write_record_yaml(const Record&, std::string&);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_YAML)
#undef QARN_INSTANTIATE_YAML

}  // namespace qarn
