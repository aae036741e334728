/*
 * Tests the TOML parser in three groups. The first is conformance: the toml-test suite's file list
 * gives the cases, each valid document must parse, and a small local JSON reader loads the tagged
 * content that compare walks against the parsed Document, while each invalid document must be
 * refused with a one-byte or end-of-text span. The second group covers the document model: key
 * order, section and key spans, scalar notations, when strings stay views of the input, surrogate
 * escapes and large tables. The third compares render_error output for many faulty inputs, checks
 * the nesting limit, and parses every cut and every single-byte change of one document. The
 * streaming and loaded record readers are also checked against the parser.
 */
#include "formats/toml_parser.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/toml_reader.hpp"
#include "records/pool_record.hpp"
#include "records/record_text.hpp"

namespace qarn::toml {
namespace {

// The suite is part of the repository's test data, so a fresh clone runs it.
const std::string kSuite = QARN_SOURCE_DIR "/qarn/tests/data/conformance/toml-test/";

// Cases of the suite that are not run, each with its reason. None at present: every TOML 1.0
// case is run.
const std::map<std::string, std::string> kSkipped = {};

// A file of the suite that cannot be read fails the test: read as empty, it could pass unseen.
std::string read_file(const std::string& path) {
  // Binary mode keeps carriage returns and every other byte exactly as stored, which the CRLF
  // cases of the suite depend on.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// --- A small JSON reader, enough for the suite's tagged content: objects, arrays, strings.

struct Json {
  // A struct rather than std::pair: a pair of an incomplete type trips some standard
  // libraries under clang.
  struct Member;
  // Only one of text, members or elements is filled, according to the type; members keep the order
  // of the JSON text.
  enum class Type { object, array, string } type = Type::string;
  std::string text;
  std::vector<Member> members;
  std::vector<Json> elements;

  // Returns the first member with the given name, or nullptr when there is none.
  const Json* member(std::string_view key) const;
  // {"type": T, "value": V} with both strings stands for one scalar.
  bool is_scalar() const;
};

struct Json::Member {
  std::string name;
  Json value;
};

const Json* Json::member(std::string_view key) const {
  for (const auto& entry : members) {
    if (entry.name == key) {
      return &entry.value;
    }
  }
  return nullptr;
}

// An object counts as a scalar only with exactly the two members "type" and "value" and both of
// them strings, so an object carrying these names plus another key is compared as a table.
bool Json::is_scalar() const {
  const Json* type = member("type");
  const Json* value = member("value");
  return this->type == Type::object && members.size() == 2 && type != nullptr &&
         value != nullptr && type->type == Type::string && value->type == Type::string;
}

// A recursive descent reader over a view that must outlive it; i_ is the only state and moves
// forward only. It accepts just objects, arrays and strings, and a number, true, false or null
// makes read fail.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Succeeds only if one value parses and nothing but whitespace follows it.
  bool read(Json& out) {
    if (!value(out)) {
      return false;
    }
    skip();
    return i_ == text_.size();
  }

 private:
  void skip() {
    while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\r' ||
                                 text_[i_] == '\n')) {
      ++i_;
    }
  }
  // Needs four bytes left, and from_chars must consume all four as hex, so "00e9" gives 0xE9 while
  // "12G4" stops at the G and fails. i_ moves past the four bytes either way.
  bool hex4(std::uint32_t& code) {
    if (text_.size() - i_ < 4) {
      return false;
    }
    auto result = std::from_chars(text_.data() + i_, text_.data() + i_ + 4, code, 16);
    i_ += 4;
    return result.ptr == text_.data() + i_;
  }
  // Expects i_ on the opening quote and leaves it just past the closing one; escapes are decoded
  // into out as UTF-8.
  bool string(std::string& out) {
    ++i_;
    while (i_ < text_.size() && text_[i_] != '"') {
      if (text_[i_] != '\\') {
        out += text_[i_++];
        continue;
      }
      if (++i_ >= text_.size()) {
        return false;
      }
      const char c = text_[i_++];
      switch (c) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) {
            return false;
          }
          if (code >= 0xD800 && code < 0xDC00) {
            std::uint32_t low = 0;
            if (text_.substr(i_, 2) != "\\u" || (i_ += 2, !hex4(low))) {
              return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, code);
          break;
        }
        default: out += c; break;  // the quote, the backslash and the slash
      }
    }
    if (i_ >= text_.size()) {
      return false;
    }
    ++i_;
    return true;
  }
  // The first non-blank byte chooses the kind. After an element or member, only a comma or the
  // matching close bracket may follow.
  bool value(Json& out) {
    skip();
    if (i_ >= text_.size()) {
      return false;
    }
    const char open = text_[i_];
    if (open == '"') {
      out.type = Json::Type::string;
      return string(out.text);
    }
    if (open != '{' && open != '[') {
      return false;
    }
    const char close = open == '{' ? '}' : ']';
    out.type = open == '{' ? Json::Type::object : Json::Type::array;
    ++i_;
    skip();
    // An empty object or array closes at once, before any key or element is required.
    if (i_ < text_.size() && text_[i_] == close) {
      ++i_;
      return true;
    }
    for (;;) {
      if (open == '{') {
        std::string key;
        skip();
        if (i_ >= text_.size() || text_[i_] != '"' || !string(key)) {
          return false;
        }
        skip();
        if (i_ >= text_.size() || text_[i_++] != ':') {
          return false;
        }
        // The member is appended first so that its value is parsed in place inside the vector.
        out.members.push_back({std::move(key), Json{}});
        if (!value(out.members.back().value)) {
          return false;
        }
      } else {
        out.elements.emplace_back();
        if (!value(out.elements.back())) {
          return false;
        }
      }
      skip();
      if (i_ >= text_.size()) {
        return false;
      }
      const char c = text_[i_++];
      if (c == close) {
        return true;
      }
      if (c != ',') {
        return false;
      }
    }
  }

  std::string_view text_;
  std::size_t i_ = 0;
};

// --- Comparison of a parsed item with its tagged content; empty when they agree.

bool read_date_time(const std::string& text, DateTime& out) {
  // Reads the suite's date-time text into out. An optional date comes first, then after a 'T' a
  // required time, with optional fraction digits and an offset of "Z" or a sign and hh:mm. A date
  // standing alone ends the read successfully. Returns false on a shape it cannot read.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  std::size_t i = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) == 3) {
    out.has_date = true;
    out.year = static_cast<std::uint16_t>(year);
    out.month = static_cast<std::uint8_t>(month);
    out.day = static_cast<std::uint8_t>(day);
    i = static_cast<std::size_t>(used);
    // Text such as "1979-05-27" ends right after the date and is a local date.
    if (i == text.size()) {
      return true;
    }
    if (text[i] != 'T') {
      return false;
    }
    ++i;
  }
  if (std::sscanf(text.c_str() + i, "%2d:%2d:%2d%n", &hour, &minute, &second, &used) != 3) {
    return false;
  }
  out.has_time = true;
  out.hour = static_cast<std::uint8_t>(hour);
  out.minute = static_cast<std::uint8_t>(minute);
  out.second = static_cast<std::uint8_t>(second);
  i += static_cast<std::size_t>(used);
  if (i < text.size() && text[i] == '.') {
    std::uint32_t scale = 100000000;
    // Fraction digits are placed by weight from tenths of a second down: ".5" adds 500000000
    // nanoseconds and ".999999" adds 999999000.
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      out.nanosecond += static_cast<std::uint32_t>(text[i] - '0') * scale;
      scale /= 10;
    }
  }
  if (i == text.size()) {
    return true;
  }
  // Any text left after the time is an offset.
  out.has_offset = true;
  if (text.substr(i) == "Z") {
    out.offset_is_z = true;
    return true;
  }
  int offset_hours = 0, offset_minutes = 0;
  // The sign at position i is skipped for sscanf and applied below: "-07:00" gives -420 minutes.
  if (std::sscanf(text.c_str() + i + 1, "%2d:%2d", &offset_hours, &offset_minutes) != 2) {
    return false;
  }
  const int total = offset_hours * 60 + offset_minutes;
  out.offset_minutes = static_cast<std::int16_t>(text[i] == '-' ? -total : total);
  return true;
}

// Returns an empty string when the node matches the tag and value, otherwise a message that names
// the expected and the found value.
std::string compare_scalar(const Node& node, const std::string& type, const std::string& value) {
  auto mismatch = [&](const std::string& got) {
    return "expected " + type + " " + value + ", got " + got;
  };
  if (type == "string") {
    if (node.kind() != Kind::string) {
      return mismatch("another kind");
    }
    return node.string() == value ? "" : mismatch(std::string(node.string()));
  }
  if (type == "integer") {
    std::int64_t expected = 0;
    // The suite writes integers in decimal, so a plain from_chars conversion is enough.
    std::from_chars(value.data(), value.data() + value.size(), expected);
    return node.kind() == Kind::integer && node.integer() == expected
               ? ""
               : mismatch(node.kind() == Kind::integer ? std::to_string(node.integer())
                                                       : "another kind");
  }
  if (type == "float") {
    if (node.kind() != Kind::floating_point) {
      return mismatch("another kind");
    }
    const double got = node.floating_point();
    bool agrees = false;
    // A NaN matches whatever its sign, while an infinity must carry the sign of the text.
    if (value == "nan" || value == "+nan" || value == "-nan") {
      agrees = std::isnan(got);
    } else if (value == "inf" || value == "+inf" || value == "-inf") {
      agrees = std::isinf(got) && std::signbit(got) == (value[0] == '-');
    } else {
      const double expected = std::strtod(value.c_str(), nullptr);
      // == treats -0.0 and 0.0 as equal, so the sign bit is compared as well.
      agrees = got == expected && std::signbit(got) == std::signbit(expected);
    }
    return agrees ? "" : mismatch(std::to_string(got));
  }
  if (type == "bool") {
    return node.kind() == Kind::boolean && node.boolean() == (value == "true") ? ""
                                                                               : mismatch("other");
  }
  // Any remaining tag names a date-time kind, and the parts read from the value must fit it:
  // "1979-05-27" fits only date-local, and a full date-time with an offset fits only datetime.
  DateTime expected;
  if (!read_date_time(value, expected)) {
    return "cannot read the expected date-time " + value;
  }
  const bool both = expected.has_date && expected.has_time;
  const bool kind_agrees = (type == "datetime" && both && expected.has_offset) ||
                           (type == "datetime-local" && both && !expected.has_offset) ||
                           (type == "date-local" && expected.has_date && !expected.has_time) ||
                           (type == "time-local" && !expected.has_date && expected.has_time);
  if (!kind_agrees) {
    return "unknown tag " + type + " for " + value;
  }
  if (node.kind() != Kind::date_time) {
    return mismatch("another kind");
  }
  // A "+00:00" in the text is written as "Z" by the suite; both mean UTC.
  DateTime got = node.date_time();
  // Only a zero offset not marked Z is changed, and only when the suite's value uses Z, so the two
  // spellings of UTC compare equal.
  if (got.has_offset && !got.offset_is_z && got.offset_minutes == 0 && expected.offset_is_z) {
    got.offset_is_z = true;
  }
  std::string shown;
  append_date_time(shown, got);
  return got == expected ? "" : mismatch(shown);
}

std::string compare(const Document& document, const Node& node, const Json& json,
                    const std::string& path) {
  // Walks the node and the tagged content together and returns the first disagreement, prefixed
  // with a path such as root.a[0].b.
  if (json.is_scalar()) {
    const std::string problem =
        compare_scalar(node, json.member("type")->text, json.member("value")->text);
    return problem.empty() ? "" : path + ": " + problem;
  }
  if (json.type == Json::Type::object) {
    if (!node.is_table_like()) {
      return path + ": expected a table";
    }
    // The entry counts must match before each parsed key is looked up in the JSON, so a missing
    // key or an extra key is caught by the count or by the lookup.
    if (node.size() != json.members.size()) {
      return path + ": expected " + std::to_string(json.members.size()) + " entries, got " +
             std::to_string(node.size());
    }
    for (const Node& entry : document.children(node)) {
      const Json* expected = json.member(entry.key());
      const std::string inner = path + "." + std::string(entry.key());
      if (expected == nullptr) {
        return inner + ": not expected";
      }
      if (std::string problem = compare(document, entry, *expected, inner); !problem.empty()) {
        return problem;
      }
    }
    return "";
  }
  if (json.type == Json::Type::array) {
    if (!node.is_array_like()) {
      return path + ": expected an array";
    }
    if (node.size() != json.elements.size()) {
      return path + ": expected " + std::to_string(json.elements.size()) + " elements";
    }
    std::size_t i = 0;
    for (const Node& element : document.children(node)) {
      const std::string inner = path + "[" + std::to_string(i) + "]";
      if (std::string problem = compare(document, element, json.elements[i++], inner);
          !problem.empty()) {
        return problem;
      }
    }
    return "";
  }
  return path + ": a bare JSON string in the tagged content";
}

// Reads the suite's case list and keeps the lines that start with prefix, end in ".toml" and are
// not in kSkipped.
std::vector<std::string> suite_cases(std::string_view prefix) {
  std::vector<std::string> cases;
  std::istringstream list(read_file(kSuite + "files-toml-1.0.0"));
  for (std::string line; std::getline(list, line);) {
    if (line.starts_with(prefix) && line.ends_with(".toml") && !kSkipped.contains(line)) {
      cases.push_back(line);
    }
  }
  return cases;
}

TEST(TomlConformance, ValidDocumentsParseToTheirTaggedContent) {
  const auto cases = suite_cases("valid/");
  // With the list missing, read_file flags a failure and there would be no cases; requiring more
  // than 150 cases keeps an empty run from passing.
  ASSERT_GT(cases.size(), 150u) << "the case list was not found in " << kSuite;
  for (const std::string& name : cases) {
    const std::string text = read_file(kSuite + name);
    const auto document = parse(text);
    if (!document) {
      ADD_FAILURE() << name << " was refused:\n"
                    << render_error(text, document.error().span, document.error().message);
      continue;
    }
    // Removes ".toml", which is 5 bytes, and adds ".json" to find the tagged content.
    const std::string json_name = name.substr(0, name.size() - 5) + ".json";
    Json expected;
    ASSERT_TRUE(JsonReader(read_file(kSuite + json_name)).read(expected)) << json_name;
    EXPECT_EQ(compare(*document, document->root(), expected, "root"), "") << name;
    // A record without required keys, which skips every key it does not have: where the
    // reader's streaming way reads one, its loading way reads the same.
    if (const auto fast = toml_ways::read_streaming<MemberFqdn>(text)) {
      const auto plain = toml_ways::read_loaded<MemberFqdn>(text);
      EXPECT_TRUE(plain && *plain == *fast) << name;
    }
  }
}

TEST(TomlConformance, InvalidDocumentsAreRefused) {
  const auto cases = suite_cases("invalid/");
  ASSERT_GT(cases.size(), 150u) << "the case list was not found in " << kSuite;
  for (const std::string& name : cases) {
    const std::string text = read_file(kSuite + name);
    const auto document = parse(text);
    // Both the document parser and the streaming record reader must refuse the text.
    EXPECT_FALSE(document.has_value()) << name << " was accepted";
    EXPECT_FALSE(toml_ways::read_streaming<MemberFqdn>(text)) << name << " was read line by line";
    if (!document) {
      // Every refusal points at one byte of the text, or at its very end.
      const Span span = document.error().span;
      EXPECT_TRUE(span.start < text.size() ? span.end == span.start + 1
                                           : span.start == text.size() && span.end == span.start)
          << name;
    }
  }
}

// --- The document model.

const Node* entry(const Document& document, const Node& table, std::string_view key) {
  // Returns the first child of table with this key, or nullptr.
  for (const Node& child : document.children(table)) {
    if (child.key() == key) {
      return &child;
    }
  }
  return nullptr;
}

Span span_of(std::string_view text, std::string_view first, std::string_view last) {
  // The span runs from the first occurrence of first to the end of the first occurrence of last
  // found at or after it. Both strings must be present in text.
  const std::size_t start = text.find(first);
  const std::size_t end = text.find(last, start) + last.size();
  return {start, end};
}

TEST(TomlDocument, TablesKeepTextOrderAndTheSpansOfTheirSections) {
  const std::string text =
      "title = \"T\"  # c\n"
      "owner.name = 'x'\n"
      "\n"
      "[server]\n"
      "host = \"h\"\n"
      "port = 8080\n"
      "\n"
      "[a.b]\n"
      "c = [1, 2]\n"
      "[empty]\n"
      "[[p]]\n"
      "q = {r = 1}\n"
      "[[p]]\n"
      "[a]\n";
  const auto parsed = parse(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  const Document& document = *parsed;
  const Node& root = document.root();

  std::vector<std::string_view> keys;
  for (const Node& child : document.children(root)) {
    keys.push_back(child.key());
  }
  // Keys keep the order in which they first appear in the text: "a", first named inside [a.b],
  // comes before "empty".
  EXPECT_EQ(keys, (std::vector<std::string_view>{"title", "owner", "server", "a", "empty", "p"}));
  // The root's span covers only its own key-value lines, from "title" to 'x', and not the sections
  // after them.
  EXPECT_EQ(root.span(), span_of(text, "title", "'x'"));

  const Node* owner = entry(document, root, "owner");
  EXPECT_EQ(owner->kind(), Kind::table);
  // A table made by a dotted key has no span of its own, only the span of its key.
  EXPECT_FALSE(owner->span());
  EXPECT_EQ(owner->key_span(), span_of(text, "owner", "owner"));
  EXPECT_EQ(entry(document, *owner, "name")->span(), span_of(text, "'x'", "'x'"));

  const Node* server = entry(document, root, "server");
  // A section's span runs from its header to the end of its last value and leaves out the blank
  // line that follows.
  EXPECT_EQ(server->span(), span_of(text, "[server]", "8080"));
  EXPECT_EQ(entry(document, *server, "host")->span(), span_of(text, "\"h\"", "\"h\""));
  EXPECT_EQ(entry(document, *server, "host")->key_span(), span_of(text, "host", "host"));
  EXPECT_EQ(entry(document, root, "empty")->span(), span_of(text, "[empty]", "[empty]"));

  // [a] opened after [a.b] gives the table its span, where it was first named.
  const Node* a = entry(document, root, "a");
  EXPECT_EQ(a->span(), span_of(text, "[a]\n", "[a]"));
  const Node* b = entry(document, *a, "b");
  EXPECT_EQ(b->span(), span_of(text, "[a.b]", "2]"));
  EXPECT_EQ(entry(document, *b, "c")->kind(), Kind::array);
  EXPECT_EQ(entry(document, *b, "c")->span(), span_of(text, "[1, 2]", "[1, 2]"));

  const Node* p = entry(document, root, "p");
  EXPECT_EQ(p->kind(), Kind::array_of_tables);
  ASSERT_EQ(p->size(), 2u);
  // The span of the array of tables runs from the first [[p]] to the end of the second, which is 5
  // bytes long.
  const std::size_t second = text.find("[[p]]", text.find("[[p]]") + 1);
  EXPECT_EQ(p->span(), (Span{text.find("[[p]]"), second + 5}));
  auto element = document.children(*p).begin();
  EXPECT_EQ(element->span(), span_of(text, "[[p]]", "1}"));
  const Node* q = entry(document, *element, "q");
  EXPECT_EQ(q->kind(), Kind::inline_table);
  EXPECT_EQ(q->span(), span_of(text, "{r = 1}", "{r = 1}"));
  ++element;
  // The second element has no entries, so its span is its header alone.
  EXPECT_EQ(element->span(), (Span{second, second + 5}));
  EXPECT_EQ(element->size(), 0u);
}

TEST(TomlDocument, RootSpanIsEmptyWithoutRootValues) {
  // None of these texts has a key-value pair at the root, so the root span is empty at 0.
  for (const std::string text : {"", "# only a comment\n", "\xEF\xBB\xBF[t]\nx = 1\n"}) {
    const auto document = parse(text);
    ASSERT_TRUE(document) << text;
    EXPECT_EQ(document->root().span(), (Span{0, 0})) << text;
  }
  // The byte-order mark is skipped, and positions still count from the first byte.
  const std::string text = "\xEF\xBB\xBFk = 1";
  const auto document = parse(text);
  ASSERT_TRUE(document);
  // "k = 1" is 5 bytes after the 3-byte mark, so the root span ends at 8 and the key sits at byte
  // 3.
  EXPECT_EQ(document->root().span(), (Span{0, 8}));
  EXPECT_EQ(document->children(document->root()).begin()->key_span(), (Span{3, 4}));
}

TEST(TomlDocument, ScalarsOfEveryNotation) {
  const std::string text =
      "i = [+99, -17, 0, 1_000, 0xDEAD_beef, 0o755, 0b1101, -9223372036854775808, "
      "0x7FFFFFFFFFFFFFFF]\n"
      "f = [1.5, -0.01, 5e+22, 6.626e-34, 1e-400, -0.0, 224_617.445_991]\n"
      "s = [inf, -inf, +nan, true, false]\n"
      "d = [1979-05-27T07:32:00Z, 1979-05-27 00:32:00.999999-07:00, 1979-05-27T07:32:00,\n"
      "     1979-05-27, 00:32:00.5, 2000-02-29t23:59:60.1234567899+05:30]\n";
  const auto parsed = parse(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  const Document& document = *parsed;
  auto values = [&](std::string_view key) {
    std::vector<const Node*> out;
    for (const Node& element : document.children(*entry(document, document.root(), key))) {
      out.push_back(&element);
    }
    return out;
  };

  std::vector<std::int64_t> integers;
  for (const Node* node : values("i")) {
    integers.push_back(node->integer());
  }
  EXPECT_EQ(integers, (std::vector<std::int64_t>{99, -17, 0, 1000, 0xDEADBEEF, 0755, 13,
                                                 INT64_MIN, INT64_MAX}));

  std::vector<double> floats;
  for (const Node* node : values("f")) {
    ASSERT_EQ(node->kind(), Kind::floating_point);
    floats.push_back(node->floating_point());
  }
  // 1e-400 is accepted and becomes 0.0, unlike 1e400, which fails as out of range in the failure
  // cases below.
  EXPECT_EQ(floats, (std::vector<double>{1.5, -0.01, 5e22, 6.626e-34, 0.0, -0.0, 224617.445991}));
  EXPECT_TRUE(std::signbit(floats[5]));

  const auto specials = values("s");
  EXPECT_TRUE(std::isinf(specials[0]->floating_point()) && specials[0]->floating_point() > 0);
  EXPECT_TRUE(std::isinf(specials[1]->floating_point()) && specials[1]->floating_point() < 0);
  EXPECT_TRUE(std::isnan(specials[2]->floating_point()));
  EXPECT_EQ(specials[3]->kind(), Kind::boolean);
  EXPECT_TRUE(specials[3]->boolean());
  EXPECT_FALSE(specials[4]->boolean());

  std::vector<std::string> dates;
  for (const Node* node : values("d")) {
    ASSERT_EQ(node->kind(), Kind::date_time);
    append_date_time(dates.emplace_back(), node->date_time());
  }
  // The printed form writes 'T' for both the space and the lowercase 't' separators, accepts
  // second 60 on a leap day, and keeps only nine fraction digits, so 1234567899 becomes 123456789.
  EXPECT_EQ(dates, (std::vector<std::string>{
                       "1979-05-27T07:32:00Z", "1979-05-27T00:32:00.999999-07:00",
                       "1979-05-27T07:32:00", "1979-05-27", "00:32:00.5",
                       "2000-02-29T23:59:60.123456789+05:30"}));
}

TEST(TomlDocument, StringsAreViewsUnlessTheyNeedRewriting) {
  const std::string text =
      "plain = \"abc\"\n"
      "literal = 'C:\\path'\n"
      "escaped = \"a\\tb\\u00e9\\U0001F600\\\"\"\n"
      "ml = \"\"\"\nline one\nline two\"\"\"\n"
      "ml_crlf = \"\"\"\r\none\r\ntwo\"\"\"\n"
      "ml_trim = \"\"\"one \\\n   \n   two\"\"\"\n"
      "ml_quotes = '''''x'''''\n"
      "\"quoted \\u0041\" = 1\n";
  const auto parsed = parse(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  const Document& document = *parsed;
  // A string is a view when its bytes lie inside the source text, and rewritten strings lie
  // elsewhere.
  auto in_text = [&](std::string_view view) {
    return view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size();
  };
  struct Expect {
    const char* key;
    const char* value;
    bool view;
  };
  // Strings that need no rewriting stay views, including a multiline string whose leading newline
  // is dropped. Escapes, CRLF line ends and a line-ending backslash force a rewritten copy.
  const Expect cases[] = {
      {"plain", "abc", true},
      {"literal", "C:\\path", true},
      {"escaped", "a\tb\xC3\xA9\xF0\x9F\x98\x80\"", false},
      {"ml", "line one\nline two", true},
      {"ml_crlf", "one\ntwo", false},
      {"ml_trim", "one two", false},
      {"ml_quotes", "''x''", true},
  };
  for (const Expect& c : cases) {
    const Node* node = entry(document, document.root(), c.key);
    ASSERT_NE(node, nullptr) << c.key;
    EXPECT_EQ(node->string(), c.value) << c.key;
    EXPECT_EQ(in_text(node->string()), c.view) << c.key;
  }
  const Node* quoted = entry(document, document.root(), "quoted A");
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->key_span(), span_of(text, "\"quoted", "0041\""));
}

// Escapes at both edges of the surrogate range: a surrogate is no character, and letting one
// through would leave text that is not UTF-8 for every later reader of the string.
TEST(TomlDocument, UnicodeEscapesRefuseSurrogates) {
  struct EscapeCase {
    const char* escape;
    const char* decoded;  // nullptr: refused
  };
  const EscapeCase cases[] = {
      {"\\uD7FF", "\xED\x9F\xBF"},
      {"\\uD800", nullptr},
      {"\\uDBFF", nullptr},
      {"\\uDC00", nullptr},
      {"\\uDFFF", nullptr},
      {"\\uE000", "\xEE\x80\x80"},
      {"\\U0000DFFF", nullptr},
      {"\\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"\\U00110000", nullptr},
  };
  // Each escape sits in a fresh "s = \"...\"" document, so the escape's backslash is at byte 5.
  for (const EscapeCase& c : cases) {
    const std::string text = std::string("s = \"") + c.escape + "\"\n";
    SCOPED_TRACE(text);
    const auto document = parse(text);
    if (c.decoded == nullptr) {
      ASSERT_FALSE(document);
      // The error points at the first digit of the escape.
      EXPECT_EQ(document.error().span, (Span{7, 8}));
      continue;
    }
    ASSERT_TRUE(document) << document.error().message;
    const Node* node = entry(*document, document->root(), "s");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->string(), c.decoded);
  }
}

TEST(TomlDocument, LargeTablesFindDuplicatesAnywhere) {
  std::string text;
  // Builds 20000 lines "kN = N", so each value is the number in its key.
  for (int i = 0; i < 20000; ++i) {
    const std::string number = std::to_string(i);
    text.append("k").append(number).append(" = ").append(number).append("\n");
  }
  const auto document = parse(text);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->root().size(), 20000u);
  // The node array outgrows its first reservation on the way: every entry survives the move.
  std::int64_t expected = 0;
  for (const Node& entry : document->children(document->root())) {
    ASSERT_EQ(entry.integer(), expected);
    ASSERT_EQ(entry.key().substr(1), std::to_string(expected));
    ++expected;
  }
  // The repeated key is the last line, far from the first k123, and must still be reported as a
  // duplicate.
  text += "k123 = 1\n";
  const auto repeated = parse(text);
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().message, "duplicate key `k123` in document root");
}

// --- Failures: message, position and the whole rendering.

struct FailureCase {
  // The complete expected output of render_error for text.
  std::string text;
  std::string rendered;
};

TEST(TomlFailure, RendersFiveLinesAtTheFailingByte) {
  const std::string ten_lines = "a = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nh = 8\ni = 9\n";
  // Each rendering gives the 1-based line and column of the span start, an empty gutter line, the
  // numbered source line, a caret line under the column, then one or two message lines: the
  // construct being read, followed by what was expected or found.
  const std::vector<FailureCase> cases = {
      // in a header's section
      {"[server]\nname = \"a\"\nport = 80 80\n",
       "TOML parse error at line 3, column 11\n  |\n3 | port = 80 80\n  |           ^\n"
       "expected newline, `#`\n"},
      {"[pool]\nname = 'p'\nname = 'q'\n",
       "TOML parse error at line 3, column 1\n  |\n3 | name = 'q'\n  | ^\n"
       "duplicate key `name` in table `pool`\n"},
      {"[a]\nx = 1\n[a]\n",
       "TOML parse error at line 3, column 1\n  |\n3 | [a]\n  | ^\n"
       "invalid table header\nduplicate key `a` in document root\n"},
      {"[[p]]\nn = 1\n[p]\n",
       "TOML parse error at line 3, column 1\n  |\n3 | [p]\n  | ^\n"
       "invalid table header\nduplicate key `p` in document root\n"},
      {"[a.b]\n[a.b]\n",
       "TOML parse error at line 2, column 1\n  |\n2 | [a.b]\n  | ^\n"
       "invalid table header\nduplicate key `b` in table `a`\n"},
      {"[t\nx = 1\n",
       "TOML parse error at line 1, column 3\n  |\n1 | [t\n  |   ^\n"
       "invalid table header\nexpected `.`, `]`\n"},
      // in implicit tables, made by dotted keys or named on the way in a header
      {"a.b = 1\na.b = 2\n",
       "TOML parse error at line 2, column 1\n  |\n2 | a.b = 2\n  | ^\n"
       "duplicate key `b` in table `a`\n"},
      {"[a.b]\nx = 1\n[a]\nb = 2\n",
       "TOML parse error at line 4, column 1\n  |\n4 | b = 2\n  | ^\n"
       "duplicate key `b` in table `a`\n"},
      {"[a.b]\n[a]\nb.c = 1\n",
       "TOML parse error at line 3, column 1\n  |\n3 | b.c = 1\n  | ^\n"
       "duplicate key `b`\n"},
      {"a = 1\na.b.c = 2\n",
       "TOML parse error at line 2, column 1\n  |\n2 | a.b.c = 2\n  | ^\n"
       "dotted key `a` attempted to extend non-table type (integer)\n"},
      {"x.y = 'v'\n[x.y.z]\n",
       "TOML parse error at line 2, column 1\n  |\n2 | [x.y.z]\n  | ^\n"
       "invalid table header\ndotted key `x.y` attempted to extend non-table type (string)\n"},
      {"x = {a = 1, a = 2}\n",
       "TOML parse error at line 1, column 13\n  |\n1 | x = {a = 1, a = 2}\n  |             ^\n"
       "duplicate key `a` in table `x`\n"},
      // at the end of the text: an empty span, one caret past the last character
      {"name = ",
       "TOML parse error at line 1, column 8\n  |\n1 | name = \n  |        ^\n"
       "invalid string\nexpected `\"`, `'`\n"},
      {"a = [1,\n",
       "TOML parse error at line 1, column 9\n  |\n1 | a = [1,\n  |         ^\n"
       "invalid array\nexpected `]`\n"},
      {"s = \"\"\"abc\ndef",
       "TOML parse error at line 2, column 4\n  |\n2 | def\n  |    ^\n"
       "invalid multiline basic string\nexpected `\"\"\"`\n"},
      // a line that ends after the equals sign, and an unquoted word
      {"a = 1\nb =\nc = 2\n",
       "TOML parse error at line 2, column 4\n  |\n2 | b =\n  |    ^\n"
       "invalid string\nexpected `\"`, `'`\n"},
      {"name = vs1\n",
       "TOML parse error at line 1, column 8\n  |\n1 | name = vs1\n  |        ^\n"
       "invalid string\nexpected `\"`, `'`\n"},
      // CRLF: the carriage return stays part of the shown line
      {"a = 1\r\nb = @\r\n",
       "TOML parse error at line 2, column 5\n  |\n2 | b = @\r\n  |     ^\n"
       "invalid string\nexpected `\"`, `'`\n"},
      {"a = 1\rb = 2\n",
       "TOML parse error at line 1, column 6\n  |\n1 | a = 1\rb = 2\n  |      ^\n"
       "expected newline, `#`\n"},
      // on line 10 or later the gutter widens
      {ten_lines + "[t]\nk = 0x\n",
       "TOML parse error at line 11, column 7\n   |\n11 | k = 0x\n   |       ^\n"
       "invalid hexadecimal integer\nexpected hexadecimal digit\n"},
      // after non-ASCII text the column counts characters ...
      {"name = \"h\xC3\xA9llo\" x\n",
       "TOML parse error at line 1, column 16\n  |\n1 | name = \"h\xC3\xA9llo\" x\n"
       "  |                ^\nexpected newline, `#`\n"},
      // ... except at a character of several bytes, where it counts bytes
      {"k = '\xC3\xA9' \xC3\xA9\n",
       "TOML parse error at line 1, column 10\n  |\n1 | k = '\xC3\xA9' \xC3\xA9\n  |          ^\n"
       "expected newline, `#`\n"},
      // values
      {"s = \"a\\qb\"\n",
       "TOML parse error at line 1, column 8\n  |\n1 | s = \"a\\qb\"\n  |        ^\n"
       "invalid escape sequence\nexpected `b`, `f`, `n`, `r`, `t`, `u`, `U`, `\\`, `\"`\n"},
      {"n = 9223372036854775808\n",
       "TOML parse error at line 1, column 5\n  |\n1 | n = 9223372036854775808\n  |     ^\n"
       "invalid integer\nnumber too large to fit in target type\n"},
      {"d = 2023-02-29\n",
       "TOML parse error at line 1, column 13\n  |\n1 | d = 2023-02-29\n  |             ^\n"
       "value is out of range\n"},
      {"f = 1e400\n",
       "TOML parse error at line 1, column 5\n  |\n1 | f = 1e400\n  |     ^\n"
       "value is out of range\n"},
      {"t = 07:32\n",
       "TOML parse error at line 1, column 10\n  |\n1 | t = 07:32\n  |          ^\n"
       "invalid time\nexpected `:`\n"},
      {"x = {a = 1,}\n",
       "TOML parse error at line 1, column 12\n  |\n1 | x = {a = 1,}\n  |            ^\n"
       "invalid inline table\nexpected key\n"},
      {"x = {a = 1\n",
       "TOML parse error at line 1, column 11\n  |\n1 | x = {a = 1\n  |           ^\n"
       "invalid inline table\nexpected `,`, `}`\n"},
      {"= 1\n",
       "TOML parse error at line 1, column 1\n  |\n1 | = 1\n  | ^\n"
       "invalid key\n"},
      {"a # c\n",
       "TOML parse error at line 1, column 3\n  |\n1 | a # c\n  |   ^\n"
       "expected `.`, `=`\n"},
      {"a = 1 # bell \x07\n",
       "TOML parse error at line 1, column 14\n  |\n1 | a = 1 # bell \x07\n  |              ^\n"
       "invalid comment\nexpected newline\n"},
      // each fault of the scanning steps that both ways share, at the byte where it stopped:
      // strings and their escapes (in a value and in a key), digits and magnitudes
      {"s = \"ab\x01" "c\"\n",
       "TOML parse error at line 1, column 8\n  |\n1 | s = \"ab\x01" "c\"\n  |        ^\n"
       "invalid basic string\nexpected `\"`\n"},
      {"s = \"abc\n",
       "TOML parse error at line 1, column 9\n  |\n1 | s = \"abc\n  |         ^\n"
       "invalid basic string\nexpected `\"`\n"},
      // DEL inside the first eight bytes of a string, which are stepped over as one word
      {"s = \"a\x7F" "bcdefgh\"\n",
       "TOML parse error at line 1, column 7\n  |\n1 | s = \"a\x7F" "bcdefgh\"\n  |       ^\n"
       "invalid basic string\nexpected `\"`\n"},
      {"s = 'ab\x01'\n",
       "TOML parse error at line 1, column 8\n  |\n1 | s = 'ab\x01'\n  |        ^\n"
       "invalid literal string\nexpected `'`\n"},
      {"k = 'a\xFF'\n",
       "TOML parse error at line 1, column 7\n  |\n1 | k = 'a\xFF'\n  |       ^\n"
       "invalid literal string\nexpected `'`\n"},
      {"s = '''a\nb\x01'''\n",
       "TOML parse error at line 2, column 2\n  |\n2 | b\x01'''\n  |  ^\n"
       "invalid multiline literal string\nexpected `'''`\n"},
      {"s = \"\"\"a\x7F\"\"\"\n",
       "TOML parse error at line 1, column 9\n  |\n1 | s = \"\"\"a\x7F\"\"\"\n  |         ^\n"
       "invalid multiline basic string\nexpected `\"\"\"`\n"},
      {"s = \"\\u12G4\"\n",
       "TOML parse error at line 1, column 8\n  |\n1 | s = \"\\u12G4\"\n  |        ^\n"
       "invalid unicode 4-digit hex code\n"},
      {"s = \"\\U00110000\"\n",
       "TOML parse error at line 1, column 8\n  |\n1 | s = \"\\U00110000\"\n  |        ^\n"
       "invalid unicode 8-digit hex code\n"},
      {"s = \"\\uD800\"\n",
       "TOML parse error at line 1, column 8\n  |\n1 | s = \"\\uD800\"\n  |        ^\n"
       "invalid unicode 4-digit hex code\n"},
      {"\"a\\qb\" = 1\n",
       "TOML parse error at line 1, column 4\n  |\n1 | \"a\\qb\" = 1\n  |    ^\n"
       "invalid escape sequence\nexpected `b`, `f`, `n`, `r`, `t`, `u`, `U`, `\\`, `\"`\n"},
      {"s = \"\"\"a\\ b\"\"\"\n",
       "TOML parse error at line 1, column 10\n  |\n1 | s = \"\"\"a\\ b\"\"\"\n  |          ^\n"
       "invalid escape sequence\nexpected `b`, `f`, `n`, `r`, `t`, `u`, `U`, `\\`, `\"`\n"},
      {"n = 1__2\n",
       "TOML parse error at line 1, column 7\n  |\n1 | n = 1__2\n  |       ^\n"
       "invalid integer\nexpected digit\n"},
      {"n = 1_\n",
       "TOML parse error at line 1, column 7\n  |\n1 | n = 1_\n  |       ^\n"
       "invalid integer\nexpected digit\n"},
      {"f = 1.5_\n",
       "TOML parse error at line 1, column 9\n  |\n1 | f = 1.5_\n  |         ^\n"
       "invalid floating-point number\nexpected digit\n"},
      {"f = 1e5__1\n",
       "TOML parse error at line 1, column 9\n  |\n1 | f = 1e5__1\n  |         ^\n"
       "invalid floating-point number\nexpected digit\n"},
      {"n = -9223372036854775809\n",
       "TOML parse error at line 1, column 5\n  |\n1 | n = -9223372036854775809\n  |     ^\n"
       "invalid integer\nnumber too small to fit in target type\n"},
  };
  // Each text must be refused, and its rendering must match byte for byte.
  for (const FailureCase& c : cases) {
    const auto document = parse(c.text);
    ASSERT_FALSE(document) << c.text;
    EXPECT_EQ(render_error(c.text, document.error().span, document.error().message), c.rendered)
        << c.text;
  }
}

TEST(TomlFailure, NestingBeyondTheLimitFailsCleanly) {
  // Builds 100000 levels of opening brackets or braces, far past the limit, so the parser must
  // stop with an error rather than descend that deep.
  for (char open : {'[', '{'}) {
    std::string deep = "a = ";
    for (int i = 0; i < 100000; ++i) {
      deep += open;
      if (open == '{') {
        deep += "b = ";
      }
    }
    const auto document = parse(deep);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().message, "recursion limit exceeded");
    // "a = " is 4 bytes, and each level adds 1 byte for '[' or 5 bytes for "{b = ", so the error
    // starts at the opening that goes one level past kNestingLimit.
    const std::size_t step = open == '[' ? 1 : 5;
    EXPECT_EQ(document.error().span.start, 4 + kNestingLimit * step);
  }
  // Exactly kNestingLimit levels must still parse.
  const std::string deepest =
      "a = " + std::string(kNestingLimit, '[') + std::string(kNestingLimit, ']');
  EXPECT_TRUE(parse(deepest));
}

TEST(TomlFailure, SpansOfRecordFailuresRenderWithTheirCarets) {
  // A span longer than one byte is underlined up to the length of the shown line.
  EXPECT_EQ(render_error("name = 'vs1'\n[t]\n", {0, 12}, "missing field `destination`"),
            "TOML parse error at line 1, column 1\n  |\n1 | name = 'vs1'\n  | ^^^^^^^^^^^^\n"
            "missing field `destination`\n");
  EXPECT_EQ(render_error("a = 1\nb = 2\n", {0, 11}, "m"),
            "TOML parse error at line 1, column 1\n  |\n1 | a = 1\n  | ^^^^^\nm\n");
  EXPECT_EQ(render_error("", {0, 0}, "missing field `name`"),
            "TOML parse error at line 1, column 1\n  |\n1 | \n  | ^\nmissing field `name`\n");
  EXPECT_EQ(render_error("[t]\nx = 'abc'\n", {8, 13}, "invalid type"),
            "TOML parse error at line 2, column 5\n  |\n2 | x = 'abc'\n  |     ^^^^^\n"
            "invalid type\n");
}

TEST(TomlFailure, NoInputCrashesTheReader) {
  // Every cut of a document that uses most of the grammar, and every single-byte change of
  // it to a byte that matters to some construct: each either parses or fails with a span
  // inside the text.
  const std::string text =
      "\xEF\xBB\xBF# c\r\nk = \"a\\u00e9\\n\" # x\n'l' . \"m\" = '''\nx''' \n"
      "n = [1_0, 0x1f, 1.5e-3, -inf, 1979-05-27T07:32:00.5+01:00, 07:32:00, {a = {b = []}}]\n"
      "[t . 'u']\nml = \"\"\"a\\\n  b\"\"\"\n[[v]]\nw.x = true\n";
  ASSERT_TRUE(parse(text));
  const char kBytes[] = "\0\"'[]{}.,=#\\\n\r \t_+-:eEZTx0\xC3\xFF";
  // Using sizeof - 1 drops only the terminating NUL, and the explicit length keeps the leading NUL
  // byte in the string.
  const std::string bytes(kBytes, sizeof kBytes - 1);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string prefix = text.substr(0, cut);
    const auto document = parse(prefix);
    if (!document) {
      EXPECT_LE(document.error().span.end, prefix.size());
      // The rendering is run for each refused prefix so that a span at the very end of a cut text
      // is rendered too.
      render_error(prefix, document.error().span, document.error().message);
    }
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (char b : bytes) {
      std::string changed = text;
      // Each byte of the text is replaced in turn by each byte of the list, one change per parse.
      changed[i] = b;
      const auto document = parse(changed);
      if (!document) {
        EXPECT_LE(document.error().span.end, changed.size());
      }
    }
  }
}

}  // namespace
}  // namespace qarn::toml
