#include "ltm/record_accessors.hpp"

namespace tolvek {

std::optional<std::string_view> get_snat_pool_entity_partition(
    const SnatPoolEntity& snat_pool, std::optional<std::string_view> fallback) {
  // The partition line is what the configuration states, so it counts even when the name
  // carries no partition part of its own.
  if (!snat_pool.partition.empty()) return snat_pool.partition;
  return fallback;
}

}  // namespace tolvek
