/*
 * Answers questions about an object path by running the core's path matcher over its stored text
 * anew on each call, so nothing parsed is kept. Name, port, route domain and partition come from
 * the matcher's groups, the address is the name accepted by a local IPv4 reader, and the full path
 * is rebuilt from the text and the partition found.
 */
#include "records/ltm_path_record.hpp"

#include "ltm/ltm_path.hpp"
#include "ltm/service_port.hpp"
#include "ltm/unicode.hpp"

namespace qarn {

LtmPath new_ltm_path(std::string_view text) { return {std::string(tolvek::trim_unicode_space(text))}; }

std::optional<std::string_view> get_path_partition(const LtmPath& path,
                                                   std::optional<std::string_view> fallback) {
  const auto groups = tolvek::match_ltm_path(path.text);
  // A partition in the text wins over the fallback, which also answers for text that does not
  // match.
  if (groups && groups->partition) return groups->partition;
  return fallback;
}

std::optional<std::string_view> get_path_name(const LtmPath& path) {
  const auto groups = tolvek::match_ltm_path(path.text);
  if (!groups) return std::nullopt;
  return groups->name;
}

std::optional<std::uint16_t> get_path_port(const LtmPath& path) {
  const auto groups = tolvek::match_ltm_path(path.text);
  if (!groups) return std::nullopt;
  // Digits that do not read as a port (too large, or not ASCII) are no service name either.
  if (groups->port) return tolvek::parse_u16_ascii(*groups->port);
  // The service name is looked up only when no port digits were captured.
  if (groups->svc) return tolvek::lookup_service_port(*groups->svc);
  return std::nullopt;
}

std::optional<std::uint16_t> get_path_rd(const LtmPath& path) {
  const auto groups = tolvek::match_ltm_path(path.text);
  if (!groups || !groups->rd) return std::nullopt;
  return tolvek::parse_u16_ascii(*groups->rd);
}

namespace {

bool is_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t at = 0;
  while (true) {
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const std::size_t digits = end - at;
    if (digits == 0 || digits > 3) return false;
    if (digits > 1 && text[at] == '0') return false;
    int value = 0;
    for (std::size_t i = at; i < end; ++i) value = value * 10 + (text[i] - '0');
    if (value > 255) return false;
    ++parts;
    if (end == text.size()) return parts == 4;
    if (text[end] != '.' || parts == 4) return false;
    at = end + 1;
  }
}

}  // namespace

std::optional<std::string_view> get_path_address(const LtmPath& path) {
  const auto name = get_path_name(path);
  if (!name || !is_ipv4(*name)) return std::nullopt;
  return name;
}

std::expected<std::string, std::string_view> make_full_path(const LtmPath& path,
                                                            std::optional<std::string_view> fallback) {
  std::string_view rest = path.text;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  const auto partition = get_path_partition(path, fallback);
  if (!partition) return std::unexpected(kInvalidPartitionName);
  const std::string prefix = std::string(*partition) + "/";
  while (rest.starts_with(prefix)) rest.remove_prefix(prefix.size());
  std::string full;
  full.reserve(2 + prefix.size() + rest.size());
  full += '/';
  full += prefix;
  full += rest;
  return full;
}

}  // namespace qarn
