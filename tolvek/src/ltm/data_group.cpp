#include "ltm/data_group.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "ltm/unread_text.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/stanza_support.hpp"
#include "ltm/walk_memo.hpp"
#include "hashing/keyed_hash.hpp"

namespace tolvek {
namespace {

constexpr CharSet kQuotedValueStop{"\"\r\n"};
constexpr CharSet kRecordNameStop{" \t\r\n\""};

std::string_view skip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  return text;
}

// A name in double quotes closed on its own line and followed by the record's "{" may hold
// blanks and backslash escapes (kept as written): paths with a blank are ordinary record names
// of string data groups.
std::optional<Parsed<std::string_view>> quoted_record_name(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && !kLineEnds.contains(text[i + 1])) {
      ++i;
    } else if (c == '"') {
      const auto rest = text.substr(i + 1);
      const auto body = skip_blanks(rest);
      if (i == 1 || body.empty() || body.front() != '{') return std::nullopt;
      return Parsed<std::string_view>{rest, text.substr(1, i - 1)};
    } else if (kLineEnds.contains(c)) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A bare name glued to its record's brace ends before it (end_before_glued_brace); a name that
// begins with a quote keeps its rule.
ParseResult<std::string_view> parse_record_name(std::string_view text) {
  if (auto quoted = quoted_record_name(text)) return *quoted;
  auto name = take_till1(parse_char(text, '"').value_or(text), kRecordNameStop);
  if (!name) return name;
  if (!text.starts_with('"') && end_before_glued_brace(*name, text)) return name;
  name->rest = parse_char(name->rest, '"').value_or(name->rest);
  return name;
}

SkipResult parse_records_opener(std::string_view text) {
  auto after_key = parse_literal(skip_white_space(text), "records");
  if (!after_key) return after_key;
  auto after_brace = parse_char(skip_white_space(*after_key), '{');
  if (!after_brace) return after_brace;
  return skip_white_space(*after_brace);
}

}  // namespace

ParseResult<LtmPathEntity> parse_data_group_header(std::string_view text) {
  auto after_keyword = parse_literal(skip_white_space(text), "ltm data-group internal");
  if (!after_keyword) return pass_on(after_keyword);
  auto space = parse_white_space1(*after_keyword);
  if (!space) return pass_on(space);
  auto name = take_till1(space->rest, kWhiteSpace);
  if (!name) return pass_on(name);
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<LtmPathEntity>{skip_white_space(*after_brace), make_path_entity(name->value)};
}

ParseResult<std::string_view> parse_optionally_quoted_text(std::string_view text) {
  auto value = take_till1(skip_quotes(text), kQuotedValueStop);
  if (!value) return value;
  value->rest = skip_quotes(value->rest);
  return value;
}

namespace {

bool only_blanks_to_line_end(std::string_view text) {
  const auto rest = skip_blanks(text);
  return rest.empty() || kLineEnds.contains(rest.front());
}

// Whether what follows a value on its line is what may follow it: blanks, and the "}" of a
// stanza written on one line or of the stanza whose last line it is.
bool ends_a_value(std::string_view text) {
  const auto rest = skip_blanks(text);
  return rest.empty() || kLineEnds.contains(rest.front()) || rest.front() == '}';
}

}  // namespace

ParseResult<std::optional<std::string_view>> parse_quoted_value_line(std::string_view text,
                                                                     std::string_view key,
                                                                     WalkMemo* memo) {
  const auto t = skip_white_space(text);
  auto after_key = parse_literal(t, key);
  if (!after_key) return pass_on(after_key);
  auto blanks = take_while1(*after_key, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  const auto value_start = blanks->rest;
  std::string_view value;
  std::string_view rest;
  auto end = value_start.empty() || value_start.front() != '"'
                 ? std::string_view::npos
                 : quoted_stretch_end(value_start, 0, memo);
  // A stretch over several lines with more after its closing quote is no value of this line
  // (an opening quote lost its closing one, and a later quote closed it): the line keeps the
  // rule of an unquoted one, and costs nothing else.
  // Nor is an empty pair of quotes: the line keeps that rule too, which finds no value on a line
  // of `""` alone and reads the rest of the line after them.
  if (end != std::string_view::npos &&
      (end == 2 || (value_start.substr(0, end).find_first_of("\r\n") != std::string_view::npos &&
                    !ends_a_value(value_start.substr(end)))))
    end = std::string_view::npos;
  if (end != std::string_view::npos) {
    value = value_start.substr(1, end - 2);
    rest = value_start.substr(end);
  } else {
    auto read = parse_optionally_quoted_text(value_start);
    if (!read) return pass_on(read);
    value = read->value;
    rest = read->rest;
  }
  if (!ends_a_value(rest)) {
    auto skipped = skip_unread_line(t, memo);
    if (!skipped) return pass_on(skipped);
    return Parsed<std::optional<std::string_view>>{skip_white_space(*skipped), std::nullopt};
  }
  return Parsed<std::optional<std::string_view>>{skip_white_space(rest), value};
}

namespace {

// Data in double quotes that close before the line end or the record's "}" is the text
// between them, as written: it may hold escaped quotes, line breaks or nothing at all. Data
// whose stretch closes with anything else after it is no data line (the Error at `value`).
std::optional<ParseResult<std::string_view>> quoted_record_data(std::string_view value,
                                                                WalkMemo* memo) {
  if (value.empty() || value.front() != '"') return std::nullopt;
  const auto end = quoted_stretch_end(value, 0, memo);
  if (end == std::string_view::npos) return std::nullopt;
  const auto after = value.substr(end);
  const auto tail = skip_blanks(after);
  if (!tail.empty() && !kLineEnds.contains(tail.front()) && tail.front() != '}') {
    // Over several lines, the opening quote lost its closing one and a later quote closed it:
    // the line keeps the rule of the other lines.
    if (value.substr(0, end).find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return parse_error(value, ParseErrorKind::Tag);
  }
  return Parsed<std::string_view>{skip_white_space(after), value.substr(1, end - 2)};
}

// A "data" line: quoted data as above, else the value rule of the other lines. An unquoted
// value whose line ends in the record's "}" (a record on one line) reads without that brace.
// A line with more after its value is no data line: no part of it is kept as data.
ParseResult<std::string_view> parse_data_line(std::string_view text, WalkMemo* memo) {
  auto after_key = parse_literal(skip_white_space(text), "data");
  if (!after_key) return pass_on(after_key);
  auto blanks = take_while1(*after_key, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  if (auto quoted = quoted_record_data(blanks->rest, memo)) return *quoted;
  auto value = parse_optionally_quoted_text(blanks->rest);
  if (!value) return value;
  {
    const auto tail = skip_blanks(value->rest);
    if (!tail.empty() && !kLineEnds.contains(tail.front()) && tail.front() != '}')
      return parse_error(blanks->rest, ParseErrorKind::Tag);
  }
  const bool unquoted = blanks->rest.front() != '"';
  if (unquoted && value->value.size() == blanks->rest.size() - value->rest.size() &&
      only_blanks_to_line_end(value->rest)) {
    auto inner = trim_blanks_back(value->value);
    if (inner.size() > 1 && inner.back() == '}') {
      inner = trim_blanks_back(inner.substr(0, inner.size() - 1));
      if (!inner.empty()) {
        const auto brace = blanks->rest.substr(inner.size());
        return Parsed<std::string_view>{skip_white_space(brace.substr(brace.find('}'))), inner};
      }
    }
  }
  value->rest = skip_white_space(value->rest);
  return value;
}

}  // namespace

namespace {

// Whether a "data" key begins the line at `t`, as a whole word.
bool begins_with_data_key(std::string_view t) {
  return t.starts_with("data") &&
         (t.size() == 4 || kWhiteSpace.contains(t[4]) || t[4] == '{');
}

// The lines of a record's body up to its "}" (left in the rest): "data" lines, of which the
// last wins, and what no rule reads, skipped. A body without data is a record without data;
// one whose data lines all failed to read is no record (an Error), since a record without its
// data would claim empty data.
ParseResult<std::string_view> read_record_lines(std::string_view text, WalkMemo* memo) {
  std::string_view data = text.substr(0, 0);
  bool data_read = false;
  bool data_unread = false;
  for (;;) {
    const auto t = skip_white_space(text);
    if (t.empty() || t.front() == '}') {
      if (data_unread && !data_read) return parse_error(t, ParseErrorKind::Tag);
      return Parsed<std::string_view>{t, data};
    }
    if (auto line = parse_data_line(t, memo)) {
      data = line->value;
      data_read = true;
      text = line->rest;
      continue;
    }
    if (begins_with_data_key(t)) data_unread = true;
    auto skipped = skip_unread_line(t, memo);
    if (!skipped) {
      if (data_unread && !data_read) return parse_error(t, ParseErrorKind::Tag);
      return Parsed<std::string_view>{t, data};
    }
    text = *skipped;
  }
}

}  // namespace

ParseResult<std::string_view> parse_record_data(std::string_view text, WalkMemo* memo) {
  auto after_open = parse_char(text, '{');
  if (!after_open) return pass_on(after_open);
  std::string_view data;
  auto rest = read_entry_body(*after_open, memo, [&data](std::string_view body, WalkMemo* m) {
    auto lines = read_record_lines(body, m);
    if (!lines) return SkipResult(pass_on(lines));
    data = lines->value;
    return SkipResult(lines->rest);
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::string_view>{*rest, data};
}

ParseResult<std::pair<std::string_view, std::string_view>> parse_record_entry(std::string_view text,
                                                                             WalkMemo* memo) {
  const auto at = skip_white_space(text);
  auto name = parse_record_name(at);
  if (!name) return pass_on(name);
  // A line that begins with a quoted text closed on the line, which is no quoted name before
  // its body, is a record by the older rule (quotes at either end of a bare name) only when
  // that record closes on its line: otherwise its "{" stands inside the quoted text
  // (`"q { x" y`), and the line is unread text.
  if (at.front() == '"' && !quoted_record_name(at) &&
      quote_closes_on_line(take_line(at).value)) {
    const auto open = parse_char(skip_white_space(name->rest), '{');
    if (!open || !one_line_body(*open)) return parse_error(at, ParseErrorKind::Tag);
  }
  auto data = parse_record_data(skip_white_space(name->rest), memo);
  if (!data) return pass_on(data);
  return Parsed<std::pair<std::string_view, std::string_view>>{data->rest, {name->value, data->value}};
}

namespace {

// Folds repeated record names in place and gives the number of records: the first `kept`
// entries are the records so far, and each entry is either folded into one of them (a name seen
// before takes the later data in its first place) or moved down to the next place.
std::size_t fold_repeated_names(DataGroupRecords& records, std::vector<std::size_t>& slots) {
  std::size_t kept = 0;
  const auto keep = [&](std::size_t i) {
    if (kept != i) records[kept] = records[i];
    ++kept;
  };
  // Most groups hold a handful of records, which are looked up faster one by one than through
  // an index.
  constexpr std::size_t kFewRecords = 16;
  if (records.size() <= kFewRecords) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto kept_end = records.begin() + static_cast<std::ptrdiff_t>(kept);
      const auto seen = std::find_if(records.begin(), kept_end,
                                     [&](const auto& r) { return r.first == records[i].first; });
      if (seen == kept_end) {
        keep(i);
      } else {
        seen->second = records[i].second;
      }
    }
    return kept;
  }
  // An open-addressed index of the places kept so far, at most half full, probed from the
  // name's keyed hash (no input can aim its names at one run of slots). A slot holds the place
  // in its low bits and the top bits of the name's hash above them, so that a probe passes
  // another name without reading that record: an index of a large group lies far outside the
  // caches, and each record read there costs a miss. The hashes are taken a few records
  // ahead and their slots fetched early, so those misses overlap instead of following one
  // another.
  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  constexpr int kPlaceBits = 40;  // more records than a text of a terabyte holds
  constexpr std::size_t kPlaceMask = (std::size_t{1} << kPlaceBits) - 1;
  const auto tag_of = [](std::uint64_t hash) { return static_cast<std::size_t>(hash >> kPlaceBits); };
  const std::size_t mask = std::bit_ceil(records.size() * 2) - 1;
  reserve_block(slots, mask + 1);
  slots.assign(mask + 1, kFree);
  constexpr std::size_t kAhead = 8;
  std::array<std::uint64_t, kAhead> ahead{};
  const auto look_ahead = [&](std::size_t i) {
    if (i >= records.size()) return;
    const std::uint64_t hash = keyed_hash(records[i].first);
    ahead[i % kAhead] = hash;
    __builtin_prefetch(&slots[hash & mask]);
  };
  for (std::size_t i = 0; i < kAhead; ++i) look_ahead(i);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::uint64_t hash = ahead[i % kAhead];
    look_ahead(i + kAhead);
    const std::size_t tag = tag_of(hash) << kPlaceBits;
    std::size_t slot = hash & mask;
    while (slots[slot] != kFree && ((slots[slot] & ~kPlaceMask) != tag ||
                                    records[slots[slot] & kPlaceMask].first != records[i].first))
      slot = (slot + 1) & mask;
    if (slots[slot] == kFree) {
      slots[slot] = tag | kept;
      keep(i);
    } else {
      records[slots[slot] & kPlaceMask].second = records[i].second;
    }
  }
  return kept;
}

}  // namespace

ParseResult<DataGroupRecords> parse_records_block(std::string_view text, WalkMemo* memo) {
  auto after_opener = parse_records_opener(text);
  if (!after_opener) return pass_on(after_opener);
  DataGroupRecords own_records;
  std::vector<std::size_t> own_slots;
  DataGroupRecords& records = memo != nullptr ? memo->room.records : own_records;
  std::vector<std::size_t>& slots = memo != nullptr ? memo->room.record_slots : own_slots;
  records.clear();
  const std::string_view block = *after_opener;
  auto rest = read_entries(block, memo, [&records, memo, block](std::string_view t) -> SkipResult {
    make_room_for_entry(records, block, t, true);
    auto record = parse_record_entry(t, memo);
    if (!record) return pass_on(record);
    records.push_back(record->value);
    return record->rest;
  });
  auto after_close = rest ? parse_char(skip_white_space(*rest), '}') : rest;
  if (!after_close) {
    let_go_if_long(records);
    return pass_on(after_close);
  }
  records.resize(fold_repeated_names(records, slots));
  let_go_if_long(slots);
  return Parsed<DataGroupRecords>{skip_white_space(*after_close), keep_gathered(records)};
}

namespace {

using DataGroup = DataGroupEntity;
using Field = KeyedField<DataGroup>;

template <auto Member>
SkipResult read_quoted_value(std::string_view t, std::string_view key, DataGroup& group,
                             WalkMemo* memo) {
  auto value = parse_quoted_value_line(t, key, memo);
  if (!value) return pass_on(value);
  if (value->value) group.*Member = *value->value;
  return value->rest;
}

constexpr KeyedFields<DataGroup, 3> kFields{std::array{
    Field::block("description", read_quoted_value<&DataGroup::description>),
    Field::block("records",
                 [](std::string_view t, std::string_view, DataGroup& group, WalkMemo* memo) {
                   auto records = parse_records_block(t, memo);
                   if (!records) return SkipResult(pass_on(records));
                   group.records = std::move(records->value);
                   return SkipResult(records->rest);
                 }),
    Field::block("type", read_quoted_value<&DataGroup::type>),
}};

// A line that begins with a key of the table is held to that key's rule, and fails as a line
// of no known key did (an Error at the line). Every other line (such as the "app-service" line
// of every object that an application template made) is passed over, as a block when it opens
// one, so the group is not lost for it; where nothing can be skipped (the stanza's "}"), the
// outcome is that of a missing key.
SkipResult read_attribute(std::string_view text, DataGroup& group, WalkMemo* memo) {
  const auto line = skip_white_space(text);
  if (kFields.key_begins(line)) return kFields.run(line, group, memo);
  auto skipped = skip_unread_line(line, memo);
  if (!skipped) return parse_error(line, ParseErrorKind::Tag);
  return skip_white_space(*skipped);
}

ParseResult<DataGroupEntity> read_ltm_data_group(std::string_view text, WalkMemo* memo) {
  auto header = parse_data_group_header(text);
  if (!header) return pass_on(header);
  DataGroupEntity entity{header->value, {}, {}, {}};
  auto after_attributes = read_attributes_in_place(
      header->rest, kFields, entity, true,
      [&entity, memo](std::string_view t) { return read_attribute(t, entity, memo); });
  if (!after_attributes) return pass_on(after_attributes);
  auto rest = parse_block_close(*after_attributes);
  if (!rest) return pass_on(rest);
  return Parsed<DataGroupEntity>{*rest, std::move(entity)};
}

}  // namespace

ParseResult<DataGroupEntity> parse_ltm_data_group(std::string_view text, WalkMemo* memo) {
  return read_bounded_by_stanza_line(skip_white_space(text), memo, [memo](std::string_view t) {
    return read_ltm_data_group(t, memo);
  });
}

}  // namespace tolvek
