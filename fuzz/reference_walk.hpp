// The configuration walk step by step, outside any walk and without the stanzas' own readers:
// every stanza is built from its plain grammar (reference_grammar.hpp: the header, the
// attributes one by one as values, folded in text order, the closing brace), and every stanza grammar and skipping rule
// runs as written, with no memo of earlier attempts. Slow on hostile text (the walk's memo
// exists for that), but the yardstick that neither the memo nor the stanza readers, which
// store each attribute in place, change a result.
#pragma once

#include <string_view>
#include <utility>

#include "ltm/unicode.hpp"
#include "ltm/walker.hpp"
#include "reference_grammar.hpp"

namespace tolvek::reference {

// A header, its attributes (`Many` is repeat0 or repeat1) folded into the record that `start`
// makes of the header's value, then the closing piece.
template <class Record, class Header, class Start, class Many, class Attribute, class Fold,
          class Close>
ParseResult<Record> stanza(std::string_view text, Header header, Start start, Many many,
                           Attribute attribute, Fold fold, Close close) {
  auto head = header(text);
  if (!head) return pass_on(head);
  Record record = start(head->value);
  auto body = many(head->rest, attribute, [&](auto&& a) { fold(record, std::move(a)); });
  if (!body) return pass_on(body);
  auto after = close(*body);
  if (!after) return pass_on(after);
  return Parsed<Record>{*after, std::move(record)};
}

constexpr auto kMany0 = [](std::string_view t, auto&& step, auto&& take) { return repeat0(t, step, take); };
constexpr auto kMany1 = [](std::string_view t, auto&& step, auto&& take) { return repeat1(t, step, take); };
inline SkipResult closing_brace(std::string_view text) { return parse_block_close(text); }

// The header, `parse_virtual_attributes` (one or more) folded in text order, "}".
inline ParseResult<VirtualEntity> virtual_server(std::string_view text) {
  auto head = parse_virtual_header(text);
  if (!head) return pass_on(head);
  VirtualEntity v;
  v.name = make_path_entity(head->value);
  auto attributes = parse_virtual_attributes(head->rest);
  if (!attributes) return pass_on(attributes);
  for (auto& attribute : attributes->value) fold_virtual_attribute(v, std::move(attribute));
  auto after = parse_block_close(attributes->rest);
  if (!after) return pass_on(after);
  return Parsed<VirtualEntity>{*after, std::move(v)};
}

inline ParseResult<PoolEntity> pool(std::string_view text) {
  return stanza<PoolEntity>(
      text, parse_pool_header,
      [](std::string_view name) {
        PoolEntity p;
        p.name = make_path_entity(name);
        return p;
      },
      kMany0, [](std::string_view t) { return parse_pool_attribute(t); }, fold_pool_attribute,
      closing_brace);
}

inline ParseResult<SnatPoolEntity> snat_pool(std::string_view text) {
  return stanza<SnatPoolEntity>(
      text, parse_snatpool_header,
      [](std::string_view name) { return SnatPoolEntity{{}, make_path_entity(name), {}}; }, kMany0,
      [](std::string_view t) { return parse_snatpool_attribute(t); }, fold_snatpool_attribute,
      parse_snatpool_close);
}

inline ParseResult<DataGroupEntity> data_group(std::string_view text) {
  return stanza<DataGroupEntity>(
      text, parse_data_group_header,
      [](LtmPathEntity name) { return DataGroupEntity{name, {}, {}, {}}; }, kMany1,
      [](std::string_view t) { return parse_data_group_attribute(t); }, fold_data_group_attribute,
      closing_brace);
}

inline ParseResult<PartitionEntity> partition(std::string_view text) {
  return stanza<PartitionEntity>(
      text, parse_partition_header,
      [](std::string_view name) { return PartitionEntity{name, {}, 0}; }, kMany0,
      [](std::string_view t) { return parse_partition_attribute(t); }, fold_partition_attribute,
      closing_brace);
}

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
    if (auto r = virtual_server(text); r) { take(r, ltm.virtual_servers); continue; }
    else if (stops(r)) break;
    if (auto r = pool(text); r) { take(r, ltm.pools); continue; }
    else if (stops(r)) break;
    if (auto r = snat_pool(text); r) { take(r, ltm.snat_pools); continue; }
    else if (stops(r)) break;
    if (auto r = data_group(text); r) { take(r, ltm.data_groups); continue; }
    else if (stops(r)) break;
    if (auto r = partition(text); r) { take(r, ltm.partitions); continue; }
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
