#include "reference_grammar.hpp"

#include <array>
#include <functional>
#include <utility>

#include "reference_unread.hpp"

namespace tolvek::reference {

ParseResult<std::uint16_t> parse_number_line(std::string_view text, std::string_view key) {
  const auto start = skip_white_space(text);
  auto line = parse_key_value_line(start, key);
  if (!line) return pass_on(line);
  const auto number = parse_number_value(line->value);
  if (!number) return parse_error(start, ParseErrorKind::MapRes);
  return Parsed<std::uint16_t>{line->rest, *number};
}

namespace {

// A pair: a key, blanks, a value. A value that begins with a quote opening a stretch (over lines
// too) after which only blanks stand on its closing line is that whole stretch, quotes kept;
// else the run up to white space or "}".
ParseResult<KeyValuePair> pair_here(std::string_view text) {
  auto pair = parse_key_value_pair(text);
  if (!pair) return pair;
  const auto value = pair->value.second;
  if (value[0] != '"') return pair;
  const std::string_view from_value(value.data(), value.size() + pair->rest.size());
  const auto end = unread::stretch_at(from_value, 0);
  if (end == unread::kNone || !unread::only_blanks_to_line_end(from_value.substr(end)))
    return pair;
  return Parsed<KeyValuePair>{from_value.substr(end),
                              {pair->value.first, from_value.substr(0, end)}};
}

}  // namespace

ParseResult<std::vector<KeyValuePair>> parse_key_value_block(std::string_view text,
                                                             std::string_view key) {
  using unread::is_line_end;
  auto after_key = parse_literal(text, key);
  if (!after_key) return pass_on(after_key);
  auto after_brace = parse_literal(skip_white_space(*after_key), "{");
  if (!after_brace) return pass_on(after_brace);
  std::vector<KeyValuePair> pairs;
  auto t = skip_white_space(*after_brace);
  for (;;) {
    if (t.empty()) return parse_error(t, ParseErrorKind::Tag);
    if (t[0] == '}') return Parsed<std::vector<KeyValuePair>>{t.substr(1), std::move(pairs)};
    // A comment line or a block, before any pair: `zzb {` is no pair of the value "{".
    if (const auto after = unread::comment_line(t)) {
      t = *after;
      continue;
    }
    std::size_t open = unread::header_block(t, /*on_its_line=*/true);
    if (open == unread::kNone && t[0] == '{' && unread::first_on_line(t.data())) open = 0;
    // A line whose last word opens a block goes with it.
    if (open == unread::kNone && t[0] != '{') {
      const auto run = unread::line_run(t);
      if (run < t.size() && t[run] == '{') open = run;
    }
    if (const auto end = open == unread::kNone ? unread::kNone : unread::block_end(t, open);
        end != unread::kNone) {
      t = skip_white_space(t.substr(end));
      continue;
    }
    // The pairs of the line, read only when they take it whole, up to its end or the "}".
    std::vector<KeyValuePair> line;
    auto p = t;
    while (auto pair = pair_here(p)) {
      line.push_back(pair->value);
      p = skip_blanks(pair->rest);
      if (p.empty() || is_line_end(p[0]) || p[0] == '}') break;
    }
    // Where the line ends: its line end, or a "}" outside the quoted stretches on it.
    std::size_t stop = 0;
    while (stop < t.size() && t[stop] != '}' && !is_line_end(t[stop])) {
      const auto end = t[stop] == '"' ? unread::stretch_at(t, stop) : unread::kNone;
      stop = end == unread::kNone ? stop + 1 : end;
    }
    if (!line.empty() && p.data() == t.data() + stop) {
      pairs.insert(pairs.end(), line.begin(), line.end());
      t = skip_white_space(p);
      continue;
    }
    // A block that does not begin its line (`key{{ }`, right after the block's own brace) is
    // no line of the block: the block does not read, and its key's line is skipped as a key's
    // line is, its header word opening at its last brace.
    if (t[0] == '{') return parse_error(t, ParseErrorKind::Tag);
    const auto skipped = unread::unread_pair_line(t);
    if (!skipped) return parse_error(line.empty() ? t : p, ParseErrorKind::Tag);
    t = skip_white_space(*skipped);
  }
}

SkipResult skip_attribute_line(std::string_view text) {
  constexpr CharSet kAttributeLineStop{"{}\r\n"};
  auto line = take_till1(skip_white_space(text), kAttributeLineStop);
  if (!line) return pass_on(line);
  return skip_white_space(line->rest);
}

SkipResult skip_config_line(std::string_view text) {
  const auto start = skip_white_space(text);
  const auto line = take_line(start);
  if (line.value.empty()) return parse_error(start, ParseErrorKind::IsNot);
  return line.rest;
}

bool begins_with_key(std::string_view text, std::string_view key) {
  if (!text.starts_with(key)) return false;
  if (text.size() == key.size()) return true;
  const char next = text[key.size()];
  return next == ' ' || next == '\t' || next == '{' || next == '\r' || next == '\n';
}
namespace {

// Only an error lets the next alternative run; a success or any other outcome is final.
template <class R>
bool final_outcome(const R& r) {
  return r || !r.error().is_error();
}

// A piece's outcome as an attribute of `kind` carrying the piece's value.
template <class Attribute, class T>
ParseResult<Attribute> as_attribute(ParseResult<T>&& r, decltype(Attribute::kind) kind) {
  if (!r) return pass_on(r);
  return Parsed<Attribute>{r->rest, Attribute{kind, std::move(r->value)}};
}

// A skipper's outcome as an attribute that is passed over.
template <class Attribute>
ParseResult<Attribute> as_ignored(SkipResult&& r) {
  if (!r) return pass_on(r);
  return Parsed<Attribute>{*r, Attribute{}};
}

// The alternatives in turn: the first that settles, else the last one's error.
template <class Attribute, std::size_t N>
ParseResult<Attribute> first_of(
    std::string_view text,
    const std::array<std::function<ParseResult<Attribute>(std::string_view)>, N>& alternatives) {
  ParseResult<Attribute> r = parse_error(text, ParseErrorKind::Tag);
  for (const auto& alternative : alternatives) {
    r = alternative(text);
    if (final_outcome(r)) return r;
  }
  return r;
}

// What the attributes of a stanza or an entry, whose keys are `keys`, do not read: a line that
// begins with one of the keys as such lines always were, anything else as what no rule reads.
SkipResult or_error(std::optional<std::string_view> rest, std::string_view at) {
  if (rest) return *rest;
  return parse_error(at, ParseErrorKind::Tag);
}

template <std::size_t N>
SkipResult skip_unread(std::string_view text, const std::array<std::string_view, N>& keys) {
  for (const auto key : keys) {
    if (begins_with_key(text, key)) return or_error(unread::unread_key_line(text), text);
  }
  return or_error(unread::unread_line(text), text);
}

constexpr std::array<std::string_view, 6> kPoolKeys{
    "members", "load-balancing-mode", "description", "min-active-members", "partition", "monitor"};
constexpr std::array<std::string_view, 7> kMemberKeys{
    "fqdn", "address", "priority-group", "session", "state", "monitor", "ratio"};
constexpr std::array<std::string_view, 22> kVirtualKeys{
    "profiles", "persist", "fallback-persistence", "source-address-translation",
    "security-log-profiles", "fw-enforced-policy", "policies", "parition", "vlans",
    "vlans-enabled", "translate-address", "translate-port", "destination", "mask",
    "description", "creation-time", "last-modified-time", "ip-protocol", "pool", "source",
    "rules", "disabled"};

// The entries of a block read by `entry`, a piece with a value, each value to `take`.
// Up to the block's "}", which stays in the rest; a comment line, else an entry, else what no
// rule reads at each place.
template <class Entry, class Take>
SkipResult entries(std::string_view text, Entry entry, Take take) {
  for (;;) {
    const auto t = skip_white_space(text);
    if (t.empty() || t[0] == '}') return t;
    if (const auto after = unread::comment_line(t)) {
      text = *after;
    } else if (auto r = entry(t)) {
      take(std::move(r->value));
      text = r->rest;
    } else if (const auto skipped = unread::unread_line(t)) {
      text = *skipped;
    } else {
      return t;
    }
  }
}

// An entry's name at `t`: the run up to white space. A name that begins with a quote that it
// does not close is none: its quoted text runs on past it (`"q { x" y`), and such a line is
// what no rule reads.
ParseResult<std::string_view> entry_name(std::string_view t) {
  auto name = take_name_before_block(t);
  if (name && name->value[0] == '"') {
    bool closed = false;
    for (std::size_t i = 1; i < name->value.size() && !closed; ++i) {
      if (name->value[i] == '\\') {
        ++i;
      } else {
        closed = name->value[i] == '"';
      }
    }
    if (!closed) return parse_error(t, ParseErrorKind::Tag);
  }
  return name;
}

// An entry's name and the text right after its "{".
ParseResult<std::string_view> entry_header(std::string_view text) {
  auto name = entry_name(skip_white_space(text));
  if (!name) return name;
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{*after_brace, name->value};
}

// An entry's body from right after its "{" to after its "}" and the white space after it.
// `lines` reads the body's lines (a SkipResult of the text). An entry whose "}" stands on the
// line of its "{" is read from the body between them, which its lines must take whole.
template <class Lines>
SkipResult entry_body(std::string_view after_open, Lines lines) {
  using unread::is_blank;
  using unread::is_line_end;
  std::size_t i = 0;
  while (i < after_open.size() && is_blank(after_open[i])) ++i;
  bool one_line = i < after_open.size() && !is_line_end(after_open[i]);
  if (one_line && after_open[i] == '}') return skip_white_space(after_open.substr(i + 1));
  std::size_t depth = 1;
  for (std::size_t j = 0; one_line && j < after_open.size(); ++j) {
    const char c = after_open[j];
    if (is_line_end(c)) {
      one_line = false;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      auto body = after_open.substr(0, j);
      while (!body.empty() && is_blank(body.back())) body.remove_suffix(1);
      auto read = lines(body);
      if (!read) return read;
      if (!skip_white_space(*read).empty()) return parse_error(*read, ParseErrorKind::Tag);
      return skip_white_space(after_open.substr(j + 1));
    } else if (c == '"') {
      const auto end = unread::stretch_on_the_line(after_open, j);
      if (end != unread::kNone) j = end - 1;
    }
  }
  if (one_line) return parse_error(after_open, ParseErrorKind::Tag);
  auto read = lines(after_open);
  if (!read) return read;
  return parse_block_close(*read);
}

// A one-line value from the key's line: the key, blanks, the rest of the line. A value that
// begins with a quote opening a stretch that closes on a later line, with only blanks after its
// closing quote, is that whole stretch. In an entry, a line that ends in a "}" leaves the first
// "}" that no "{" of the line opens to close the entry, and the blanks before it end the value.
ParseResult<std::string_view> value_line(std::string_view text, std::string_view key,
                                         bool in_entry) {
  auto line = parse_entry_value_line(text, key);
  if (!line) return line;
  const auto value = line->value;
  const std::string_view from_value(value.data(), value.size() + line->rest.size());
  if (value[0] == '"') {
    const auto end = unread::stretch_at(from_value, 0);
    if (end != unread::kNone && end > value.size() &&
        unread::only_blanks_to_line_end(from_value.substr(end)))
      return Parsed<std::string_view>{from_value.substr(end), from_value.substr(0, end)};
  }
  if (!in_entry) return line;
  // A line that ends in "}": its first "}" that no "{" of the line opens closes the entry.
  auto trimmed = value;
  while (!trimmed.empty() && unread::is_blank(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed.empty() || trimmed.back() != '}') return line;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth > 0) {
        --depth;
        continue;
      }
      auto kept = value.substr(0, i);
      while (!kept.empty() && unread::is_blank(kept.back())) kept.remove_suffix(1);
      if (kept.empty()) return parse_error(value, ParseErrorKind::IsNot);
      return Parsed<std::string_view>{from_value.substr(i), kept};
    } else if (c == '"') {
      const auto end = unread::stretch_on_the_line(value, i);
      if (end != unread::kNone) i = end - 1;
    }
  }
  return line;
}

using PoolKind = PoolAttributeKind;
using MemberKind = PoolMemberAttributeKind;

template <class A>
auto text_line(std::string_view key, decltype(A::kind) kind, bool in_entry = false) {
  return [key, kind, in_entry](std::string_view t) {
    return as_attribute<A>(value_line(t, key, in_entry), kind);
  };
}
// A number line of an entry, whose line may end in the entry's "}".
ParseResult<std::uint16_t> entry_number_line(std::string_view text, std::string_view key) {
  const auto start = skip_white_space(text);
  auto line = value_line(start, key, /*in_entry=*/true);
  if (!line) return pass_on(line);
  const auto number = parse_number_value(line->value);
  if (!number) return parse_error(start, ParseErrorKind::MapRes);
  return Parsed<std::uint16_t>{line->rest, *number};
}
template <class A>
auto number_line(std::string_view key, decltype(A::kind) kind) {
  return [key, kind](std::string_view t) { return as_attribute<A>(entry_number_line(t, key), kind); };
}

}  // namespace

// ---------------------------------------------------------------------------------------
// What lists skip, and the data group's own lines

namespace {

// The comment lines and blocks at `t` among the items of a list or the words of a policies
// entry, each with the white space after it: a block under a header word on its own line (a
// quoted stretch, a word glued to its "{"), a block that begins its line, and a line of several
// words whose last opens a block, with that block.
std::string_view skip_unread_in_list(std::string_view t) {
  for (;;) {
    if (const auto after = unread::comment_line(t)) {
      t = *after;
      continue;
    }
    if (t.empty()) return t;
    std::size_t open = unread::kNone;
    if (t[0] == '{') {
      if (unread::first_on_line(t.data())) open = 0;
    } else {
      open = unread::header_block(t, /*on_its_line=*/true);
      if (open == unread::kNone && t[0] != '}' && unread::first_on_line(t.data())) {
        const auto run = unread::line_run(t, /*on_its_line=*/true);
        auto words = t.substr(0, run);
        while (!words.empty() && unread::is_blank(words.back())) words.remove_suffix(1);
        const bool several = words.find_first_of(" \t") != std::string_view::npos;
        // The last word opens the block: the "{" ends it, or an empty block is glued to it.
        const auto after = run + 1 < t.size() ? t[run + 1] : ' ';
        // A "{" glued to a word that begins with a quote opens nothing (`"{` begins a quoted text).
        const auto glued_to = run > 0 && !unread::is_blank(t[run - 1])
                                  ? words.substr(words.find_last_of(" \t") + 1)
                                  : std::string_view();
        const bool opens = (unread::is_white(after) || after == '}') &&
                           (glued_to.empty() || glued_to[0] != '"');
        if (run < t.size() && t[run] == '{' && several && opens) open = run;
      }
    }
    if (open == unread::kNone) return t;
    const auto end = unread::block_end(t, open);
    if (end == unread::kNone) return t;
    t = skip_white_space(t.substr(end));
  }
}

// A description or type line of a data group: the key, blanks, then the value. A value that
// begins with a quote opening a stretch (over lines too) followed by nothing but blanks on its
// closing line is the text between its quotes, escapes and line breaks kept. Else the value
// runs up to a quote or the line end, quotes around it dropped. nullopt as the value when text other than blanks stays on the line after
// it: the line is then not read.
using MaybeValue = std::optional<std::string_view>;

// Whether only blanks follow, up to the line end or a "}" (which closes a stanza written on one
// line): what the rules read after a value.
bool ends_its_line(std::string_view t) {
  const auto rest = skip_blanks(t);
  return rest.empty() || unread::is_line_end(rest[0]) || rest[0] == '}';
}
ParseResult<MaybeValue> data_group_value_line(std::string_view text, std::string_view key) {
  static constexpr CharSet kQuotedValueStop{"\"\r\n"};
  auto after_key = parse_literal(skip_white_space(text), key);
  if (!after_key) return pass_on(after_key);
  auto blanks = take_while1(*after_key, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  auto v = blanks->rest;
  const char* stretch_end = nullptr;
  if (!v.empty() && v[0] == '"') {
    const auto end = unread::stretch_at(v, 0);
    if (end != unread::kNone && end > 2 && ends_its_line(v.substr(end)))
      return Parsed<MaybeValue>{skip_white_space(v.substr(end)), v.substr(1, end - 2)};
    if (end != unread::kNone) stretch_end = v.data() + end;
  }
  while (!v.empty() && v[0] == '"') v.remove_prefix(1);
  auto value = take_till1(v, kQuotedValueStop);
  if (!value) return pass_on(value);
  auto rest = value->rest;
  while (!rest.empty() && rest[0] == '"') rest.remove_prefix(1);
  // A "}" inside the quoted stretch that the value opens closes nothing.
  const bool brace_in_stretch = !rest.empty() && rest[0] == '}' && rest.data() < stretch_end;
  if (brace_in_stretch || !ends_its_line(rest)) return Parsed<MaybeValue>{rest, std::nullopt};
  return Parsed<MaybeValue>{skip_white_space(rest), value->value};
}

// Whether the block whose "{" stands right before `after_open` closes on that line, braces
// counted outside the quoted stretches that close on it.
bool closes_on_its_line(std::string_view after_open) {
  std::size_t depth = 1;
  for (std::size_t j = 0; j < after_open.size() && !unread::is_line_end(after_open[j]); ++j) {
    const char c = after_open[j];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return true;
    } else if (c == '"') {
      const auto end = unread::stretch_on_the_line(after_open, j);
      if (end != unread::kNone) j = end - 1;
    }
  }
  return false;
}

// A record's name: in quotes closed on its line and followed by blanks and "{", the text
// between them. Else a bare run up to white space or a quote (a quote before and after it
// dropped), which ends before a "{" glued to it. Where another quoted text closed on its line
// begins the name, the bare name stands only when its record closes on that line too: else the
// "{" may stand inside that quoted text, and the line is no record.
ParseResult<std::string_view> record_name(std::string_view t) {
  static constexpr CharSet kNameStop{" \t\r\n\""};
  bool closed_quote_first = false;
  if (!t.empty() && t[0] == '"' && unread::stretch_on_the_line(t, 0) != unread::kNone) {
    closed_quote_first = true;
    for (std::size_t i = 1; i < t.size() && !unread::is_line_end(t[i]); ++i) {
      if (t[i] == '\\' && i + 1 < t.size() && !unread::is_line_end(t[i + 1])) {
        ++i;
      } else if (t[i] == '"') {
        const auto after = skip_blanks(t.substr(i + 1));
        if (i == 1 || after.empty() || after[0] != '{') break;
        return Parsed<std::string_view>{t.substr(i + 1), t.substr(1, i - 1)};
      }
    }
  }
  const bool quoted = !t.empty() && t[0] == '"';
  auto name = take_till1(quoted ? t.substr(1) : t, kNameStop);
  if (!name) return name;
  if (!quoted && end_before_glued_brace(*name, t)) return name;
  if (!name->rest.empty() && name->rest[0] == '"') name->rest.remove_prefix(1);
  if (closed_quote_first) {
    const auto open = skip_white_space(name->rest);
    if (open.empty() || open[0] != '{' || !closes_on_its_line(open.substr(1)))
      return parse_error(t, ParseErrorKind::Tag);
  }
  return name;
}

// A record's data line: the key, blanks, then quoted data (a stretch, over lines too, followed
// by blanks and the line end or the record's "}"): the text between the quotes; else the value
// up to a quote or the line end, quotes around it dropped, and, unquoted and running to the
// line end, without a "}" that ends it. nullopt as the value when other text stays on the line.
ParseResult<MaybeValue> data_line(std::string_view text) {
  static constexpr CharSet kQuotedValueStop{"\"\r\n"};
  auto after_key = parse_literal(skip_white_space(text), "data");
  if (!after_key) return pass_on(after_key);
  auto blanks = take_while1(*after_key, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  const auto v = blanks->rest;
  if (v[0] == '"') {
    const auto end = unread::stretch_at(v, 0);
    if (end != unread::kNone) {
      const auto after = skip_blanks(v.substr(end));
      if (after.empty() || unread::is_line_end(after[0]) || after[0] == '}')
        return Parsed<MaybeValue>{skip_white_space(v.substr(end)), v.substr(1, end - 2)};
      // Closed on its line with more after it: the line is not read. A stretch that a later
      // line closes (its own closing quote lost) leaves the line to the rule of the others.
      if (v.substr(0, end).find_first_of("\r\n") == std::string_view::npos)
        return Parsed<MaybeValue>{v, std::nullopt};
    }
  }
  auto from = v;
  while (!from.empty() && from[0] == '"') from.remove_prefix(1);
  auto value = take_till1(from, kQuotedValueStop);
  if (!value) return pass_on(value);
  if (v[0] != '"' && unread::only_blanks_to_line_end(value->rest) && value->rest.size() + value->value.size() == v.size()) {
    auto inner = value->value;
    while (!inner.empty() && unread::is_blank(inner.back())) inner.remove_suffix(1);
    if (inner.size() > 1 && inner.back() == '}') {
      inner.remove_suffix(1);
      while (!inner.empty() && unread::is_blank(inner.back())) inner.remove_suffix(1);
      if (!inner.empty()) {
        auto brace = v.substr(inner.size());
        return Parsed<MaybeValue>{skip_white_space(brace.substr(brace.find('}'))), inner};
      }
    }
  }
  auto rest = value->rest;
  while (!rest.empty() && rest[0] == '"') rest.remove_prefix(1);
  if (!ends_its_line(rest)) return Parsed<MaybeValue>{rest, std::nullopt};
  return Parsed<MaybeValue>{skip_white_space(rest), value->value};
}

// A record: its name, "{", its lines: data lines, of which the last read wins, and what no rule
// reads. A record whose data lines none read is none.
ParseResult<std::pair<std::string_view, std::string_view>> record(std::string_view text) {
  auto name = record_name(skip_white_space(text));
  if (!name) return pass_on(name);
  auto open = parse_literal(skip_white_space(name->rest), "{");
  if (!open) return pass_on(open);
  std::string_view data = open->substr(0, 0);
  bool data_seen = false;
  bool data_read = false;
  auto rest = entry_body(*open, [&](std::string_view body) -> SkipResult {
    for (;;) {
      const auto t = skip_white_space(body);
      if (t.empty() || t[0] == '}') return t;
      if (begins_with_key(t, "data")) {
        data_seen = true;
        if (auto line = data_line(t); line && line->value) {
          data = *line->value;
          data_read = true;
          body = line->rest;
          continue;
        }
      }
      const auto skipped = unread::unread_line(t);
      if (!skipped) return t;
      body = *skipped;
    }
  });
  if (!rest) return pass_on(rest);
  if (data_seen && !data_read) return parse_error(text, ParseErrorKind::Tag);
  return Parsed<std::pair<std::string_view, std::string_view>>{*rest, {name->value, data}};
}

// "records", "{", the records, "}": a name read again keeps its first place and takes the later
// data.
ParseResult<DataGroupRecords> records_block(std::string_view text) {
  auto opener = parse_block_opener(text, "records");
  if (!opener) return pass_on(opener);
  DataGroupRecords read;
  auto rest = entries(*opener, record, [&](std::pair<std::string_view, std::string_view>&& r) {
    for (auto& kept : read) {
      if (kept.first == r.first) {
        kept.second = r.second;
        return;
      }
    }
    read.push_back(r);
  });
  if (!rest) return pass_on(rest);
  auto close = parse_literal(skip_white_space(*rest), "}");
  if (!close) return pass_on(close);
  return Parsed<DataGroupRecords>{skip_white_space(*close), std::move(read)};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// ltm pool

ParseResult<PoolAttribute> parse_pool_attribute(std::string_view text) {
  using A = PoolAttribute;
  text = skip_white_space(text);
  static const std::array<std::function<ParseResult<A>(std::string_view)>, 7> kAlternatives{{
      [](std::string_view t) { return as_attribute<A>(parse_pool_members_block(t), PoolKind::Members); },
      text_line<A>("load-balancing-mode", PoolKind::LoadBalancingMode),
      text_line<A>("description", PoolKind::Description),
      [](std::string_view t) {
        return as_attribute<A>(parse_number_line(t, "min-active-members"), PoolKind::MinActiveMembers);
      },
      text_line<A>("partition", PoolKind::Partition),
      text_line<A>("monitor", PoolKind::Monitor),
      [](std::string_view t) { return as_ignored<A>(skip_unread(t, kPoolKeys)); },
  }};
  return first_of(text, kAlternatives);
}

void fold_pool_attribute(PoolEntity& pool, PoolAttribute&& attribute) {
  auto text = [&] { return std::get<std::string_view>(attribute.value); };
  switch (attribute.kind) {
    case PoolKind::Members:
      pool.members = std::move(std::get<std::vector<PoolMemberEntity>>(attribute.value));
      break;
    case PoolKind::LoadBalancingMode: pool.load_balancing_mode = text(); break;
    case PoolKind::Description: pool.description = text(); break;
    case PoolKind::MinActiveMembers:
      pool.min_active_members = std::get<std::uint16_t>(attribute.value);
      break;
    case PoolKind::Partition: pool.partition = text(); break;
    case PoolKind::Monitor: pool.monitor = text(); break;
    case PoolKind::Ignored: break;
  }
}

void fold_pool_member_attribute(PoolMemberEntity& member, PoolMemberAttribute&& attribute) {
  auto text = [&] { return std::get<std::string_view>(attribute.value); };
  auto number = [&] { return std::get<std::uint16_t>(attribute.value); };
  switch (attribute.kind) {
    case MemberKind::Fqdn: member.fqdn = std::get<MemberFqdnEntity>(attribute.value); break;
    case MemberKind::Address: member.address = text(); break;
    case MemberKind::PriorityGroup: member.priority_group = number(); break;
    case MemberKind::Session: member.session = text(); break;
    case MemberKind::State: member.state = text(); break;
    case MemberKind::Monitor: member.monitor = text(); break;
    case MemberKind::Ratio: member.ratio = number(); break;
    case MemberKind::Ignored: break;
  }
}

ParseResult<std::vector<PoolMemberEntity>> parse_pool_members_block(std::string_view text) {
  auto opener = parse_block_opener(text, "members");
  if (!opener) return pass_on(opener);
  std::vector<PoolMemberEntity> members;
  auto rest = entries(*opener, parse_pool_member,
                      [&](PoolMemberEntity&& member) { members.push_back(std::move(member)); });
  if (!rest) return pass_on(rest);
  auto close = parse_block_close(*rest);
  if (!close) return pass_on(close);
  return Parsed<std::vector<PoolMemberEntity>>{*close, std::move(members)};
}

ParseResult<PoolMemberEntity> parse_pool_member(std::string_view text) {
  auto header = entry_header(text);
  if (!header) return pass_on(header);
  PoolMemberEntity member;
  member.name = make_path_entity(header->value);
  auto close = entry_body(header->rest, [&](std::string_view body) {
    return repeat0(body, parse_pool_member_attribute, [&](PoolMemberAttribute&& a) {
      fold_pool_member_attribute(member, std::move(a));
    });
  });
  if (!close) return pass_on(close);
  return Parsed<PoolMemberEntity>{*close, member};
}

ParseResult<PoolMemberAttribute> parse_pool_member_attribute(std::string_view text) {
  using A = PoolMemberAttribute;
  text = skip_white_space(text);
  static const std::array<std::function<ParseResult<A>(std::string_view)>, 8> kAlternatives{{
      [](std::string_view t) { return as_attribute<A>(parse_member_fqdn_block(t), MemberKind::Fqdn); },
      text_line<A>("address", MemberKind::Address, true),
      number_line<A>("priority-group", MemberKind::PriorityGroup),
      text_line<A>("session", MemberKind::Session, true),
      text_line<A>("state", MemberKind::State, true),
      text_line<A>("monitor", MemberKind::Monitor, true),
      number_line<A>("ratio", MemberKind::Ratio),
      [](std::string_view t) { return as_ignored<A>(skip_unread(t, kMemberKeys)); },
  }};
  return first_of(text, kAlternatives);
}

ParseResult<MemberFqdnEntity> parse_member_fqdn_block(std::string_view text) {
  auto pairs = parse_key_value_block(skip_white_space(text), "fqdn");
  if (!pairs) return pass_on(pairs);
  MemberFqdnEntity fqdn;
  for (const auto& [key, value] : pairs->value) {
    if (key == "autopopulate") {
      fqdn.autopopulate = value;
    } else if (key == "name") {
      fqdn.name = value;
    }
  }
  return Parsed<MemberFqdnEntity>{pairs->rest, fqdn};
}

// ---------------------------------------------------------------------------------------
// ltm virtual

namespace {

using Kind = VirtualAttributeKind;

// The lines inside a profile or persist entry; the value is the last line with `key`, if any;
// any other line is passed over as what the entry does not read.
ParseResult<std::optional<std::string_view>> parse_entry_lines(std::string_view text,
                                                               std::string_view key) {
  std::optional<std::string_view> last;
  auto line = [key](std::string_view t) -> ParseResult<std::optional<std::string_view>> {
    auto value = value_line(t, key, /*in_entry=*/true);
    if (value) return Parsed<std::optional<std::string_view>>{value->rest, value->value};
    if (!value.error().is_error()) return pass_on(value);
    const auto at = skip_white_space(t);
    auto skipped = or_error(begins_with_key(at, key) ? unread::unread_key_line(at) : unread::unread_line(at), at);
    if (!skipped) return pass_on(skipped);
    return Parsed<std::optional<std::string_view>>{*skipped, std::nullopt};
  };
  auto rest = repeat0(text, line, [&](std::optional<std::string_view>&& value) {
    if (value) last = value;
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::optional<std::string_view>>{*rest, last};
}

// An entry header, the lines of which the last `key` line counts, "}".
ParseResult<std::pair<std::string_view, std::optional<std::string_view>>> parse_entry(
    std::string_view text, std::string_view key) {
  auto header = entry_header(text);
  if (!header) return pass_on(header);
  std::optional<std::string_view> value;
  auto close = entry_body(header->rest, [&](std::string_view body) -> SkipResult {
    auto lines = parse_entry_lines(body, key);
    if (!lines) return pass_on(lines);
    value = lines->value;
    return lines->rest;
  });
  if (!close) return pass_on(close);
  return Parsed<std::pair<std::string_view, std::optional<std::string_view>>>{
      *close, {header->value, value}};
}

ParseResult<VirtualAttribute> parse_virtual_attribute(std::string_view text) {
  using A = VirtualAttribute;
  text = skip_white_space(text);
  auto names = [](std::string_view key, Kind kind) {
    return [key, kind](std::string_view t) { return as_attribute<A>(parse_name_list_block(t, key), kind); };
  };
  auto flag = [](std::string_view key, Kind kind) {
    return [key, kind](std::string_view t) { return as_attribute<A>(parse_flag(t, key), kind); };
  };
  static const std::array<std::function<ParseResult<A>(std::string_view)>, 23> kAlternatives{{
      [](std::string_view t) { return as_attribute<A>(parse_profiles_block(t), Kind::Profiles); },
      [](std::string_view t) { return as_attribute<A>(parse_persist_attribute(t), Kind::Persist); },
      text_line<A>("fallback-persistence", Kind::FallbackPersistence),
      [](std::string_view t) {
        return as_attribute<A>(parse_snat_block(t), Kind::SourceAddressTranslation);
      },
      names("security-log-profiles", Kind::SecurityLogProfiles),
      text_line<A>("fw-enforced-policy", Kind::FwEnforcedPolicy),
      [](std::string_view t) { return as_attribute<A>(parse_policies_block(t), Kind::Policies); },
      text_line<A>("parition", Kind::Partition),
      names("vlans", Kind::Vlans),
      flag("vlans-enabled", Kind::VlansEnabled),
      text_line<A>("translate-address", Kind::TranslateAddress),
      text_line<A>("translate-port", Kind::TranslatePort),
      text_line<A>("destination", Kind::Destination),
      text_line<A>("mask", Kind::Mask),
      text_line<A>("description", Kind::Description),
      text_line<A>("creation-time", Kind::CreationTime),
      text_line<A>("last-modified-time", Kind::LastModifiedTime),
      text_line<A>("ip-protocol", Kind::IpProtocol),
      text_line<A>("pool", Kind::Pool),
      text_line<A>("source", Kind::Source),
      names("rules", Kind::Rules),
      flag("disabled", Kind::Disabled),
      [](std::string_view t) { return as_ignored<A>(skip_unread(t, kVirtualKeys)); },
  }};
  return first_of(text, kAlternatives);
}

}  // namespace

ParseResult<std::vector<VirtualAttribute>> parse_virtual_attributes(std::string_view text) {
  std::vector<VirtualAttribute> attributes;
  auto rest = repeat1(text, parse_virtual_attribute, [&](VirtualAttribute&& attribute) {
    attributes.push_back(std::move(attribute));
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::vector<VirtualAttribute>>{*rest, std::move(attributes)};
}

void fold_virtual_attribute(VirtualEntity& entity, VirtualAttribute&& attribute) {
  auto text = [&] { return std::get<std::string_view>(attribute.value); };
  auto names = [&] { return std::move(std::get<std::vector<std::string_view>>(attribute.value)); };
  switch (attribute.kind) {
    case Kind::Destination: entity.destination = make_path_entity(text()); break;
    case Kind::Pool: entity.pool = make_path_entity(text()); break;
    case Kind::Description: entity.description = text(); break;
    case Kind::Partition: entity.partition = text(); break;
    case Kind::IpProtocol: entity.ip_protocol = text(); break;
    case Kind::Mask: entity.mask = text(); break;
    case Kind::TranslateAddress: entity.translate_address = text(); break;
    case Kind::TranslatePort: entity.translate_port = text(); break;
    case Kind::Source: entity.source = text(); break;
    case Kind::CreationTime: entity.creation_time = text(); break;
    case Kind::LastModifiedTime: entity.last_modified_time = text(); break;
    case Kind::FwEnforcedPolicy: entity.fw_enforced_policy = text(); break;
    case Kind::FallbackPersistence:
      if (text() != "none") entity.fallback_persistence = text();
      break;
    case Kind::Persist: entity.persist = std::get<std::optional<PersistenceEntity>>(attribute.value); break;
    case Kind::SourceAddressTranslation: entity.snat = std::get<SnatEntity>(attribute.value); break;
    case Kind::Profiles:
      entity.profiles = std::move(std::get<std::vector<ProfileEntity>>(attribute.value));
      break;
    case Kind::Policies:
      entity.policies = std::move(std::get<std::vector<PolicyEntry>>(attribute.value));
      break;
    case Kind::Vlans: entity.vlans = names(); break;
    case Kind::Rules: entity.rules = names(); break;
    case Kind::SecurityLogProfiles: entity.security_log_profiles = names(); break;
    case Kind::Disabled: entity.disabled = true; break;
    case Kind::VlansEnabled: entity.vlans_enabled = true; break;
    case Kind::Ignored: break;
  }
}

ParseResult<std::vector<ProfileEntity>> parse_profiles_block(std::string_view text) {
  auto opener = parse_block_opener(text, "profiles");
  if (!opener) return pass_on(opener);
  std::vector<ProfileEntity> entries;
  auto entry = [](std::string_view t) { return parse_entry(t, "context"); };
  auto rest = reference::entries(*opener, entry, [&](auto&& e) { entries.push_back({e.first, e.second}); });
  if (!rest) return pass_on(rest);
  auto close = parse_block_close(*rest);
  if (!close) return pass_on(close);
  return Parsed<std::vector<ProfileEntity>>{*close, std::move(entries)};
}

ParseResult<std::optional<PersistenceEntity>> parse_persist_attribute(std::string_view text) {
  auto block = [&]() -> ParseResult<std::optional<PersistenceEntity>> {
    auto opener = parse_block_opener(text, "persist");
    if (!opener) return pass_on(opener);
    std::vector<PersistenceEntity> read;
    auto entry = [](std::string_view t) { return parse_entry(t, "default"); };
    auto rest = entries(*opener, entry, [&](auto&& e) { read.push_back({e.first, e.second}); });
    if (!rest) return pass_on(rest);
    auto close = parse_block_close(*rest);
    if (!close) return pass_on(close);
    std::optional<PersistenceEntity> chosen;
    for (const auto& e : read) {
      if (e.default_ == std::string_view("yes")) {
        chosen = e;
        break;
      }
    }
    if (!chosen && !read.empty()) chosen = read.front();
    return Parsed<std::optional<PersistenceEntity>>{*close, chosen};
  }();
  if (final_outcome(block)) return block;
  auto line = value_line(text, "persist", /*in_entry=*/false);
  if (!line) return pass_on(line);
  return Parsed<std::optional<PersistenceEntity>>{line->rest, PersistenceEntity{line->value, std::nullopt}};
}

ParseResult<SnatEntity> parse_snat_block(std::string_view text) {
  auto pairs = parse_key_value_block(skip_white_space(text), "source-address-translation");
  if (!pairs) return pass_on(pairs);
  SnatEntity snat;
  for (const auto& [key, value] : pairs->value) {
    if (key == "type") {
      snat.type = value;
    } else if (key == "pool") {
      snat.pool = value;
    }
  }
  return Parsed<SnatEntity>{pairs->rest, snat};
}

ParseResult<std::vector<std::string_view>> parse_name_list_block(std::string_view text,
                                                                 std::string_view key) {
  auto after_key = parse_literal(skip_white_space(text), key);
  if (!after_key) return pass_on(after_key);
  auto open = parse_literal(skip_white_space(*after_key), "{");
  if (!open) return pass_on(open);
  std::vector<std::string_view> items;
  auto t = skip_white_space(*open);
  for (;;) {
    t = skip_unread_in_list(t);
    if (t.empty()) return parse_error(t, ParseErrorKind::Tag);
    if (t[0] == '}') return Parsed<std::vector<std::string_view>>{skip_white_space(t.substr(1)), std::move(items)};
    auto item = parse_list_item(t);
    if (!item) return pass_on(item);
    items.push_back(item->value);
    t = item->rest;
    // Items stand apart.
    if (t.empty() || !unread::is_white(t[0])) return parse_error(t, ParseErrorKind::SeparatedList);
    t = skip_white_space(t);
  }
}

ParseResult<std::vector<PolicyEntry>> parse_policies_block(std::string_view text) {
  auto after_key = parse_literal(skip_white_space(text), "policies");
  if (!after_key) return pass_on(after_key);
  auto after_brace = parse_literal(skip_white_space(*after_key), "{");
  if (!after_brace) return pass_on(after_brace);
  std::vector<PolicyEntry> read;
  // An entry: a name, "{", words up to a TAB or a line end, "}".
  const auto entry = [](std::string_view at) -> ParseResult<PolicyEntry> {
    auto name = entry_name(skip_white_space(at));
    if (!name) return pass_on(name);
    auto open = parse_literal(skip_white_space(name->rest), "{");
    if (!open) return pass_on(open);
    PolicyEntry e{name->value, {}};
    auto t = skip_white_space(*open);
    for (;;) {
      t = skip_unread_in_list(t);
      if (t.empty()) return parse_error(t, ParseErrorKind::Tag);
      if (t[0] == '}') return Parsed<PolicyEntry>{t.substr(1), std::move(e)};
      auto word = parse_word_item(t);
      if (!word) return pass_on(word);
      // A quoted value that runs on past its word (over its line end, a TAB or a "}") makes
      // the block no entry: it is skipped whole.
      for (std::size_t i = 0; i < word->value.size(); ++i) {
        const auto end = word->value[i] == '"' ? unread::stretch_at(t, i) : unread::kNone;
        if (end != unread::kNone && end > word->value.size())
          return parse_error(at, ParseErrorKind::Tag);
        if (end != unread::kNone) i = end - 1;
      }
      e.second.push_back(word->value);
      t = word->rest;
      if (t.empty() || !unread::is_white(t[0])) return parse_error(t, ParseErrorKind::SeparatedList);
      t = skip_white_space(t);
    }
  };
  auto rest = entries(*after_brace, entry, [&](PolicyEntry&& e) { read.push_back(std::move(e)); });
  if (!rest) return pass_on(rest);
  auto after_close = parse_literal(skip_white_space(*rest), "}");
  if (!after_close) return pass_on(after_close);
  return Parsed<std::vector<PolicyEntry>>{*after_close, std::move(read)};
}

ParseResult<bool> parse_flag(std::string_view text, std::string_view keyword) {
  auto after = parse_literal(skip_white_space(text), keyword);
  if (!after) return pass_on(after);
  return Parsed<bool>{skip_white_space(*after), true};
}

// ---------------------------------------------------------------------------------------
// ltm snatpool, auth partition, ltm data-group internal

ParseResult<SnatPoolAttribute> parse_snatpool_attribute(std::string_view text) {
  const auto at_key = skip_white_space(text);
  if (!begins_with_key(at_key, "members") && !begins_with_key(at_key, "partition")) {
    auto skipped = or_error(unread::unread_line(at_key, /*whole_lines=*/true), at_key);
    if (!skipped) return pass_on(skipped);
    return Parsed<SnatPoolAttribute>{*skipped, SnatPoolAttribute{}};
  }
  auto members = parse_name_list_block(text, "members");
  if (final_outcome(members))
    return as_attribute<SnatPoolAttribute>(std::move(members), SnatPoolAttributeKind::Members);
  return as_attribute<SnatPoolAttribute>(value_line(text, "partition", /*in_entry=*/false),
                                         SnatPoolAttributeKind::Partition);
}

void fold_snatpool_attribute(SnatPoolEntity& entity, SnatPoolAttribute&& attribute) {
  switch (attribute.kind) {
    case SnatPoolAttributeKind::Members:
      entity.members = std::move(std::get<std::vector<std::string_view>>(attribute.value));
      break;
    case SnatPoolAttributeKind::Partition:
      entity.partition = std::get<std::string_view>(attribute.value);
      break;
    case SnatPoolAttributeKind::Ignored: break;
  }
}

ParseResult<PartitionAttribute> parse_partition_attribute(std::string_view text) {
  const auto at_key = skip_white_space(text);
  if (!begins_with_key(at_key, "default-route-domain") && !begins_with_key(at_key, "description")) {
    auto skipped = or_error(unread::unread_line(at_key), at_key);
    if (!skipped) return pass_on(skipped);
    return Parsed<PartitionAttribute>{*skipped, PartitionAttribute{}};
  }
  auto route_domain = parse_number_line(at_key, "default-route-domain");
  if (final_outcome(route_domain))
    return as_attribute<PartitionAttribute>(std::move(route_domain), PartitionAttributeKind::RouteDomain);
  return as_attribute<PartitionAttribute>(value_line(at_key, "description", /*in_entry=*/false),
                                          PartitionAttributeKind::Description);
}

void fold_partition_attribute(PartitionEntity& entity, PartitionAttribute&& attribute) {
  switch (attribute.kind) {
    case PartitionAttributeKind::RouteDomain:
      entity.route_domain = std::get<std::uint16_t>(attribute.value);
      break;
    case PartitionAttributeKind::Description:
      entity.description = std::get<std::string_view>(attribute.value);
      break;
    case PartitionAttributeKind::Ignored: break;
  }
}

ParseResult<DataGroupAttribute> parse_data_group_attribute(std::string_view text) {
  const auto line = skip_white_space(text);
  const auto refused = [&](const ParseError& e) -> ParseResult<DataGroupAttribute> {
    if (!e.is_error()) return std::unexpected(e);
    return parse_error(line, ParseErrorKind::Tag);
  };
  // A key's line whose value reads with text left after it on the line is what no rule reads.
  const auto unread_key_line = [&]() -> ParseResult<DataGroupAttribute> {
    const auto skipped = unread::unread_line(line);
    if (!skipped) return parse_error(line, ParseErrorKind::Tag);
    return Parsed<DataGroupAttribute>{skip_white_space(*skipped), DataGroupAttribute{}};
  };
  for (const auto& [key, kind] : {std::pair{std::string_view("description"), DataGroupAttributeKind::Description},
                                 std::pair{std::string_view("type"), DataGroupAttributeKind::Type}}) {
    if (!begins_with_key(line, key)) continue;
    auto value = data_group_value_line(line, key);
    if (!value) return refused(value.error());
    if (!value->value) return unread_key_line();
    return Parsed<DataGroupAttribute>{value->rest, {kind, *value->value}};
  }
  if (begins_with_key(line, "records")) {
    auto records = records_block(line);
    if (!records) return refused(records.error());
    return Parsed<DataGroupAttribute>{
        records->rest, {DataGroupAttributeKind::Records, std::move(records->value)}};
  }
  auto skipped = or_error(unread::unread_line(line), line);
  if (!skipped) return parse_error(line, ParseErrorKind::Tag);
  return Parsed<DataGroupAttribute>{skip_white_space(*skipped), DataGroupAttribute{}};
}

void fold_data_group_attribute(DataGroupEntity& entity, DataGroupAttribute&& attribute) {
  switch (attribute.kind) {
    case DataGroupAttributeKind::Description:
      entity.description = std::get<std::string_view>(attribute.value);
      break;
    case DataGroupAttributeKind::Records:
      entity.records = std::move(std::get<DataGroupRecords>(attribute.value));
      break;
    case DataGroupAttributeKind::Type: entity.type = std::get<std::string_view>(attribute.value); break;
    case DataGroupAttributeKind::Ignored: break;
  }
}

}  // namespace tolvek::reference
