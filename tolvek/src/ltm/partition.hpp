// The "auth partition" stanza:
//   auth partition Tenant1 {
//       default-route-domain 10
//       description Production tenant
//   }
// It reads these two attributes; a line that begins with either key must follow its rule or
// the stanza fails, and any other line is passed over.
#pragma once

#include <cstdint>
#include <string_view>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"
#include "ltm/stanza_support.hpp"

namespace tolvek {

enum class PartitionAttributeKind : std::uint8_t { RouteDomain, Description, Ignored };

// One attribute: a route domain, a description (raw), or a line passed over.
using PartitionAttribute = AttributeAsRead<PartitionAttributeKind, std::uint16_t, std::string_view>;

// The stanza; the rest is the text after its closing brace and the white space behind it.
ParseResult<PartitionEntity> parse_auth_partition(std::string_view text, WalkMemo* memo = nullptr);

// White space, "auth partition", at least one white-space character, the name (characters
// other than white space and "{"), white space, "{", white space.
ParseResult<std::string_view> parse_partition_header(std::string_view text);
// A "default-route-domain" line whose value is a 16-bit number, else a "description" line;
// a line that begins with neither key is skipped.
// A route domain that is no such number is not an attribute: the attribute then fails with
// an error at its key, so the stanza fails at its closing brace there.
ParseResult<PartitionAttribute> parse_partition_attribute(std::string_view text,
                                                         WalkMemo* memo = nullptr);
// An attribute into the partition: the last route domain or description wins.
void fold_partition_attribute(PartitionEntity& entity, PartitionAttribute&& attribute);

}  // namespace tolvek
