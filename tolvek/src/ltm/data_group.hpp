// The "ltm data-group internal" stanza:
//   ltm data-group internal /Common/allowed {
//       records {
//           10.0.0.1 {
//               data "web server"
//           }
//           10.0.0.0/8 { }
//       }
//       type ip
//   }
// Description, type and data values drop an optional run of double quotes at each end and
// end at a double quote; record data may also be a quoted text of its own (escapes and line
// breaks kept), and a record may stand on one line. The last description, records block or
// type wins; a line that begins with one of these keys must follow its rule or the stanza
// fails, and any other line is passed over.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"

namespace tolvek {

using DataGroupRecords = std::vector<std::pair<std::string_view, std::string_view>>;

// The stanza; the rest is the text after its closing brace and the white space behind it.
ParseResult<DataGroupEntity> parse_ltm_data_group(std::string_view text, WalkMemo* memo = nullptr);

// White space, "ltm data-group internal", at least one white-space character, the name
// (characters other than white space), white space, "{", white space. The name is trimmed of
// Unicode white space.
ParseResult<LtmPathEntity> parse_data_group_header(std::string_view text);
// White space, the key, one or more blanks, the value, white space. A value that begins with a
// quote opening a quoted stretch (which may span lines) is the text between its quotes, escapes
// and line breaks kept as written; an empty one fails. Else `parse_optionally_quoted_text`. A
// line with more than blanks (or the "}" of a stanza on one line) after its value is not read:
// the outcome is then the rest after that line, skipped as unread text, and no value.
ParseResult<std::optional<std::string_view>> parse_quoted_value_line(std::string_view text,
                                                                     std::string_view key,
                                                                     WalkMemo* memo = nullptr);
// An optional run of double quotes, one or more characters other than the double quote, CR and
// LF, an optional run of double quotes.
ParseResult<std::string_view> parse_optionally_quoted_text(std::string_view text);
// "records", the entries, the closing brace; a repeated record name keeps its first place and
// takes the later data.
ParseResult<DataGroupRecords> parse_records_block(std::string_view text, WalkMemo* memo = nullptr);
// White space, the record name (a text in double quotes closed on its line, else an optional
// double quote at each end of a word), white space, the body.
ParseResult<std::pair<std::string_view, std::string_view>> parse_record_entry(
    std::string_view text, WalkMemo* memo = nullptr);
// "{", a data line, "}"; or "{", white space, "}", which is a record with empty data (the
// usual form of the records of an address data group).
ParseResult<std::string_view> parse_record_data(std::string_view text, WalkMemo* memo = nullptr);

}  // namespace tolvek
