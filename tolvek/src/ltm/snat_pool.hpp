// The "ltm snatpool" stanza:
//   ltm snatpool /Common/snat_pool_1 {
//       members {
//           /Common/10.0.0.5
//       }
//       partition Common
//   }
// Its keyword and braces are matched in streaming mode, so text that ends too early gives
// Incomplete rather than an error. It knows no attribute but the members block and the
// "partition" line: any other line makes the stanza fail at its closing brace.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"
#include "ltm/stanza_support.hpp"

namespace tolvek {

// One attribute of the stanza: the items of a members block, or a "partition" value.
enum class SnatPoolAttributeKind : std::uint8_t { Members, Partition, Ignored };
using SnatPoolAttribute =
    AttributeAsRead<SnatPoolAttributeKind, std::vector<std::string_view>, std::string_view>;

// The stanza; the rest is the text after its closing brace and the white space behind it.
ParseResult<SnatPoolEntity> parse_ltm_snatpool(std::string_view text, WalkMemo* memo = nullptr);

// White space, "ltm snatpool" (streaming), white space, the name (characters other than
// white space), white space, "{" (streaming). The name is raw, untrimmed.
ParseResult<std::string_view> parse_snatpool_header(std::string_view text);
ParseResult<SnatPoolAttribute> parse_snatpool_attribute(std::string_view text,
                                                       WalkMemo* memo = nullptr);
// An attribute into the snat pool: the last members block or partition wins.
void fold_snatpool_attribute(SnatPoolEntity& entity, SnatPoolAttribute&& attribute);
// White space, "members", a list block, white space.
ParseResult<std::vector<std::string_view>> parse_snatpool_members_block(
    std::string_view text, WalkMemo* memo = nullptr);
// White space, "}" (streaming), white space.
SkipResult parse_snatpool_close(std::string_view text);

}  // namespace tolvek
