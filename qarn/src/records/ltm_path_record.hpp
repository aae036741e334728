// The module's object path: an owned text, queried through the core's path matcher.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qarn {

struct LtmPath {
  std::string text;
  friend bool operator==(const LtmPath&, const LtmPath&) = default;
};

// Trims Unicode white space at both ends; nothing else is normalised.
LtmPath new_ltm_path(std::string_view text);

std::optional<std::string_view> get_path_partition(const LtmPath& path,
                                                   std::optional<std::string_view> fallback);
// nullopt when the stored text does not match the path pattern.
std::optional<std::string_view> get_path_name(const LtmPath& path);
// The port group read as a 16-bit number, else the service name's port (65535 when the
// name is unknown); nullopt when the text does not match, names no port, or its digits
// do not read.
std::optional<std::uint16_t> get_path_port(const LtmPath& path);
std::optional<std::uint16_t> get_path_rd(const LtmPath& path);
// The name read as an IPv4 address in canonical form.
std::optional<std::string_view> get_path_address(const LtmPath& path);

inline constexpr std::string_view kInvalidPartitionName = "Invalid partition name!";
// "/" partition "/" rest, or kInvalidPartitionName when no partition is known.
std::expected<std::string, std::string_view> make_full_path(const LtmPath& path,
                                                            std::optional<std::string_view> fallback);

}  // namespace qarn
