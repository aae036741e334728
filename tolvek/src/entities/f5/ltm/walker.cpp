#include "entities/f5/ltm/walker.hpp"

#include <algorithm>

#include "entities/f5/ltm/data_group.hpp"
#include "entities/f5/ltm/partition.hpp"
#include "entities/f5/ltm/snat_pool.hpp"
#include "entities/f5/ltm/unicode.hpp"
#include "entities/f5/ltm/walk_memo.hpp"

namespace tolvek {
namespace {

// Runs one stanza grammar and wraps its record as a walk item.
template <class Grammar>
ParseResult<StanzaItem> try_stanza(std::string_view text, Grammar grammar) {
  auto r = grammar(text);
  if (!r) return std::unexpected(r.error());
  return Parsed<StanzaItem>{r->rest, StanzaItem(std::move(r->value))};
}

ParseResult<StanzaItem> ignored(std::string_view rest) {
  return Parsed<StanzaItem>{rest, StanzaItem(std::monostate{})};
}

// Moves an item to the end of its list; skipped stretches are dropped.
void collect(LtmEntity& ltm, StanzaItem&& item) {
  std::visit(
      [&](auto&& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, PartitionEntity>) {
          ltm.partitions.push_back(std::move(value));
        } else if constexpr (std::is_same_v<T, SnatPoolEntity>) {
          ltm.snat_pools.push_back(std::move(value));
        } else if constexpr (std::is_same_v<T, DataGroupEntity>) {
          ltm.data_groups.push_back(std::move(value));
        } else if constexpr (std::is_same_v<T, VirtualEntity>) {
          ltm.virtual_servers.push_back(std::move(value));
        } else if constexpr (std::is_same_v<T, PoolEntity>) {
          ltm.pools.push_back(std::move(value));
        }
      },
      std::move(item));
}

// A word and a brace list: the list's items are read through the walk's memo.
SkipResult skip_word_block(std::string_view text) {
  auto block = parse_word_block(text);
  if (!block) return std::unexpected(block.error());
  return block->rest;
}

// A brace list without a word, and the white space after it.
SkipResult skip_list_block(std::string_view text) {
  auto block = parse_list_block(text);
  if (!block) return std::unexpected(block.error());
  return block->rest;
}

ParseResult<StanzaItem> parse_stanza_with_memo(std::string_view text) {
  // A stanza grammar's Incomplete or Failure ends the step at once; only an Error lets the
  // next alternative try.
  if (auto r = try_stanza(text, parse_ltm_virtual); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_ltm_pool); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_ltm_snatpool); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_ltm_data_group); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_auth_partition); r || !r.error().is_error()) return r;
  if (auto block = skip_word_block(text)) return ignored(*block);
  if (auto block = skip_list_block(text)) return ignored(*block);
  if (auto line = skip_config_line(text)) return ignored(*line);
  return ignored(skip_blank_space(text));
}

// Steps through the stanzas, moving each record straight into its list. An Error or an
// Incomplete of a step ends the walk successfully before that step; a Failure is passed up.
SkipResult walk_stanzas(std::string_view text, LtmEntity& ltm) {
  for (;;) {
    auto step = parse_stanza_with_memo(text);
    if (!step) {
      if (step.error().outcome == ParseOutcome::Failure) return std::unexpected(step.error());
      return text;
    }
    if (step->rest.size() >= text.size()) return parse_error(text, ParseErrorKind::Many0);
    collect(ltm, std::move(step->value));
    text = step->rest;
  }
}

}  // namespace

LtmEntity new_ltm_entity() { return {}; }

ParseResult<StanzaItem> parse_stanza(std::string_view text) {
  WalkMemo memo(text);
  WalkMemoScope scope(memo);
  return parse_stanza_with_memo(text);
}

SkipResult skip_bare_block(std::string_view text) {
  auto block = parse_list_block(text);
  if (!block) return std::unexpected(block.error());
  return block->rest;
}

std::string_view skip_blank_space(std::string_view text) { return skip_white_space(text); }

SkipResult skip_config_line(std::string_view text) {
  auto line = take_till1(skip_white_space(text), kLineEnds);
  if (!line) return std::unexpected(line.error());
  return line->rest;
}

ParseResult<LtmEntity> parse_ltm_config(std::string_view text) {
  text = drop_byte_order_mark(text);
  LtmEntity ltm = new_ltm_entity();
  WalkMemo memo(text);
  WalkMemoScope scope(memo);
  auto rest = walk_stanzas(skip_white_space(text), ltm);
  if (!rest) return std::unexpected(rest.error());
  const bool has_common = std::ranges::any_of(
      ltm.partitions, [](const PartitionEntity& p) { return p.name == kDefaultPartitionName; });
  if (!has_common) ltm.partitions.push_back({kDefaultPartitionName, {}, 0});
  return Parsed<LtmEntity>{skip_white_space(*rest), std::move(ltm)};
}

}  // namespace tolvek
