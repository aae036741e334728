// The pool-member destination reader: '/Common/10.0.0.1%2:80', '10.0.0.1:http', or a bare
// address such as '10.0.0.1' (the form of a member's "address" line). Only dotted IPv4-like
// addresses are read; host names and IPv6 texts fail.
#pragma once

#include <optional>
#include <string_view>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"

namespace tolvek {

// White space; an optional partition part (slashes, a partition, "/"); white space, the
// dotted address, white space; an optional "%" route domain; then either ":" and a port (one
// or more characters other than white space), or the end of the text after optional white
// space, in which case the port is absent. The rest after the port and its white space is
// returned unread.
ParseResult<DestinationEntity> parse_member_destination(std::string_view text);

// Zero or more "/", then one or more characters other than "/", ":" and "%", then "/".
ParseResult<std::string_view> parse_destination_partition(std::string_view text);
// Four runs of ASCII digits joined by "."; the value is the dotted text as written.
ParseResult<std::string_view> parse_dotted_quad(std::string_view text);
// "%" and one or more digits (65535 when larger); absent, consuming nothing, otherwise.
Parsed<std::optional<std::uint16_t>> parse_route_domain_suffix(std::string_view text);

}  // namespace tolvek
