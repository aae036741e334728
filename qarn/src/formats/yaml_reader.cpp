// The YAML adapter of the record readers.
//
// libyaml's event parser loads the first document into one list of small events whose
// scalar texts share one arena, so that reading allocates nothing per event beyond what
// libyaml itself does. Every collection start knows where it ends, so a value under a key
// that a record does not have is passed over in one step, at any depth and without
// recursion. An alias is a jump to the anchored node's first event and back.
//
// Following aliases is bounded twice over. Each alias followed counts 1, and so does each
// event consumed while any alias is being followed; once the count passes 100 times the
// number of events of the document, the read fails. And each event consumed while following
// costs at least what reading it may build, at its peak (256 bytes, plus its text for a
// scalar); once that passes 16 times the length of the text plus 64 MiB, the read fails too.
// So a small text can make the reader neither walk nor build much more than it holds, however
// long its scalars. The 64 MiB are for sharing, the usual reason to write an anchor: records
// that take one list through an alias build several times the text that holds them (3,000
// virtual servers that share ten profiles are charged about 48 MB for a text of 400 KB), and
// read as the same text expanded by hand would.
//
// The 256 bytes were measured: a virtual server of its four required keys read through an
// alias is 10 events and about 2,300 bytes at the peak of its list's growth (a record of
// every kind was measured, and a list or map entry; a map entry whose value is an alias, one
// event, builds about 240 bytes, the most per event after the virtual server's 229).
//
// Nesting is bounded while loading: a collection that would open level 129 (the root
// collection is level 1) ends the loading, so that neither libyaml, whose scanner slows with
// the square of the flow nesting depth, nor the reader goes deeper.
#include "formats/yaml_reader.hpp"

#include <yaml.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "ltm/error_text.hpp"
#include "formats/record_reader.hpp"
#include "hashing/keyed_hash.hpp"
#include "records/ltm_record.hpp"
#include "records/record_text.hpp"

namespace qarn {
namespace {

using Failure = std::unexpected<ReaderError>;

constexpr std::string_view kUnknownAnchor = "unknown anchor";
constexpr std::string_view kRepetitionLimitExceeded = "repetition limit exceeded";
constexpr std::string_view kRecursionLimitExceeded = "recursion limit exceeded";
constexpr std::string_view kMoreThanOneDocument =
    "deserializing from YAML containing more than one document is not supported";
constexpr std::string_view kEndOfStream = "EOF while parsing a value";
constexpr std::string_view kNoProblemText = "libyaml parser failed but there is no error";
constexpr std::uint64_t kRepetitionsPerEvent = 100;
constexpr std::uint64_t kExpansionPerEvent = 256;
constexpr std::uint64_t kExpansionPerTextByte = 16;
constexpr std::uint64_t kExpansionAllowance = std::uint64_t{64} << 20;
constexpr std::size_t kMaxDepth = 128;
constexpr std::size_t kNoLink = SIZE_MAX;

constexpr std::string_view kNullTag = "tag:yaml.org,2002:null";
constexpr std::string_view kBoolTag = "tag:yaml.org,2002:bool";
constexpr std::string_view kIntTag = "tag:yaml.org,2002:int";
constexpr std::string_view kFloatTag = "tag:yaml.org,2002:float";

__extension__ typedef unsigned __int128 Wide;

void append_wide_decimal(std::string& out, Wide value) {
  char digits[40];
  char* start = digits + sizeof digits;
  do {
    *--start = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  out.append(start, digits + sizeof digits);
}

// ---------------------------------------------------------------------------------------
// The document

enum class EventType : std::uint8_t {
  kVoid,  // the one event of a text without a document
  kScalar,
  kAlias,
  kSequenceStart,
  kSequenceEnd,
  kMappingStart,
  kMappingEnd,
};

enum class Style : std::uint8_t { kPlain, kQuoted, kLiteral, kFolded };

// The standard tags that change how a scalar is described, a local tag ("!x", resolved like
// no tag for plain scalars), and every other tag.
enum class Tag : std::uint8_t { kNone, kNull, kBool, kInt, kFloat, kLocal, kOther };

struct Mark {
  std::size_t line = 0;
  std::size_t column = 0;
};

struct Event {
  EventType type;
  Style style = Style::kPlain;
  Tag tag = Tag::kNone;
  Mark mark;
  // Scalar: where its text starts in the arena. Alias: the position of the anchored node's
  // first event. Collection start: the position of its end event, or kNoLink when the
  // document stops before it.
  std::size_t link = 0;
  std::size_t size = 0;  // scalar: the length of its text
};

struct Document {
  std::vector<Event> events;
  std::string arena;
  // The failure that stopped the loading; a reader that runs past the last event meets it.
  std::optional<ReaderError> failure;
  // Whether anything but white space, comments and document end markers follows the first
  // document.
  bool more_documents = false;
  std::size_t text_size = 0;
};

// What following aliases may build from a text of `size` bytes, and what an event read
// through an alias is charged: its type, and the length of its text for a scalar.
std::uint64_t expansion_limit_of(std::size_t size) {
  return kExpansionPerTextByte * size + kExpansionAllowance;
}
std::uint64_t expansion_of(EventType type, std::size_t size) {
  return kExpansionPerEvent + (type == EventType::kScalar ? size : 0);
}

void append_position(std::string& out, Mark mark) {
  if (mark.line == 0 && mark.column == 0) return;
  out += " at line ";
  append_decimal(out, mark.line + 1);
  out += " column ";
  append_decimal(out, mark.column + 1);
}

Mark mark_of(const yaml_mark_t& mark) { return Mark{mark.line, mark.column}; }

// libyaml's memory error is memory exhaustion like any other, std::bad_alloc, and no reader
// message (libyaml's own problem text for it would read like a fault of the document).
ReaderError parse_error(const yaml_parser_t& parser) {
  if (parser.error == YAML_MEMORY_ERROR) throw std::bad_alloc();
  std::string text = parser.problem != nullptr ? parser.problem : std::string(kNoProblemText);
  const Mark problem = mark_of(parser.problem_mark);
  if (problem.line != 0 || problem.column != 0) {
    append_position(text, problem);
  } else if (parser.problem_offset != 0) {
    text += " at position ";
    append_decimal(text, parser.problem_offset);
  }
  if (parser.context != nullptr) {
    text += ", ";
    text += parser.context;
    const Mark context = mark_of(parser.context_mark);
    if (context.line != problem.line || context.column != problem.column) append_position(text, context);
  }
  return ReaderError{std::move(text), true};
}

Tag classify_tag(const yaml_char_t* tag) {
  if (tag == nullptr) return Tag::kNone;
  const std::string_view text(reinterpret_cast<const char*>(tag));
  if (text == kNullTag) return Tag::kNull;
  if (text == kBoolTag) return Tag::kBool;
  if (text == kIntTag) return Tag::kInt;
  if (text == kFloatTag) return Tag::kFloat;
  if (text.starts_with('!')) return Tag::kLocal;
  return Tag::kOther;
}

Style style_of(yaml_scalar_style_t style) {
  switch (style) {
    case YAML_PLAIN_SCALAR_STYLE:
      return Style::kPlain;
    case YAML_LITERAL_SCALAR_STYLE:
      return Style::kLiteral;
    case YAML_FOLDED_SCALAR_STYLE:
      return Style::kFolded;
    default:
      return Style::kQuoted;
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) {
    ready_ = yaml_parser_initialize(&parser_) != 0;
    if (ready_)
      yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                   text.size());
  }
  ~Parser() {
    if (ready_) yaml_parser_delete(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  bool ready() const { return ready_; }
  const yaml_parser_t& state() const { return parser_; }
  bool next(yaml_event_t& event) { return yaml_parser_parse(&parser_, &event) != 0; }

 private:
  yaml_parser_t parser_;
  bool ready_;
};

class EventGuard {
 public:
  explicit EventGuard(yaml_event_t& event) : event_(event) {}
  ~EventGuard() { yaml_event_delete(&event_); }
  EventGuard(const EventGuard&) = delete;
  EventGuard& operator=(const EventGuard&) = delete;

 private:
  yaml_event_t& event_;
};

// Events of the first document, stream and document markers dropped. An alias is resolved
// to its anchor's node when it is met, so it always reads the node most recently defined
// under its name before it.
class Loader {
 public:
  Loader(std::string_view text, Document& document) : parser_(text), document_(document) {
    document_.text_size = text.size();
    document_.events.reserve(text.size() / 16 + 4);
    document_.arena.reserve(text.size());
  }

  void load() {
    if (!parser_.ready()) {
      document_.failure = parse_error(parser_.state());
      return;
    }
    for (;;) {
      yaml_event_t event;
      if (!parser_.next(event)) {
        document_.failure = parse_error(parser_.state());
        return;
      }
      EventGuard guard(event);
      const Mark mark = mark_of(event.start_mark);
      switch (event.type) {
        case YAML_STREAM_START_EVENT:
        case YAML_DOCUMENT_START_EVENT:
          break;
        case YAML_NO_EVENT:
        case YAML_STREAM_END_EVENT:
          if (document_.events.empty()) push(EventType::kVoid, mark);
          return;
        case YAML_DOCUMENT_END_EVENT:
          document_.more_documents = another_document_follows();
          return;
        case YAML_ALIAS_EVENT: {
          const auto found =
              anchors_.find(std::string_view(reinterpret_cast<const char*>(event.data.alias.anchor)));
          if (found == anchors_.end()) {
            std::string text(kUnknownAnchor);
            append_position(text, mark);
            document_.failure = ReaderError{std::move(text), true};
            return;
          }
          push(EventType::kAlias, mark).link = found->second;
          break;
        }
        case YAML_SCALAR_EVENT: {
          const auto& scalar = event.data.scalar;
          define_anchor(scalar.anchor);
          Event& pushed = push(EventType::kScalar, mark);
          pushed.style = style_of(scalar.style);
          pushed.tag = classify_tag(scalar.tag);
          pushed.link = document_.arena.size();
          pushed.size = scalar.length;
          document_.arena.append(reinterpret_cast<const char*>(scalar.value), scalar.length);
          break;
        }
        case YAML_SEQUENCE_START_EVENT:
          if (!open(event.data.sequence_start.anchor, EventType::kSequenceStart, mark)) return;
          break;
        case YAML_MAPPING_START_EVENT:
          if (!open(event.data.mapping_start.anchor, EventType::kMappingStart, mark)) return;
          break;
        case YAML_SEQUENCE_END_EVENT:
          close(EventType::kSequenceEnd, mark);
          break;
        case YAML_MAPPING_END_EVENT:
          close(EventType::kMappingEnd, mark);
          break;
      }
    }
  }

 private:
  static std::string anchor_name(const yaml_char_t* anchor) {
    return std::string(reinterpret_cast<const char*>(anchor));
  }

  Event& push(EventType type, Mark mark) {
    Event& event = document_.events.emplace_back();
    event.type = type;
    event.mark = mark;
    return event;
  }

  void define_anchor(const yaml_char_t* anchor) {
    if (anchor != nullptr) anchors_.insert_or_assign(anchor_name(anchor), document_.events.size());
  }

  // False when the collection would be nested too deep: the loading stops there, and a reader
  // that gets that far meets the failure as it would a parse error.
  bool open(const yaml_char_t* anchor, EventType type, Mark mark) {
    if (open_.size() >= kMaxDepth) {
      document_.failure = ReaderError{std::string(kRecursionLimitExceeded), true};
      return false;
    }
    define_anchor(anchor);
    open_.push_back(document_.events.size());
    push(type, mark).link = kNoLink;
    return true;
  }

  void close(EventType type, Mark mark) {
    if (!open_.empty()) {
      document_.events[open_.back()].link = document_.events.size();
      open_.pop_back();
    }
    push(type, mark);
  }

  // Whatever follows the first document's end but the end of the stream (a document, even
  // an empty one, or text that does not parse) is a second document.
  bool another_document_follows() {
    yaml_event_t event;
    if (!parser_.next(event)) return true;
    EventGuard guard(event);
    return event.type != YAML_STREAM_END_EVENT;
  }

  Parser parser_;
  Document& document_;
  // Anchor names come from the text, so the table is keyed against flooding.
  std::unordered_map<std::string, std::size_t, tolvek::KeyedHash, std::equal_to<>> anchors_;
  std::vector<std::size_t> open_;
};

// ---------------------------------------------------------------------------------------
// Resolution of plain scalars and descriptions of nodes

bool is_null_word(std::string_view text) {
  return text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::optional<bool> parse_bool(std::string_view text) {
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  return std::nullopt;
}

// The scalar rules that the loading and the streaming way share, so that both read one record.
// A number or a flag reads from a plain scalar, or from a literal one tagged as such; the tag
// is asked for only then, as the streaming way resolves it on demand.
template <class TagOf>
bool reads_as(Tag wanted, Style style, TagOf tag_of) {
  return style == Style::kPlain || (style == Style::kLiteral && tag_of() == wanted);
}

// Whether a plain scalar stands for an absent optional value; nullopt when it is tagged null
// but is no null word.
std::optional<bool> plain_is_absent(Tag tag, std::string_view text) {
  if (tag == Tag::kNull) {
    if (!is_null_word(text)) return std::nullopt;
    return true;
  }
  return tag == Tag::kNone && (text.empty() || is_null_word(text));
}

constexpr int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// One or more digits of the radix, no sign, the value at most `max`.
std::optional<Wide> digits_value(std::string_view digits, unsigned radix, Wide max) {
  if (digits.empty()) return std::nullopt;
  Wide value = 0;
  for (char c : digits) {
    const auto digit = static_cast<unsigned>(digit_value(c));
    if (digit >= radix) return std::nullopt;
    if (value > (max - digit) / radix) return std::nullopt;
    value = value * radix + digit;
  }
  return value;
}

bool starts_with_sign(std::string_view text) {
  return !text.empty() && (text.front() == '+' || text.front() == '-');
}

// A decimal of two or more digits that starts with "0" ("00", "007", also after one sign)
// is text, not a number.
bool digits_but_not_number(std::string_view text) {
  if (starts_with_sign(text)) text.remove_prefix(1);
  if (text.size() < 2 || text.front() != '0') return false;
  for (char c : text.substr(1))
    if (!is_digit(c)) return false;
  return true;
}

struct RadixPrefix {
  std::string_view prefix;
  unsigned radix;
};
constexpr RadixPrefix kRadixPrefixes[] = {{"0x", 16}, {"0o", 8}, {"0b", 2}};

// An optional "+", then "0x", "0o" or "0b" and digits of that base, or decimal digits.
std::optional<Wide> parse_unsigned(std::string_view text, Wide max) {
  std::string_view unsigned_text = text;
  if (unsigned_text.starts_with('+')) unsigned_text.remove_prefix(1);
  for (const RadixPrefix& radix : kRadixPrefixes) {
    if (!unsigned_text.starts_with(radix.prefix)) continue;
    const std::string_view rest = unsigned_text.substr(2);
    if (starts_with_sign(rest)) return std::nullopt;
    return digits_value(rest, radix.radix, max);
  }
  if (starts_with_sign(unsigned_text) || digits_but_not_number(text)) return std::nullopt;
  return digits_value(unsigned_text, 10, max);
}

struct Integer {
  bool negative = false;
  Wide magnitude = 0;
  bool wide = false;  // needs 128 bits
};

// "-" followed by "0x", "0o" or "0b" and digits of that base, or a signed decimal; the
// magnitude at most `max_negative` below zero, or one less above it.
std::optional<Integer> parse_signed(std::string_view text, Wide max_negative) {
  for (const RadixPrefix& radix : kRadixPrefixes) {
    if (text.size() > 3 && text.front() == '-' && text.substr(1).starts_with(radix.prefix)) {
      if (auto magnitude = digits_value(text.substr(3), radix.radix, max_negative))
        return Integer{true, *magnitude};
      return std::nullopt;
    }
  }
  if (digits_but_not_number(text)) return std::nullopt;
  const bool negative = text.starts_with('-');
  if (starts_with_sign(text)) text.remove_prefix(1);
  auto magnitude = digits_value(text, 10, negative ? max_negative : max_negative - 1);
  if (!magnitude) return std::nullopt;
  return Integer{negative, *magnitude};
}

// The integer forms in their order: 64 bits unsigned, 64 bits signed, then the same in 128
// bits.
std::optional<Integer> parse_integer(std::string_view text) {
  constexpr Wide kMax64 = std::numeric_limits<std::uint64_t>::max();
  constexpr Wide kMinSigned64 = Wide{1} << 63;
  constexpr Wide kMax128 = ~Wide{0};
  constexpr Wide kMinSigned128 = Wide{1} << 127;
  if (auto value = parse_unsigned(text, kMax64)) return Integer{false, *value};
  if (auto value = parse_signed(text, kMinSigned64)) return value;
  if (auto value = parse_unsigned(text, kMax128)) return Integer{false, *value, true};
  if (auto value = parse_signed(text, kMinSigned128)) {
    value->wide = true;
    return value;
  }
  return std::nullopt;
}

void append_integer_description(std::string& out, const Integer& integer) {
  out += "integer `";
  if (integer.negative && integer.magnitude != 0) out += '-';
  append_wide_decimal(out, integer.magnitude);
  out += '`';
  if (integer.wide) out += integer.negative ? " as i128" : " as u128";
}

// A finite number in the usual decimal notation: an optional "-", digits with an optional
// point (at least one digit on either side), an optional exponent. A value too small for a
// double is zero; one too large is no float at all.
std::optional<double> parse_decimal_float(std::string_view text) {
  std::size_t at = 0;
  const bool negative = text.starts_with('-');
  if (negative) ++at;
  std::size_t digits = 0;
  // The decimal order of the first significant digit, for telling overflow from underflow.
  std::int64_t order = 0;
  bool significant = false;
  while (at < text.size() && is_digit(text[at])) {
    if (significant) ++order;
    else if (text[at] != '0') significant = true;
    ++at;
    ++digits;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && is_digit(text[at])) {
      if (!significant) {
        --order;
        if (text[at] != '0') significant = true;
      }
      ++at;
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negative_exponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative_exponent = text[at++] == '-';
    if (at == text.size()) return std::nullopt;
    std::int64_t exponent = 0;
    while (at < text.size() && is_digit(text[at])) {
      exponent = std::min<std::int64_t>(exponent * 10 + (text[at] - '0'), 1'000'000'000);
      ++at;
    }
    order += negative_exponent ? -exponent : exponent;
  }
  if (at != text.size()) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (order >= 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<double> parse_float(std::string_view text) {
  std::string_view unsigned_text = text;
  if (unsigned_text.starts_with('+')) {
    unsigned_text.remove_prefix(1);
    if (starts_with_sign(unsigned_text)) return std::nullopt;
  }
  if (unsigned_text == ".inf" || unsigned_text == ".Inf" || unsigned_text == ".INF")
    return std::numeric_limits<double>::infinity();
  if (text == "-.inf" || text == "-.Inf" || text == "-.INF") return -std::numeric_limits<double>::infinity();
  if (text == ".nan" || text == ".NaN" || text == ".NAN") return std::numeric_limits<double>::quiet_NaN();
  return parse_decimal_float(unsigned_text);
}

void append_float_description(std::string& out, double value) {
  out += "floating point `";
  append_plain_float(out, value);
  out += '`';
}

void append_string_description(std::string& out, std::string_view text) {
  out += "string ";
  tolvek::append_quoted_text(out, text);
}

std::string string_description(std::string_view text) {
  std::string out;
  append_string_description(out, text);
  return out;
}

// A plain scalar without tag or with a local tag: null, flag, integer, float, else text.
void append_plain_description(std::string& out, std::string_view text) {
  if (text.empty() || is_null_word(text)) {
    out += "unit value";
  } else if (auto flag = parse_bool(text)) {
    out += *flag ? "boolean `true`" : "boolean `false`";
  } else if (auto integer = parse_integer(text)) {
    append_integer_description(out, *integer);
  } else if (std::optional<double> number;
             !digits_but_not_number(text) && (number = parse_float(text))) {
    append_float_description(out, *number);
  } else {
    append_string_description(out, text);
  }
}

// ---------------------------------------------------------------------------------------
// Paths of nodes

struct Path {
  enum class Kind : std::uint8_t { kRoot, kIndex, kKey, kAliasKey };
  Kind kind = Kind::kRoot;
  const Path* parent = nullptr;
  std::size_t index = 0;
  std::string_view key;
};

void append_path(std::string& out, const Path& path);

void append_parent(std::string& out, const Path& parent) {
  if (parent.kind == Path::Kind::kRoot) return;
  append_path(out, parent);
  out += '.';
}

void append_path(std::string& out, const Path& path) {
  switch (path.kind) {
    case Path::Kind::kRoot:
      out += '.';
      break;
    case Path::Kind::kIndex:
      append_path(out, *path.parent);
      out += '[';
      append_decimal(out, path.index);
      out += ']';
      break;
    case Path::Kind::kKey:
      append_parent(out, *path.parent);
      out += path.key;
      break;
    case Path::Kind::kAliasKey:
      append_parent(out, *path.parent);
      out += '?';
      break;
  }
}

// A message of a reader or a value kind takes the path and position of the first node
// reader it leaves; an error that already has them keeps them.
void place(ReaderError& error, const Event& node, const Path& path) {
  if (error.placed) return;
  std::string text;
  if (path.kind != Path::Kind::kRoot) {
    append_path(text, path);
    text += ": ";
  }
  text += error.message;
  append_position(text, node.mark);
  error = ReaderError{std::move(text), true};
}

// ---------------------------------------------------------------------------------------
// Reading the event list

class YamlReader {
 public:
  explicit YamlReader(const Document& document)
      : events_(document.events), arena_(document.arena), failure_(document.failure),
        limit_(kRepetitionsPerEvent * document.events.size()),
        expansion_limit_(expansion_limit_of(document.text_size)) {}

  // The node at the cursor, read into `record` or `slot`.
  template <class R>
  ReadResult<void> read_record(const Path& path, R& record);
  template <class K>
  ReadResult<void> read_value(const Path& path, typename K::value_type& slot);
  ReadResult<void> skip_value();

  // The event at the cursor, left there or consumed.
  ReadResult<const Event*> peek() const {
    if (pos_ >= events_.size()) return past_end();
    return &events_[pos_];
  }
  ReadResult<const Event*> take() {
    if (pos_ >= events_.size()) return past_end();
    if (following_ != 0 && (++count_ > limit_ || !expand(events_[pos_])))
      return repetition_limit_exceeded();
    return &events_[pos_++];
  }

  // Reads the anchored node of `alias` with `read`, then goes on after the alias.
  template <class Read>
  auto follow(const Event& alias, Read&& read) -> decltype(read()) {
    if (++count_ > limit_) return repetition_limit_exceeded();
    const std::size_t resume = pos_;
    pos_ = alias.link;
    ++following_;
    auto result = read();
    --following_;
    pos_ = resume;
    return result;
  }

  std::string_view text_of(const Event& scalar) const {
    return std::string_view(arena_).substr(scalar.link, scalar.size);
  }

  // "invalid type: U, expected E" for a node that the kind does not take; a scalar whose
  // standard tag its text does not fit is refused for that instead.
  ReaderError invalid_type(const Event& node, std::string_view expected) const;
  Failure refuse(const Event& node, const Path& path, std::string_view expected) const {
    ReaderError error = invalid_type(node, expected);
    place(error, node, path);
    return Failure(std::move(error));
  }

 private:
  Failure past_end() const {
    if (failure_) return Failure(*failure_);
    return Failure(ReaderError{std::string(kEndOfStream), true});
  }
  static Failure repetition_limit_exceeded() {
    return Failure(ReaderError{std::string(kRepetitionLimitExceeded), true});
  }
  // Charges an event consumed while following an alias; false once the charges pass the limit.
  bool expand(const Event& event) {
    expansion_ += expansion_of(event.type, event.size);
    return expansion_ <= expansion_limit_;
  }

  template <class R>
  ReadResult<void> read_keyed_at(const Event& node, const Path& path, bool empty, R& record);
  template <class Inner>
  ReadResult<void> read_optional(const Path& path, std::optional<typename Inner::value_type>& slot);

  const std::vector<Event>& events_;
  const std::string& arena_;
  const std::optional<ReaderError>& failure_;
  std::uint64_t limit_;
  std::uint64_t expansion_limit_;
  std::size_t pos_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t expansion_ = 0;
  std::size_t following_ = 0;
};

bool is_empty_plain(const Event& node) {
  return node.type == EventType::kScalar && node.style == Style::kPlain && node.size == 0;
}

ReaderError YamlReader::invalid_type(const Event& node, std::string_view expected) const {
  switch (node.type) {
    case EventType::kSequenceStart:
      return invalid_type_error("sequence", expected);
    case EventType::kMappingStart:
      return invalid_type_error("map", expected);
    case EventType::kScalar:
      break;
    default:
      return invalid_type_error("unit value", expected);
  }
  const std::string_view text = text_of(node);
  std::string description;
  switch (node.tag) {
    case Tag::kNull:
      if (!is_null_word(text)) return invalid_value_error(string_description(text), "null");
      description = "unit value";
      break;
    case Tag::kBool:
      if (auto flag = parse_bool(text)) {
        description = *flag ? "boolean `true`" : "boolean `false`";
        break;
      }
      return invalid_value_error(string_description(text), "a boolean");
    case Tag::kInt:
      if (auto integer = parse_integer(text)) {
        append_integer_description(description, *integer);
        break;
      }
      return invalid_value_error(string_description(text), "an integer");
    case Tag::kFloat:
      if (auto number = parse_float(text)) {
        append_float_description(description, *number);
        break;
      }
      return invalid_value_error(string_description(text), "a float");
    case Tag::kNone:
    case Tag::kLocal:
      if (node.style == Style::kPlain)
        append_plain_description(description, text);
      else
        append_string_description(description, text);
      break;
    case Tag::kOther:
      append_string_description(description, text);
      break;
  }
  return invalid_type_error(description, expected);
}

// A YAML mapping as the key source of a record or of a map of text to text. The value of a
// key is read under the key's path, or "?" when the key was written as an alias.
class YamlMappingSource {
 public:
  // `key_expected`: what a key that is not a scalar is refused for; `empty`: a node that
  // stands for a mapping without keys.
  YamlMappingSource(YamlReader& reader, const Path& path, std::string_view key_expected, bool empty)
      : reader_(reader), path_(path), key_expected_(key_expected), ended_(empty) {}

  ReadResult<std::optional<std::string_view>> next_key() {
    if (ended_) return std::nullopt;
    auto taken = reader_.take();
    if (!taken) return Failure(std::move(taken.error()));
    const Event& key = **taken;
    switch (key.type) {
      case EventType::kMappingEnd:
        ended_ = true;
        return std::nullopt;
      case EventType::kScalar: {
        const std::string_view text = reader_.text_of(key);
        value_path_ = Path{Path::Kind::kKey, &path_, 0, text};
        return std::optional<std::string_view>(text);
      }
      case EventType::kAlias: {
        auto text = reader_.follow(key, [&]() -> ReadResult<std::string_view> {
          auto anchored = reader_.take();
          if (!anchored) return Failure(std::move(anchored.error()));
          if ((*anchored)->type != EventType::kScalar) return refuse_key(**anchored);
          return reader_.text_of(**anchored);
        });
        if (!text) return Failure(std::move(text.error()));
        value_path_ = Path{Path::Kind::kAliasKey, &path_, 0, {}};
        return std::optional<std::string_view>(*text);
      }
      default:
        return refuse_key(key);
    }
  }

  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(value_path_, slot);
  }

  ReadResult<void> skip_value() { return reader_.skip_value(); }

 private:
  Failure refuse_key(const Event& key) const { return reader_.refuse(key, path_, key_expected_); }

  YamlReader& reader_;
  const Path& path_;
  std::string_view key_expected_;
  bool ended_;
  Path value_path_;
};

// A YAML sequence as the value source of a list or a pair; element i is read under "[i]".
class YamlSequenceSource {
 public:
  YamlSequenceSource(YamlReader& reader, const Path& path, bool empty)
      : reader_(reader), path_(path), ended_(empty) {}

  ReadResult<bool> next_element() {
    if (ended_) return false;
    auto ended = at_end();
    if (!ended) return Failure(std::move(ended.error()));
    if (*ended) return false;
    element_path_ = Path{Path::Kind::kIndex, &path_, count_++, {}};
    return true;
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(element_path_, slot);
  }

  // Passes over the elements not read, as values under unknown keys are passed over.
  ReadResult<void> skip_rest() {
    while (!ended_) {
      auto ended = at_end();
      if (!ended) return Failure(std::move(ended.error()));
      if (*ended) break;
      if (auto skipped = reader_.skip_value(); !skipped) return skipped;
      ++count_;
    }
    return {};
  }

  // The number of elements met so far.
  std::size_t count() const { return count_; }

 private:
  // Consumes the end of the sequence when the cursor stands on it.
  ReadResult<bool> at_end() {
    auto next = reader_.peek();
    if (!next) return Failure(std::move(next.error()));
    if ((*next)->type != EventType::kSequenceEnd) return false;
    if (auto end = reader_.take(); !end) return Failure(std::move(end.error()));
    ended_ = true;
    return true;
  }

  YamlReader& reader_;
  const Path& path_;
  bool ended_;
  std::size_t count_ = 0;
  Path element_path_;
};

static_assert(KeySource<YamlMappingSource>);
static_assert(ValueSource<YamlSequenceSource>);

// A mapping feeds the record's keyed form; so does the void event or an empty plain scalar,
// as a mapping without keys. The record's own failures are placed at the mapping's start.
template <class R>
ReadResult<void> YamlReader::read_record(const Path& path, R& record) {
  auto taken = take();
  if (!taken) return Failure(std::move(taken.error()));
  const Event& node = **taken;
  switch (node.type) {
    case EventType::kAlias:
      return follow(node, [&] { return read_record(path, record); });
    case EventType::kMappingStart:
      return read_keyed_at(node, path, false, record);
    case EventType::kVoid:
      return read_keyed_at(node, path, true, record);
    default:
      if (is_empty_plain(node)) return read_keyed_at(node, path, true, record);
      return refuse(node, path, record_expected<R>());
  }
}

template <class R>
ReadResult<void> YamlReader::read_keyed_at(const Event& node, const Path& path, bool empty, R& record) {
  YamlMappingSource source(*this, path, kExpectedFieldIdentifier, empty);
  auto read = read_keyed(source, record);
  if (!read) place(read.error(), node, path);
  return read;
}

// Null (an untagged plain empty, "~" or null word, or a null word tagged !!null) is absent;
// every other node is read as the inner kind. A null tag on another text is refused here
// without a place of its own: the record that holds the value places it.
template <class Inner>
ReadResult<void> YamlReader::read_optional(const Path& path, std::optional<typename Inner::value_type>& slot) {
  auto next = peek();
  if (!next) return Failure(std::move(next.error()));
  const Event& node = **next;
  bool absent = node.type == EventType::kVoid;
  if (node.type == EventType::kAlias) {
    if (auto alias = take(); !alias) return Failure(std::move(alias.error()));
    return follow(node, [&] { return read_optional<Inner>(path, slot); });
  }
  if (node.type == EventType::kScalar && node.style == Style::kPlain) {
    const std::string_view text = text_of(node);
    const std::optional<bool> plain_absent = plain_is_absent(node.tag, text);
    if (!plain_absent) return Failure(invalid_value_error(string_description(text), "null"));
    absent = *plain_absent;
  }
  if (absent) {
    if (auto null = take(); !null) return Failure(std::move(null.error()));
    return {};
  }
  return read_value<Inner>(path, slot.emplace());
}

template <class K>
ReadResult<void> YamlReader::read_value(const Path& path, typename K::value_type& slot) {
  if constexpr (is_optional_kind<K>) {
    return read_optional<typename K::inner>(path, slot);
  } else if constexpr (is_record_kind<K>) {
    return read_record(path, slot);
  } else {
    auto taken = take();
    if (!taken) return Failure(std::move(taken.error()));
    const Event& node = **taken;
    if (node.type == EventType::kAlias) return follow(node, [&] { return read_value<K>(path, slot); });
    if constexpr (std::is_same_v<K, kind::Text>) {
      // Any scalar, whatever its style and tag, is its text.
      if (node.type == EventType::kScalar) {
        store_text(slot, text_of(node));
        return {};
      }
    } else if constexpr (std::is_same_v<K, kind::U16>) {
      if (node.type == EventType::kScalar && reads_as(Tag::kInt, node.style, [&] { return node.tag; })) {
        if (auto number = parse_unsigned(text_of(node), std::numeric_limits<std::uint64_t>::max())) {
          if (*number <= 0xFFFF) {
            slot = static_cast<std::uint16_t>(*number);
            return {};
          }
          std::string description = "integer `";
          append_wide_decimal(description, *number);
          description += '`';
          ReaderError error = invalid_value_error(description, K::expected());
          place(error, node, path);
          return Failure(std::move(error));
        }
      }
    } else if constexpr (std::is_same_v<K, kind::Flag>) {
      if (node.type == EventType::kScalar && reads_as(Tag::kBool, node.style, [&] { return node.tag; }))
        if (auto flag = parse_bool(text_of(node))) {
          slot = *flag;
          return {};
        }
    } else if constexpr (std::is_same_v<K, kind::Map>) {
      if (node.type == EventType::kMappingStart || is_empty_plain(node)) {
        YamlMappingSource source(*this, path, kind::Text::expected(), node.type != EventType::kMappingStart);
        auto map = read_map_entries(source, slot);
        if (!map) place(map.error(), node, path);
        return map;
      }
    } else if constexpr (std::is_same_v<K, kind::Pair>) {
      // Exactly two elements; the elements after the second are passed over and counted.
      if (node.type == EventType::kSequenceStart || is_empty_plain(node)) {
        YamlSequenceSource source(*this, path, node.type != EventType::kSequenceStart);
        auto pair = read_pair_elements(source, slot);
        if (pair) {
          if (auto rest = source.skip_rest(); !rest) return Failure(std::move(rest.error()));
          if (source.count() != 2)
            pair = Failure(invalid_length_error(source.count(), "sequence of 2 elements"));
        }
        if (!pair) place(pair.error(), node, path);
        return pair;
      }
    } else {
      static_assert(is_list_kind<K>);
      if (node.type == EventType::kSequenceStart) {
        YamlSequenceSource source(*this, path, false);
        auto list = read_list_elements<typename K::element>(source, slot);
        if (!list) place(list.error(), node, path);
        return list;
      }
      if (is_empty_plain(node)) return {};
    }
    return refuse(node, path, K::expected());
  }
}

// Passes over the node at the cursor whole; aliases inside it are not followed.
ReadResult<void> YamlReader::skip_value() {
  auto taken = take();
  if (!taken) return Failure(std::move(taken.error()));
  const Event& node = **taken;
  if (node.type != EventType::kSequenceStart && node.type != EventType::kMappingStart) return {};
  const std::size_t stop = node.link == kNoLink ? events_.size() : node.link + 1;
  if (following_ != 0) {
    count_ += stop - pos_;
    if (count_ > limit_) return repetition_limit_exceeded();
    // Charged event by event: the loop ends at the limit, however long the value.
    for (std::size_t at = pos_; at < stop; ++at)
      if (!expand(events_[at])) return repetition_limit_exceeded();
  }
  pos_ = stop;
  if (node.link == kNoLink) return past_end();
  return {};
}

// ---------------------------------------------------------------------------------------
// Reading as the events come

// The documents that callers give are read straight from libyaml's events as it makes them:
// no event list, no copy of any scalar but into the record. Of an anchored node only, and
// only when an alias may name it, the events are kept, and an alias reads them again. A text
// that fails anywhere, holds no document or nests deeper than a record ever does is declined
// and read again by the loading reader above, which therefore alone decides every failure,
// its message and its position.
//
// Why declining is exact. The live events are the loaded event list, in its order. An alias
// resolves, as in the loader, to the node defined most recently before it under its name;
// that node's events were kept as libyaml made them, and those still to come when the alias
// stands inside its own anchored node are read ahead and kept, so reading through an alias
// meets the very events that the loading reader jumps to. Each step below takes the same
// events and accepts exactly what the matching step of YamlReader accepts; where YamlReader
// would fail, this reader declines. Following aliases is charged as there: the expansion at
// every event read through an alias, against the same limit; the repetitions at the end of
// the document, once its number of events is known (the count only grows, and until then
// the expansion charged with it bounds the work). So a record this reader returns is the
// record the loading reader returns.

// The names that an alias of the text may have and an anchor of the text may define: the runs
// of the characters that libyaml takes into an anchor's name after a "*", kept only when the
// same run also follows some "&". Every alias and every anchor is such a run; a "*" or "&"
// elsewhere (inside a scalar, in a comment) only adds a candidate. The table is made of the
// names after one sign and only looked up with those after the other, so stars that fill a
// text's scalars cost a lookup each and no room; and when ampersands fill it instead, the
// table is made of the stars' names. Only a text full of both makes a large table. A name
// that the scan misses costs no exactness, only speed: its anchors are not kept, so its
// aliases find nothing and the text is declined.
class AliasNames {
 public:
  explicit AliasNames(std::string_view text) {
    if (collect(text, '&', kMostNames + text.size() / kBytesPerName)) {
      mark(text, '*');
    } else {
      names_.clear();
      shapes_ = {};
      collect(text, '*', SIZE_MAX);
      mark(text, '&');
    }
  }
  bool contains(std::string_view name) const {
    const auto found = names_.find(name);
    return found != names_.end() && found->second;
  }

 private:
  // An entry of the table takes about 56 bytes with its bucket: a thousand, and one more per
  // 4 KB of the text, keep it within 56 KB and 1.4 per cent of the text, and give up early on
  // ampersands that fill a text.
  static constexpr std::size_t kMostNames = 1000;
  static constexpr std::size_t kBytesPerName = 4096;

  // The names after `sign`, unmarked; false once they pass `most`.
  bool collect(std::string_view text, char sign, std::size_t most) {
    bool within = true;
    for_each_name(text, sign, [&](std::string_view name) {
      names_.try_emplace(name, false);
      shapes_[static_cast<unsigned char>(name[0])] |= length_bit(name);
      within = names_.size() <= most;
      return within;
    });
    return within;
  }
  // Marks the names of the table that also follow `sign`.
  void mark(std::string_view text, char sign) {
    for_each_name(text, sign, [&](std::string_view name) {
      if ((shapes_[static_cast<unsigned char>(name[0])] & length_bit(name)) == 0) return true;
      if (const auto found = names_.find(name); found != names_.end()) found->second = true;
      return true;
    });
  }

  // Calls `take` with the name after each `sign` of the text, until it returns false; no
  // anchor or alias has an empty name.
  template <class Take>
  static void for_each_name(std::string_view text, char sign, Take&& take) {
    for (std::size_t at = text.find(sign); at != std::string_view::npos;) {
      const std::size_t start = ++at;
      while (at < text.size() && kNameCharacters[static_cast<unsigned char>(text[at])]) ++at;
      if (at != start && !take(text.substr(start, at - start))) return;
      // Signs side by side (`*0*1*2`) are met without a search each.
      if (at == text.size() || text[at] != sign) at = text.find(sign, at);
    }
  }
  static constexpr auto kNameCharacters = [] {
    std::array<bool, 256> name{};
    for (int c = 0; c < 256; ++c)
      name[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                          (c >= 'a' && c <= 'z') || c == '_' || c == '-';
    return name;
  }();
  static std::uint64_t length_bit(std::string_view name) {
    return std::uint64_t{1} << std::min<std::size_t>(name.size(), 63);
  }

  // Per first character, the lengths of the table's names that start with it (all from 63 on
  // in one bit): a name that none of them could be is passed over without hashing it.
  std::array<std::uint64_t, 256> shapes_{};
  // Names after one sign, each with whether the other sign names it too. Names come from the
  // text, so the table is keyed against flooding.
  std::unordered_map<std::string_view, bool, tolvek::KeyedHash, std::equal_to<>> names_;
};

// Texts that stay where they are while more are added, for as long as the keeper lives.
class TextBlocks {
 public:
  const char* add(std::string_view text) {
    if (text.empty()) return "";
    if (text.size() > room_) {
      const std::size_t size = std::max(text.size(), next_size_);
      next_size_ = std::min(next_size_ * 2, kLargestBlock);
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      free_ = blocks_.back().get();
      room_ = size;
    }
    char* at = free_;
    std::memcpy(at, text.data(), text.size());
    free_ += text.size();
    room_ -= text.size();
    return at;
  }

 private:
  static constexpr std::size_t kLargestBlock = 1 << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;
  std::size_t next_size_ = 4096;
};

// An event of an anchored node, kept for the aliases that read it, in 16 bytes: a text or
// a position past 32 bits leaves the text to the loading reader.
struct KeptEvent {
  const char* text = nullptr;  // scalar: its text
  std::uint32_t value = 0;     // scalar: the length of its text; alias: the position of its node
  EventType type = EventType::kVoid;
  Style style = Style::kPlain;
  Tag tag = Tag::kNone;
};
static_assert(sizeof(KeptEvent) == 16);
constexpr std::size_t kMostKept = std::numeric_limits<std::uint32_t>::max();

// An event as the streaming reader takes it, live from libyaml or kept. kVoid stands for
// the stream's and the document's starts and ends.
struct StreamNode {
  EventType type = EventType::kVoid;
  Style style = Style::kPlain;
  Tag tag = Tag::kNone;
  std::string_view text;   // scalar
  std::size_t target = 0;  // alias: the kept position of its anchored node
};

bool is_empty_plain(const StreamNode& node) {
  return node.type == EventType::kScalar && node.style == Style::kPlain && node.text.empty();
}

// The next event of the stream, or the text declined. No wider than a pointer, since the
// streaming reader asks for one per event.
class NextNode {
 public:
  // Implicit, so that a step returns the node, or `kDeclined`.
  constexpr NextNode(const StreamNode& node) : node_(&node) {}
  constexpr NextNode(std::unexpected<Declined>) {}
  constexpr explicit operator bool() const { return node_ != nullptr; }
  constexpr const StreamNode& operator*() const { return *node_; }
  constexpr const StreamNode* operator->() const { return node_; }

 private:
  const StreamNode* node_ = nullptr;
};

// The events of one text, with a cursor that reads them as libyaml makes them or, while an
// alias is followed, from the kept events of its anchored node.
class EventStream {
 public:
  explicit EventStream(std::string_view text)
      : parser_(text), text_(text), expansion_limit_(expansion_limit_of(text.size())) {
    if (!parser_.ready()) cursor_ = Cursor::kDeclined;
  }
  ~EventStream() { release(); }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // The event at the cursor, still to be taken, or the text declined. A taken event's texts
  // stay valid until the next call.
  NextNode peek() {
    if (cursor_ == Cursor::kLive) return live_;
    if (cursor_ == Cursor::kParse && fetch()) {
      cursor_ = Cursor::kLive;
      return live_;
    }
    return at_kept();
  }
  NextNode take() {
    if (cursor_ == Cursor::kParse) {
      if (fetch()) return live_;
    } else if (cursor_ == Cursor::kLive) {
      cursor_ = Cursor::kParse;
      return live_;
    }
    return take_kept();
  }
  // Takes a start or end of the stream or the document; anything else declines the text.
  Streamed<void> take_marker(yaml_event_type_t marker) {
    const auto node = take();
    if (node && node->type == EventType::kVoid && event_.type == marker) return {};
    return kDeclined;
  }

  // Reads the anchored node of `alias` with `read`, then goes on after the alias.
  template <class Read>
  auto follow(const StreamNode& alias, Read&& read) -> decltype(read()) {
    ++repetitions_;
    replay_.push_back(alias.target);
    if (cursor_ != Cursor::kDeclined) cursor_ = Cursor::kKept;
    auto result = read();
    replay_.pop_back();
    if (cursor_ != Cursor::kDeclined)
      cursor_ = !replay_.empty() || live_next_ < kept_.size() ? Cursor::kKept : Cursor::kParse;
    return result;
  }

  // Whether following aliases stayed within the repetitions that the document allows, once
  // the document has been read to its end.
  bool within_repetitions() const { return repetitions_ <= kRepetitionsPerEvent * events_; }

 private:
  // Far deeper than any record nests; a deeper text is left to the loading reader, whose own
  // limit must not be met on a text read here.
  static constexpr std::size_t kDepthLimit = 64;
  static_assert(kDepthLimit < kMaxDepth);

  enum class Cursor : std::uint8_t {
    kParse,     // at the next event that libyaml has not made yet
    kLive,      // at live_, not taken yet
    kKept,      // at a kept event: an alias is being followed, or the live events were kept
    kDeclined,  // the text is left to the loading reader
  };

  // Parses the next event into live_; false when it was kept (the cursor then reads it from
  // the kept events) or the text is declined. Only a scalar's style, tag and text are set, and
  // an alias's target: a node is asked for nothing else.
  bool fetch() {
    release();
    if (!parser_.next(event_)) return decline();
    held_ = true;
    const yaml_char_t* anchor;
    switch (event_.type) {
      case YAML_SCALAR_EVENT: {
        const auto& scalar = event_.data.scalar;
        anchor = scalar.anchor;
        live_.type = EventType::kScalar;
        live_.style = style_of(scalar.style);
        live_.tag = classify_tag(scalar.tag);
        live_.text = {reinterpret_cast<const char*>(scalar.value), scalar.length};
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
        anchor = event_.data.sequence_start.anchor;
        live_.type = EventType::kSequenceStart;
        if (++depth_ > kDepthLimit) return decline();
        break;
      case YAML_MAPPING_START_EVENT:
        anchor = event_.data.mapping_start.anchor;
        live_.type = EventType::kMappingStart;
        if (++depth_ > kDepthLimit) return decline();
        break;
      case YAML_SEQUENCE_END_EVENT:
        anchor = nullptr;
        live_.type = EventType::kSequenceEnd;
        --depth_;
        break;
      case YAML_MAPPING_END_EVENT:
        anchor = nullptr;
        live_.type = EventType::kMappingEnd;
        --depth_;
        break;
      case YAML_ALIAS_EVENT:
        ++events_;
        return alias();
      default:
        // A start or end of the stream or the document stands outside every node.
        live_.type = EventType::kVoid;
        return keeping_ == 0 || decline();
    }
    ++events_;
    if (anchor != nullptr || keeping_ != 0) [[unlikely]] return anchored(anchor);
    return true;
  }

  // An alias: the node most recently defined before it under its name. One whose anchor was
  // not defined before, or not kept, leaves the text to the loading reader.
  [[gnu::noinline]] bool alias() {
    const auto found = anchors_.find(name_of(event_.data.alias.anchor));
    if (found == anchors_.end()) return decline();
    live_.type = EventType::kAlias;
    live_.target = found->second;
    return keeping_ == 0 || keep();
  }

  // An event with an anchor, or inside a kept node: kept when it is the first event of a
  // node that an alias may read, or inside one.
  [[gnu::noinline]] bool anchored(const yaml_char_t* anchor) {
    if (anchor != nullptr && may_be_aliased(name_of(anchor))) {
      anchors_.insert_or_assign(std::string(name_of(anchor)), kept_.size());
      return keep();
    }
    return keeping_ == 0 || keep();
  }

  // Moves the live event into the kept events, where the cursor reads it from; false.
  bool keep() {
    if (kept_.size() == kMostKept || (live_.type == EventType::kScalar && live_.text.size() > kMostKept))
      return decline();
    KeptEvent& kept = kept_.emplace_back();
    kept.type = live_.type;
    switch (live_.type) {
      case EventType::kScalar:
        kept.style = live_.style;
        kept.tag = live_.tag;
        kept.text = text_blocks_.add(live_.text);
        kept.value = static_cast<std::uint32_t>(live_.text.size());
        break;
      case EventType::kAlias:
        kept.value = static_cast<std::uint32_t>(live_.target);
        break;
      case EventType::kSequenceStart:
      case EventType::kMappingStart:
        ++keeping_;
        break;
      default:
        if (keeping_ != 0) --keeping_;
        break;
    }
    release();
    cursor_ = Cursor::kKept;
    return false;
  }

  // The kept event at the cursor, the next of the node being followed or the first that the
  // live cursor has not taken, or the text declined. A followed node that is still open is
  // read ahead of the live cursor, which then takes those events from here too.
  [[gnu::noinline]] NextNode at_kept() {
    if (cursor_ == Cursor::kDeclined) return kDeclined;
    std::size_t at = live_next_;
    if (!replay_.empty()) {
      at = replay_.back();
      if (at == kept_.size() && (keeping_ == 0 || fetch() || at == kept_.size())) {
        decline();
        return kDeclined;
      }
    }
    const KeptEvent& kept = kept_[at];
    view_.type = kept.type;
    view_.style = kept.style;
    view_.tag = kept.tag;
    view_.text = kept.type == EventType::kScalar ? std::string_view(kept.text, kept.value)
                                                 : std::string_view();
    view_.target = kept.value;
    return view_;
  }
  // Takes the kept event at the cursor; one read through an alias is charged.
  [[gnu::noinline]] NextNode take_kept() {
    const auto node = at_kept();
    if (!node) return kDeclined;
    if (replay_.empty()) {
      if (++live_next_ == kept_.size()) cursor_ = Cursor::kParse;
      return node;
    }
    ++replay_.back();
    ++repetitions_;
    expansion_ += expansion_of(node->type, node->text.size());
    if (expansion_ <= expansion_limit_) return node;
    decline();
    return kDeclined;
  }

  bool may_be_aliased(std::string_view name) {
    if (!alias_names_) alias_names_.emplace(text_);
    return alias_names_->contains(name);
  }
  static std::string_view name_of(const yaml_char_t* anchor) {
    return reinterpret_cast<const char*>(anchor);
  }

  void release() {
    if (held_) yaml_event_delete(&event_);
    held_ = false;
  }
  bool decline() {
    cursor_ = Cursor::kDeclined;
    return false;
  }

  Parser parser_;
  std::string_view text_;
  yaml_event_t event_{};
  bool held_ = false;  // event_ holds an event that must be freed
  StreamNode live_;    // event_ as a node
  Cursor cursor_ = Cursor::kParse;
  std::size_t depth_ = 0;
  std::uint64_t events_ = 0;  // the document's events so far

  std::optional<AliasNames> alias_names_;  // scanned at the first anchor
  // Anchor names come from the text, so the table is keyed against flooding.
  std::unordered_map<std::string, std::size_t, tolvek::KeyedHash, std::equal_to<>> anchors_;
  // Kept in blocks, so that a long node grows without copying what it holds.
  std::deque<KeptEvent> kept_;
  TextBlocks text_blocks_;
  std::size_t keeping_ = 0;    // the kept collections still open
  std::size_t live_next_ = 0;  // the first kept event that the live cursor has not taken
  StreamNode view_;            // the kept event at the cursor

  std::vector<std::size_t> replay_;  // per alias being followed, its next kept event
  std::uint64_t repetitions_ = 0;
  std::uint64_t expansion_ = 0;
  std::uint64_t expansion_limit_;
};

// The lists that records hold inside them (a virtual server's profiles, rules and policies, a
// pool's members) are short and many. Each is read into a scratch list that the reader keeps
// for the whole text and then moved into a list of exactly its length: one allocation per
// list, where a list read in place reallocates, moves its elements and frees the old buffer at
// every doubling. The configuration's own lists of records are read once per text and in
// place.
template <class T>
struct ScratchList {
  std::vector<T> items;
  bool busy = false;  // a list of the same element type is being read into it
};

template <class... T>
struct ScratchLists {
  template <class U>
  static constexpr bool kHas = (std::is_same_v<U, T> || ...);
  template <class U>
  ScratchList<U>& of() {
    return std::get<ScratchList<U>>(lists);
  }
  std::tuple<ScratchList<T>...> lists;
};

class StreamReader {
 public:
  explicit StreamReader(EventStream& events) : events_(events) {}

  template <class R>
  Streamed<void> read_record(R& record);
  template <class K>
  Streamed<void> read_value(typename K::value_type& slot);
  Streamed<void> skip_value();

  EventStream& events() { return events_; }

 private:
  template <class Inner>
  Streamed<void> read_optional(std::optional<typename Inner::value_type>& slot);
  template <class Element>
  Streamed<void> read_list(std::vector<typename Element::value_type>& list);

  EventStream& events_;
  ScratchLists<std::string, Profile, PolicyPair, PoolMember> scratch_;
};

// YamlMappingSource without paths: a key that is not a scalar is declined.
class StreamMappingSource {
 public:
  StreamMappingSource(StreamReader& reader, bool empty) : reader_(reader), ended_(empty) {}

  Streamed<std::optional<std::string_view>> next_key() {
    if (ended_) return std::nullopt;
    EventStream& events = reader_.events();
    const auto taken = events.take();
    if (!taken) return kDeclined;
    const StreamNode& key = *taken;
    switch (key.type) {
      case EventType::kMappingEnd:
        ended_ = true;
        return std::nullopt;
      case EventType::kScalar:
        return std::optional<std::string_view>(key.text);
      case EventType::kAlias: {
        auto text = events.follow(key, [&]() -> Streamed<std::string_view> {
          const auto anchored = events.take();
          if (!anchored || anchored->type != EventType::kScalar) return kDeclined;
          return anchored->text;
        });
        if (!text) return kDeclined;
        return std::optional<std::string_view>(*text);
      }
      default:
        return kDeclined;
    }
  }
  template <class K>
  Streamed<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(slot);
  }
  Streamed<void> skip_value() { return reader_.skip_value(); }

 private:
  StreamReader& reader_;
  bool ended_;
};

// YamlSequenceSource without paths.
class StreamSequenceSource {
 public:
  StreamSequenceSource(StreamReader& reader, bool empty) : reader_(reader), ended_(empty) {}

  Streamed<bool> next_element() {
    if (ended_) return false;
    const auto next = reader_.events().peek();
    if (!next) return kDeclined;
    if (next->type == EventType::kSequenceEnd) {
      reader_.events().take();
      ended_ = true;
      return false;
    }
    ++count_;
    return true;
  }
  template <class K>
  Streamed<void> read_value(typename K::value_type& slot) {
    return reader_.read_value<K>(slot);
  }
  Streamed<void> skip_rest() {
    for (;;) {
      auto more = next_element();
      if (!more) return kDeclined;
      if (!*more) return {};
      if (auto skipped = reader_.skip_value(); !skipped) return skipped;
    }
  }
  std::size_t count() const { return count_; }

 private:
  StreamReader& reader_;
  bool ended_;
  std::size_t count_ = 0;
};

static_assert(KeySource<StreamMappingSource>);
static_assert(ValueSource<StreamSequenceSource>);

// The elements of a sequence whose start is taken, appended to `list`.
template <class Element>
Streamed<void> StreamReader::read_list(std::vector<typename Element::value_type>& list) {
  using T = typename Element::value_type;
  StreamSequenceSource source(*this, false);
  if constexpr (decltype(scratch_)::kHas<T>) {
    ScratchList<T>& scratch = scratch_.of<T>();
    if (!scratch.busy) {
      scratch.busy = true;
      auto read = read_list_elements<Element>(source, scratch.items);
      if (read) {
        list.reserve(list.size() + scratch.items.size());
        std::move(scratch.items.begin(), scratch.items.end(), std::back_inserter(list));
      }
      scratch.items.clear();
      scratch.busy = false;
      return read;
    }
  }
  return read_list_elements<Element>(source, list);
}

// YamlReader::read_record.
template <class R>
Streamed<void> StreamReader::read_record(R& record) {
  const auto taken = events_.take();
  if (!taken) return kDeclined;
  const StreamNode& node = *taken;
  if (node.type == EventType::kAlias) return events_.follow(node, [&] { return read_record(record); });
  if (node.type == EventType::kMappingStart || is_empty_plain(node)) {
    StreamMappingSource source(*this, node.type != EventType::kMappingStart);
    return read_keyed(source, record);
  }
  return kDeclined;
}

// YamlReader::read_optional.
template <class Inner>
Streamed<void> StreamReader::read_optional(std::optional<typename Inner::value_type>& slot) {
  const auto peeked = events_.peek();
  if (!peeked) return kDeclined;
  const StreamNode& node = *peeked;
  if (node.type == EventType::kAlias) {
    events_.take();
    return events_.follow(node, [&] { return read_optional<Inner>(slot); });
  }
  if (node.type == EventType::kScalar && node.style == Style::kPlain) {
    const std::optional<bool> absent = plain_is_absent(node.tag, node.text);
    if (!absent) return kDeclined;
    if (*absent) {
      events_.take();
      return {};
    }
  }
  return read_value<Inner>(slot.emplace());
}

// YamlReader::read_value.
template <class K>
Streamed<void> StreamReader::read_value(typename K::value_type& slot) {
  if constexpr (is_optional_kind<K>) {
    return read_optional<typename K::inner>(slot);
  } else if constexpr (is_record_kind<K>) {
    return read_record(slot);
  } else {
    const auto taken = events_.take();
    if (!taken) return kDeclined;
    const StreamNode& node = *taken;
    if (node.type == EventType::kAlias) return events_.follow(node, [&] { return read_value<K>(slot); });
    const bool scalar = node.type == EventType::kScalar;
    if constexpr (std::is_same_v<K, kind::Text>) {
      if (scalar) {
        store_text(slot, node.text);
        return {};
      }
    } else if constexpr (std::is_same_v<K, kind::U16>) {
      if (scalar && reads_as(Tag::kInt, node.style, [&] { return node.tag; })) {
        auto number = parse_unsigned(node.text, std::numeric_limits<std::uint64_t>::max());
        if (number && *number <= 0xFFFF) {
          slot = static_cast<std::uint16_t>(*number);
          return {};
        }
      }
    } else if constexpr (std::is_same_v<K, kind::Flag>) {
      if (scalar && reads_as(Tag::kBool, node.style, [&] { return node.tag; })) {
        if (auto flag = parse_bool(node.text)) {
          slot = *flag;
          return {};
        }
      }
    } else if constexpr (std::is_same_v<K, kind::Map>) {
      if (node.type == EventType::kMappingStart || is_empty_plain(node)) {
        StreamMappingSource source(*this, node.type != EventType::kMappingStart);
        return read_map_entries(source, slot);
      }
    } else if constexpr (std::is_same_v<K, kind::Pair>) {
      if (node.type == EventType::kSequenceStart || is_empty_plain(node)) {
        StreamSequenceSource source(*this, node.type != EventType::kSequenceStart);
        if (auto pair = read_pair_elements(source, slot); !pair) return pair;
        if (auto rest = source.skip_rest(); !rest) return rest;
        if (source.count() == 2) return {};
      }
    } else {
      static_assert(is_list_kind<K>);
      if (node.type == EventType::kSequenceStart) return read_list<typename K::element>(slot);
      if (is_empty_plain(node)) return {};
    }
    return kDeclined;
  }
}

// YamlReader::skip_value, counting the depth where the loaded list knows each end; an alias
// is passed over like a scalar.
Streamed<void> StreamReader::skip_value() {
  std::size_t depth = 0;
  do {
    const auto node = events_.take();
    if (!node) return kDeclined;
    switch (node->type) {
      case EventType::kSequenceStart:
      case EventType::kMappingStart:
        ++depth;
        break;
      case EventType::kSequenceEnd:
      case EventType::kMappingEnd:
        if (depth == 0) return kDeclined;  // an end where a node belongs: not a text libyaml makes
        --depth;
        break;
      case EventType::kScalar:
      case EventType::kAlias:
        break;
      default:
        return kDeclined;
    }
  } while (depth != 0);
  return {};
}

}  // namespace

namespace yaml_ways {

// The record of a text of one document whose root node is followed by the document's end
// and the stream's, within the budgets of following aliases; every other text is declined.
template <class R>
Streamed<R> read_streaming(std::string_view text) {
  EventStream events(text);
  for (yaml_event_type_t marker : {YAML_STREAM_START_EVENT, YAML_DOCUMENT_START_EVENT})
    if (!events.take_marker(marker)) return kDeclined;
  Streamed<R> record(std::in_place);
  StreamReader reader(events);
  if (!reader.read_record(*record)) return kDeclined;
  for (yaml_event_type_t marker : {YAML_DOCUMENT_END_EVENT, YAML_STREAM_END_EVENT})
    if (!events.take_marker(marker)) return kDeclined;
  if (!events.within_repetitions()) return kDeclined;
  return record;
}

// ---------------------------------------------------------------------------------------
// Text entry

template <class R>
ReadResult<R> read_loaded(std::string_view text) {
  Document document;
  Loader(text, document).load();
  YamlReader reader(document);
  const Path root;
  ReadResult<R> result(std::in_place);
  if (auto read = reader.read_record(root, *result); !read) return Failure(std::move(read.error()));
  if (document.failure) return Failure(std::move(*document.failure));
  if (document.more_documents) return Failure(ReaderError{std::string(kMoreThanOneDocument), true});
  return result;
}

#define QARN_YAML_WAYS(R)                                              \
  template Streamed<R> read_streaming<R>(std::string_view text);     \
  template ReadResult<R> read_loaded<R>(std::string_view text);
QARN_FOR_EACH_RECORD(QARN_YAML_WAYS)
#undef QARN_YAML_WAYS

}  // namespace yaml_ways

template <class R>
ReadResult<R> read_record_yaml(std::string_view text) {
  if (Streamed<R> record = yaml_ways::read_streaming<R>(text)) return ReadResult<R>(std::move(*record));
  return yaml_ways::read_loaded<R>(text);
}

#define QARN_INSTANTIATE_YAML_READER(Record) \
  template ReadResult<Record> read_record_yaml(std::string_view);
QARN_FOR_EACH_RECORD(QARN_INSTANTIATE_YAML_READER)
#undef QARN_INSTANTIATE_YAML_READER


}  // namespace qarn
