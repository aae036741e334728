#include "formats/json_writer.hpp"

#include <array>
#include <charconv>
#include <cstdint>

namespace qarn {

namespace {

// For each byte, 0 when it stands as it is, else the letter of its short escape, or 'u' for
// the "\u00xx" form.
constexpr std::array<char, 256> kEscape = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 32; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char escape = kEscape[static_cast<unsigned char>(text[i])];
    if (escape == 0) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    if (escape == 'u') {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto code = static_cast<unsigned char>(text[i]);
      const char digits[6] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
      out.append(digits, sizeof digits);
    } else {
      const char digits[2] = {'\\', escape};
      out.append(digits, sizeof digits);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// A comma is due before a key or an element exactly when something stands since the last
// opening bracket; one flag tracks that at every depth, since a closing bracket always
// completes a value of the enclosing object or array.
class JsonSink {
 public:
  explicit JsonSink(std::string& out) : out_(out) {}

  bool begin_record(std::string_view) { return open('{'); }
  bool end_record() { return close('}'); }
  KeyStep key(std::string_view key, ValueKind) {
    separate();
    append_json_string(out_, key);
    out_ += ':';
    comma_due_ = false;
    return KeyStep::write;
  }
  bool text(std::string_view text) {
    separate();
    append_json_string(out_, text);
    return done();
  }
  bool number(std::uint16_t n) {
    separate();
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    out_.append(digits, result.ptr);
    return done();
  }
  bool flag(bool b) {
    separate();
    out_ += b ? std::string_view("true") : std::string_view("false");
    return done();
  }
  bool begin_list(std::size_t, ListKind) { return open('['); }
  bool end_list() { return close(']'); }
  bool begin_pair() { return open('['); }
  bool end_pair() { return close(']'); }
  bool begin_map(std::size_t) { return open('{'); }
  bool map_entry(std::string_view key, std::string_view value) {
    separate();
    append_json_string(out_, key);
    out_ += ':';
    append_json_string(out_, value);
    return done();
  }
  bool end_map() { return close('}'); }

 private:
  void separate() {
    if (comma_due_) out_ += ',';
  }
  bool done() {
    comma_due_ = true;
    return true;
  }
  bool open(char bracket) {
    separate();
    out_ += bracket;
    comma_due_ = false;
    return true;
  }
  bool close(char bracket) {
    out_ += bracket;
    return done();
  }

  std::string& out_;
  bool comma_due_ = false;
};
static_assert(RecordSink<JsonSink>);

}  // namespace

template <class Record>
std::expected<void, std::string> write_record_json(const Record& record, std::string& out) {
  JsonSink sink(out);
  walk_record(record, sink);
  return {};
}

#define QARN_INSTANTIATE_JSON(Record) \
  template std::expected<void, std::string> write_record_json(const Record&, std::string&);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_JSON)
#undef QARN_INSTANTIATE_JSON

}  // namespace qarn
