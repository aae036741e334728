// Small queries through which the conversions of the object model read entity records.
#pragma once

#include <optional>
#include <string_view>

#include "ltm/entities.hpp"

namespace tolvek {

// The snat pool's explicit "partition" attribute when it is not empty, whatever its name;
// otherwise `fallback` (the partition part of the name is never the answer itself).
std::optional<std::string_view> get_snat_pool_entity_partition(
    const SnatPoolEntity& snat_pool, std::optional<std::string_view> fallback);

}  // namespace tolvek
