// The "auth partition" stanza:
//   auth partition Tenant1 {
//       default-route-domain 10
//       description Production tenant
//   }
// It reads these two attributes, the last of each winning; a line that begins with either key
// must follow its rule (a route domain is a number from 0 to 65535) or the stanza fails at its
// closing brace there, and any other line is passed over.
#pragma once

#include <string_view>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"

namespace tolvek {

// The stanza; the rest is the text after its closing brace and the white space behind it.
ParseResult<PartitionEntity> parse_auth_partition(std::string_view text, WalkMemo* memo = nullptr);

// White space, "auth partition", at least one white-space character, the name (characters
// other than white space and "{"), white space, "{", white space.
ParseResult<std::string_view> parse_partition_header(std::string_view text);

}  // namespace tolvek
