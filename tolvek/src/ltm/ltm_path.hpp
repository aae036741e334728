// LTM object paths: /partition/name%rd:port, with a service name in place of the port.
//
// `match_ltm_path` splits a path exactly as the anchored pattern
//   ^(?:(?:/?)(?P<partition>[^/\\:%\s]+?)/)?(?:(?:/?)(?P<name>[^/\\:%\s]+))
//    (?:%(?P<rd>\d+)(?::?))?(?::?(?:(?P<port>\d+)|(?P<svc>\S+)))?$
// would under a backtracking engine (\s is Unicode White_Space, \d is category Nd, $ is the
// very end), in one linear pass and without allocating.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvek {

inline constexpr std::string_view kLtmPathPattern =
    R"(^(?:(?:/?)(?P<partition>[^/\\:%\s]+?)/)?(?:(?:/?)(?P<name>[^/\\:%\s]+))(?:%(?P<rd>\d+)(?::?))?(?::?(?:(?P<port>\d+)|(?P<svc>\S+)))?$)";

struct PathGroups {
  std::optional<std::string_view> partition;
  std::optional<std::string_view> name;  // always present in a match
  std::optional<std::string_view> rd;
  std::optional<std::string_view> port;
  std::optional<std::string_view> svc;
};

// The groups of the first match, or nullopt when the text does not match.
std::optional<PathGroups> match_ltm_path(std::string_view text);

// A 16-bit number written in ASCII digits (leading zeros allowed); nullopt otherwise.
std::optional<std::uint16_t> parse_u16_ascii(std::string_view digits);

// The core's path value: a view of configuration text, trimmed of Unicode white space.
struct LtmPathEntity {
  std::string_view text;

  friend bool operator==(const LtmPathEntity&, const LtmPathEntity&) = default;
};

LtmPathEntity make_path_entity(std::string_view raw);

// The name group; nullopt ("no name") when the text does not match.
std::optional<std::string_view> get_path_entity_name(const LtmPathEntity& path);
// The partition group when the text matches and names one, else `fallback`.
std::optional<std::string_view> get_path_entity_partition(
    const LtmPathEntity& path, std::optional<std::string_view> fallback);
// Writes the viewed text unchanged.
void display_path_entity(const LtmPathEntity& path, std::string& out);

}  // namespace tolvek
