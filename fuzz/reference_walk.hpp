// The configuration walk step by step, outside any walk: every stanza grammar and skipping
// rule runs as written, with no memo of earlier attempts. Slow on hostile text (the walk's
// memo exists for that), but the yardstick that the memo changes no result.
#pragma once

#include <string_view>

#include "entities/f5/ltm/data_group.hpp"
#include "entities/f5/ltm/partition.hpp"
#include "entities/f5/ltm/snat_pool.hpp"
#include "entities/f5/ltm/unicode.hpp"
#include "entities/f5/ltm/walker.hpp"

namespace tolvek::reference {

// The entity and the rest where the walk ended, as `parse_ltm_config` gives them.
inline Parsed<LtmEntity> walk_without_memo(std::string_view text) {
  LtmEntity ltm;
  text = skip_white_space(drop_byte_order_mark(text));
  for (;;) {
    auto take = [&](auto&& r, auto& list) {
      list.push_back(std::move(r->value));
      text = r->rest;
    };
    auto stops = [](const auto& r) { return !r && !r.error().is_error(); };
    if (auto r = parse_ltm_virtual(text); r) { take(r, ltm.virtual_servers); continue; }
    else if (stops(r)) break;
    if (auto r = parse_ltm_pool(text); r) { take(r, ltm.pools); continue; }
    else if (stops(r)) break;
    if (auto r = parse_ltm_snatpool(text); r) { take(r, ltm.snat_pools); continue; }
    else if (stops(r)) break;
    if (auto r = parse_ltm_data_group(text); r) { take(r, ltm.data_groups); continue; }
    else if (stops(r)) break;
    if (auto r = parse_auth_partition(text); r) { take(r, ltm.partitions); continue; }
    else if (stops(r)) break;
    std::string_view rest;
    if (auto block = parse_word_block(text)) rest = block->rest;
    else if (auto list = parse_list_block(text)) rest = list->rest;
    else if (auto line = skip_config_line(text)) rest = *line;
    else rest = skip_white_space(text);
    if (rest.size() >= text.size()) break;
    text = rest;
  }
  bool has_common = false;
  for (const auto& p : ltm.partitions) has_common = has_common || p.name == kDefaultPartitionName;
  if (!has_common) ltm.partitions.push_back({kDefaultPartitionName, {}, 0});
  return {skip_white_space(text), std::move(ltm)};
}

}  // namespace tolvek::reference
