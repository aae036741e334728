/*
 * Reads an "ltm data-group internal" stanza into a DataGroupEntity. The header gives the path
 * entity. Attributes are then read one at a time: a description line, a records block or a type
 * line, and each one overwrites its field. The stanza ends at a closing brace. Records are
 * name/data pairs taken from a brace block, each with an optional "data" line, and merged so that
 * a repeated name keeps one slot. Every value is a string_view into the input, so the text must
 * outlive the entity.
 */
#include "entities/f5/ltm/data_group.hpp"

#include <unordered_map>

#include "hashing/keyed_hash.hpp"

namespace tolvek {
namespace {

// A value runs until a quote or a line end, so a quoted value may hold spaces but never spans
// lines.
constexpr CharSet kQuotedValueStop{"\"\r\n"};
// A record name stops at white space or a quote, so even a quoted name cannot hold a space.
constexpr CharSet kRecordNameStop{" \t\r\n\""};

// Drops any number of leading quotes, not just one.
std::string_view skip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  return text;
}

ParseResult<std::string_view> parse_record_name(std::string_view text) {
  auto name = take_till1(parse_char(text, '"').value_or(text), kRecordNameStop);
  if (!name) return name;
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

// The name runs to white space, so white space must separate it from "{": in "web{" the brace
// becomes part of the name and the header then fails at the missing brace.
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
  // Example: `"a b"` followed by a newline skips the quote, takes a b, stops at the closing quote
  // and skips it, leaving the newline.
  auto value = take_till1(skip_quotes(text), kQuotedValueStop);
  if (!value) return value;
  value->rest = skip_quotes(value->rest);
  return value;
}

ParseResult<std::string_view> parse_quoted_value_line(std::string_view text, std::string_view key) {
  auto after_key = parse_literal(skip_white_space(text), key);
  if (!after_key) return pass_on(after_key);
  // The key must be followed by at least one blank, so "descriptionX" fails here with IsA instead
  // of matching the key.
  auto blanks = take_while1(*after_key, kBlanks, ParseErrorKind::IsA);
  if (!blanks) return pass_on(blanks);
  auto value = parse_optionally_quoted_text(blanks->rest);
  if (!value) return value;
  value->rest = skip_white_space(value->rest);
  return value;
}

ParseResult<std::string_view> parse_record_data(std::string_view text) {
  auto after_open = parse_char(text, '{');
  if (!after_open) return pass_on(after_open);
  // The caller has already skipped white space before "{"; white space after it is skipped by the
  // value line itself.
  auto data = parse_quoted_value_line(*after_open, "data");
  if (data) {
    auto after_close = parse_char(data->rest, '}');
    if (!after_close) return pass_on(after_close);
    return Parsed<std::string_view>{*after_close, data->value};
  }
  // An empty body is a record without data.
  const auto inside = skip_white_space(*after_open);
  auto after_close = parse_char(inside, '}');
  // When neither a data line nor an empty body fits, the data line's error is reported, not the
  // brace's.
  if (!after_close) return pass_on(data);
  // A zero-length view at the body's position, not a default-constructed view.
  return Parsed<std::string_view>{*after_close, inside.substr(0, 0)};
}

ParseResult<std::pair<std::string_view, std::string_view>> parse_record_entry(std::string_view text) {
  auto name = parse_record_name(skip_white_space(text));
  if (!name) return pass_on(name);
  auto data = parse_record_data(skip_white_space(name->rest));
  if (!data) return pass_on(data);
  return Parsed<std::pair<std::string_view, std::string_view>>{data->rest, {name->value, data->value}};
}

ParseResult<DataGroupRecords> parse_records_block(std::string_view text) {
  auto after_opener = parse_records_opener(text);
  if (!after_opener) return pass_on(after_opener);
  auto entries = parse_spaced_list<std::pair<std::string_view, std::string_view>>(
      *after_opener, parse_record_entry);
  if (!entries) return entries;
  auto after_close = parse_char(skip_white_space(entries->rest), '}');
  if (!after_close) return pass_on(after_close);

  // Keep the text order: a name seen before takes the later data in its first place.
  DataGroupRecords records;
  // The entry count is an upper bound; duplicate names only make the list shorter.
  records.reserve(entries->value.size());
  std::unordered_map<std::string_view, std::size_t, KeyedHash> index;
  for (const auto& [name, data] : entries->value) {
    // The index maps each name to its slot in records; entries a→1, b→2, a→3 give [(a,3),(b,2)].
    const auto [at, inserted] = index.try_emplace(name, records.size());
    if (inserted) {
      records.emplace_back(name, data);
    } else {
      records[at->second].second = data;
    }
  }
  return Parsed<DataGroupRecords>{skip_white_space(*after_close), std::move(records)};
}

ParseResult<DataGroupAttribute> parse_data_group_attribute(std::string_view text) {
  auto description = parse_quoted_value_line(text, "description");
  if (description) {
    return Parsed<DataGroupAttribute>{description->rest,
                                      {DataGroupAttribute::Kind::Description, description->value, {}}};
  }
  // Only an Error lets the next attribute form try; an Incomplete or Failure from the description
  // line is final.
  if (!description.error().is_error()) return pass_on(description);
  auto records = parse_records_block(text);
  if (records) {
    return Parsed<DataGroupAttribute>{records->rest,
                                      {DataGroupAttribute::Kind::Records, {}, std::move(records->value)}};
  }
  if (!records.error().is_error()) return pass_on(records);
  // The type line is the last form, so its outcome, whatever it is, becomes the attribute's.
  auto type = parse_quoted_value_line(text, "type");
  if (!type) return pass_on(type);
  return Parsed<DataGroupAttribute>{type->rest, {DataGroupAttribute::Kind::Type, type->value, {}}};
}

ParseResult<DataGroupEntity> parse_ltm_data_group(std::string_view text) {
  auto header = parse_data_group_header(text);
  if (!header) return pass_on(header);
  DataGroupEntity entity{header->value, {}, {}, {}};
  // Each attribute overwrites its field, so a later description or type wins, and a second records
  // block replaces the first whole rather than merging with it.
  auto after_attributes = repeat1(header->rest, parse_data_group_attribute, [&](DataGroupAttribute&& a) {
    switch (a.kind) {
      case DataGroupAttribute::Kind::Description: entity.description = a.value; break;
      case DataGroupAttribute::Kind::Records: entity.records = std::move(a.records); break;
      case DataGroupAttribute::Kind::Type: entity.type = a.value; break;
    }
  });
  if (!after_attributes) return pass_on(after_attributes);
  // White space is skipped both before and after the closing brace.
  auto rest = parse_closing_brace(*after_attributes, "}");
  if (!rest) return pass_on(rest);
  return Parsed<DataGroupEntity>{*rest, std::move(entity)};
}

}  // namespace tolvek
