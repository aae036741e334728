// The "ltm snatpool" stanza:
//   ltm snatpool /Common/snat_pool_1 {
//       members {
//           /Common/10.0.0.5
//       }
//       partition Common
//   }
// Its keyword and braces are matched in streaming mode, so text that ends too early gives
// Incomplete rather than an error. It knows no attribute but the members block and the
// "partition" line, the last of each winning: any other line makes the stanza fail at its
// closing brace.
#pragma once

#include <string_view>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"

namespace tolvek {

// The stanza; the rest is the text after its closing brace and the white space behind it.
ParseResult<SnatPoolEntity> parse_ltm_snatpool(std::string_view text, WalkMemo* memo = nullptr);

// White space, "ltm snatpool" (streaming), white space, the name (characters other than
// white space), white space, "{" (streaming). The name is raw, untrimmed.
ParseResult<std::string_view> parse_snatpool_header(std::string_view text);
// White space, "}" (streaming), white space.
SkipResult parse_snatpool_close(std::string_view text);

}  // namespace tolvek
