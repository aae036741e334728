#include "formats/toml_writer.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarn {

namespace {

// ---- Keys and strings ------------------------------------------------------------------------

bool is_bare_key_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// What a byte tells about the forms a string can take.
enum : std::uint8_t {
  kLineFeed = 1,
  kBackslash = 2,
  kControl = 4,  // below 32 but TAB and line feed, or DEL: rules out the literal form
  kTab = 8,
  kSingleQuote = 16,
  kDoubleQuote = 32,
};

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 32; ++c) table[c] = kControl;
  table[127] = kControl;
  table['\n'] = kLineFeed;
  table['\t'] = kTab;
  table['\\'] = kBackslash;
  table['\''] = kSingleQuote;
  table['"'] = kDoubleQuote;
  return table;
}();

// The basic form's escapes: 0 for a byte that stands as it is, the letter of a short escape,
// or 'u' for "\u" and four hexadecimal digits. The line feed is handled by the caller.
constexpr std::array<char, 256> kBasicEscape = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 32; ++c) table[c] = 'u';
  table[127] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

void append_basic_body(std::string& out, std::string_view text, bool multi_line) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char escape = kBasicEscape[static_cast<unsigned char>(text[i])];
    if (escape == 0 || (multi_line && text[i] == '\n')) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    if (escape == 'u') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto code = static_cast<unsigned char>(text[i]);
      const char digits[6] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
      out.append(digits, sizeof digits);
    } else {
      const char digits[2] = {'\\', escape};
      out.append(digits, sizeof digits);
    }
  }
  out.append(text.data() + run, text.size() - run);
}

void append_toml_string(std::string& out, std::string_view text) {
  std::uint8_t seen = 0;
  for (const char c : text) seen |= kClass[static_cast<unsigned char>(c)];
  const bool multi_line = (seen & kLineFeed) != 0;
  const bool literal = (seen & kBackslash) != 0 && (seen & kControl) == 0 &&
                       ((seen & kSingleQuote) == 0 ||
                        (text.find("'''") == std::string_view::npos && text.back() != '\''));
  if (literal) {
    const std::string_view delimiter = multi_line                   ? "'''"
                                       : (seen & kSingleQuote) != 0 ? "'''"
                                                                    : "'";
    out += delimiter;
    if (multi_line) out += '\n';
    out += text;
    out += delimiter;
    return;
  }
  if (multi_line) {
    out += "\"\"\"\n";
    append_basic_body(out, text, true);
    out += "\"\"\"";
    return;
  }
  out += '"';
  if ((seen & (kBackslash | kControl | kTab | kDoubleQuote)) == 0)
    out += text;
  else
    append_basic_body(out, text, false);
  out += '"';
}

void append_toml_key(std::string& out, std::string_view key) {
  bool bare = !key.empty();
  for (const char c : key) bare = bare && is_bare_key_byte(c);
  if (bare) {
    out += key;
    return;
  }
  out += '"';
  append_basic_body(out, key, false);
  out += '"';
}

// ---- The sink --------------------------------------------------------------------------------

// Renders one document. Each open table has a frame; the top table's side text is the output
// itself (past `start_`), every other table's is a text of its frame. A table's header and
// plain values go to its parent's side text, behind the parent's earlier sub-tables; its own
// sub-tables go to its own side text, which joins the parent's when the table closes. The top
// table's plain values are held apart and put in front of everything at the end.
class TomlSink {
 public:
  explicit TomlSink(std::string& out) : out_(out), start_(out.size()) {}

  bool begin_record(std::string_view) {
    if (depth_ == 0) {
      open_frame();
      return true;
    }
    const Frame& parent = current();
    if (parent.table_array) return open_table(*parent.table_array, true);
    return open_table(key_, false);
  }
  bool end_record() { return close_table(); }

  KeyStep key(std::string_view key, ValueKind kind) {
    key_ = key;
    switch (kind) {
      case ValueKind::text:
      case ValueKind::number:
      case ValueKind::flag:
      case ValueKind::optional_text:
        start_line();
        break;
      case ValueKind::record:
      case ValueKind::optional_record:
      case ValueKind::list:
      case ValueKind::map:
        // A list's line waits until its kind and length are known.
        break;
    }
    return KeyStep::write;
  }

  bool text(std::string_view text) {
    begin_value();
    append_toml_string(target(), text);
    return end_value();
  }
  bool number(std::uint16_t n) {
    begin_value();
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    target().append(digits, result.ptr);
    return end_value();
  }
  bool flag(bool b) {
    begin_value();
    target() += b ? std::string_view("true") : std::string_view("false");
    return end_value();
  }

  bool begin_list(std::size_t count, ListKind kind) {
    if (arrays_.empty()) {
      if (kind == ListKind::records && count > 0) {
        current().table_array = key_;
        return true;
      }
      start_line();
    } else {
      begin_value();
    }
    return open_array(count);
  }
  bool end_list() {
    if (arrays_.empty()) {
      current().table_array.reset();
      return true;
    }
    return close_array();
  }
  bool begin_pair() {
    begin_value();
    return open_array(2);
  }
  bool end_pair() { return close_array(); }

  bool begin_map(std::size_t) { return open_table(key_, false); }
  bool map_entry(std::string_view key, std::string_view value) {
    std::string& out = target();
    append_toml_key(out, key);
    out += " = ";
    append_toml_string(out, value);
    out += '\n';
    return true;
  }
  bool end_map() { return close_table(); }

 private:
  struct Frame {
    std::string side;  // the rendered sub-tables (unused for the top table)
    std::size_t path_size = 0;
    // The key of the non-empty list of records whose elements are being written.
    std::optional<std::string_view> table_array;
  };

  Frame& current() { return frames_[depth_ - 1]; }
  std::string& side_of(std::size_t depth) { return depth == 1 ? out_ : frames_[depth - 1].side; }
  // Where the current table's header and plain values go.
  std::string& target() { return depth_ == 1 ? top_values_ : side_of(depth_ - 1); }

  void open_frame() {
    if (frames_.size() == depth_) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.side.clear();
    frame.path_size = path_.size();
    frame.table_array.reset();
  }

  bool open_table(std::string_view key, bool array_element) {
    if (!path_.empty()) path_ += '.';
    append_toml_key(path_, key);
    std::string& out = side_of(depth_);
    // An empty line before every header, except the one that may open the document; the top
    // table's plain values, should there be any, bring their own separating line at the end.
    if (depth_ > 1 || out.size() > start_) out += '\n';
    out += array_element ? "[[" : "[";
    out += path_;
    out += array_element ? "]]\n" : "]\n";
    open_frame();
    return true;
  }

  bool close_table() {
    Frame& frame = current();
    --depth_;
    if (depth_ == 0) {
      finish();
      return true;
    }
    side_of(depth_) += frame.side;
    path_.resize(frames_[depth_ - 1].path_size);
    return true;
  }

  void finish() {
    if (top_values_.empty()) return;
    if (out_.size() == start_) {
      out_ += top_values_;
    } else {
      top_values_ += '\n';
      out_.insert(start_, top_values_);
    }
  }

  void start_line() {
    std::string& out = target();
    append_toml_key(out, key_);
    out += " = ";
  }

  bool open_array(std::size_t count) {
    target() += '[';
    arrays_.push_back(count);
    return true;
  }
  bool close_array() {
    const std::size_t count = arrays_.back();
    arrays_.pop_back();
    target() += count >= 2 ? std::string_view("\n]") : std::string_view("]");
    return end_value();
  }

  void begin_value() {
    if (!arrays_.empty() && arrays_.back() >= 2) target() += "\n    ";
  }
  bool end_value() {
    if (arrays_.empty())
      target() += '\n';
    else if (arrays_.back() >= 2)
      target() += ',';
    return true;
  }

  std::string& out_;
  const std::size_t start_;
  std::string top_values_;
  std::vector<Frame> frames_;  // kept beyond `depth_` so that their texts are reused
  std::size_t depth_ = 0;
  std::string path_;
  std::string_view key_;
  std::vector<std::size_t> arrays_;  // element counts of the open plain arrays
};
static_assert(RecordSink<TomlSink>);

}  // namespace

template <class Record>
std::expected<void, std::string> write_record_toml(const Record& record, std::string& out) {
  TomlSink sink(out);
  walk_record(record, sink);
  return {};
}

#define QARN_INSTANTIATE_TOML(Record) \
  template std::expected<void, std::string> write_record_toml(const Record&, std::string&);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_TOML)
#undef QARN_INSTANTIATE_TOML

}  // namespace qarn
