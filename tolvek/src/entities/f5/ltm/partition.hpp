// The "auth partition" stanza:
//   auth partition Tenant1 {
//       default-route-domain 10
//       description Production tenant
//   }
// It knows no attribute but these two: any other line makes the stanza fail at its closing
// brace.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "entities/f5/ltm/entities.hpp"
#include "entities/f5/ltm/grammar.hpp"

namespace tolvek {

// One attribute: a route domain, or a description (raw).
using PartitionAttribute = std::variant<std::uint16_t, std::string_view>;

// The stanza; the rest is the text after its closing brace and the white space behind it.
ParseResult<PartitionEntity> parse_auth_partition(std::string_view text);

// White space, "auth partition", at least one white-space character, the name (characters
// other than white space and "{"), white space, "{", white space.
ParseResult<std::string_view> parse_partition_header(std::string_view text);
// A "default-route-domain" line whose value is a 16-bit number, else a "description" line.
// A route domain that is no such number is not an attribute: the attribute then fails with
// an error at its key, so the stanza fails at its closing brace there.
ParseResult<PartitionAttribute> parse_partition_attribute(std::string_view text);

}  // namespace tolvek
