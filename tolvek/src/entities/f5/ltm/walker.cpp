#include "entities/f5/ltm/walker.hpp"

#include <algorithm>
#include <set>

#include "entities/f5/ltm/data_group.hpp"
#include "entities/f5/ltm/partition.hpp"
#include "entities/f5/ltm/snat_pool.hpp"

namespace tolvek {
namespace {

constexpr CharSet kWordItemStop{"\t\r\n}"};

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

// Places in the text where a brace list's items start, known to make the block that holds them
// fail. A list's outcome depends only on where its items start, and each item's place follows
// from the one before, so every item of a failed block is such a start too. Remembering them
// keeps the walk linear where a long run of lines such as 'a {' with no closing brace would
// otherwise be scanned again from every one of its lines.
class DeadListStarts {
 public:
  bool contains(const char* at) const { return starts_.contains(at); }
  void add(const std::vector<const char*>& starts) { starts_.insert(starts.begin(), starts.end()); }
  // The walk never looks behind its current place again.
  void forget_before(const char* at) { starts_.erase(starts_.begin(), starts_.lower_bound(at)); }

 private:
  std::set<const char*> starts_;
};

struct WalkMemo {
  DeadListStarts word_lists;  // items of word blocks
  DeadListStarts bare_lists;  // items of bare brace lists
};

// `parse_separated_list` over `item`, stopped early at a start known to fail. The starts of
// the items read are gathered in `starts`.
template <class Item>
bool brace_list_fails(std::string_view text, Item item, const char* literal_close,
                      DeadListStarts& dead, std::string_view& rest) {
  std::vector<const char*> starts;
  auto items = parse_separated_list<std::monostate>(text, [&](std::string_view t) -> ParseResult<std::monostate> {
    if (dead.contains(t.data())) return std::unexpected(ParseError::failure(t, ParseErrorKind::Tag));
    auto r = item(t);
    if (!r) return std::unexpected(r.error());
    starts.push_back(t.data());
    return Parsed<std::monostate>{r->rest, {}};
  });
  SkipResult after = items ? parse_literal(skip_white_space(items->rest), literal_close)
                           : SkipResult(std::unexpected(items.error()));
  if (!after) {
    dead.add(starts);
    return true;
  }
  rest = *after;
  return false;
}

// `parse_word_block`, with its items read through the memo.
SkipResult skip_word_block(std::string_view text, DeadListStarts& dead) {
  const auto at_word = skip_white_space(text);
  auto word = take_till1(at_word, kWhiteSpace);
  if (!word) return std::unexpected(word.error());
  auto after_brace = parse_literal(skip_white_space(word->rest), "{");
  if (!after_brace) return std::unexpected(after_brace.error());
  std::string_view rest;
  const auto item = [](std::string_view t) { return take_till1(t, kWordItemStop); };
  if (brace_list_fails(skip_white_space(*after_brace), item, "}", dead, rest)) {
    return parse_error(at_word, ParseErrorKind::Tag);
  }
  return rest;
}

// `skip_bare_block`, with its items read through the memo.
SkipResult skip_bare_block(std::string_view text, DeadListStarts& dead) {
  auto after_brace = parse_literal(skip_white_space(text), "{");
  if (!after_brace) return std::unexpected(after_brace.error());
  std::string_view rest;
  if (brace_list_fails(skip_white_space(*after_brace), parse_list_item, "}", dead, rest)) {
    return parse_error(text, ParseErrorKind::Tag);
  }
  return skip_white_space(rest);
}

ParseResult<StanzaItem> parse_stanza(std::string_view text, WalkMemo& memo) {
  // A stanza grammar's Incomplete or Failure ends the step at once; only an Error lets the
  // next alternative try.
  if (auto r = try_stanza(text, parse_ltm_virtual); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_ltm_pool); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_ltm_snatpool); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_ltm_data_group); r || !r.error().is_error()) return r;
  if (auto r = try_stanza(text, parse_auth_partition); r || !r.error().is_error()) return r;
  if (auto block = skip_word_block(text, memo.word_lists)) return ignored(*block);
  if (auto block = skip_bare_block(text, memo.bare_lists)) return ignored(*block);
  if (auto line = skip_config_line(text)) return ignored(*line);
  return ignored(skip_blank_space(text));
}

// Steps through the stanzas, moving each record straight into its list. An Error or an
// Incomplete of a step ends the walk successfully before that step; a Failure is passed up.
SkipResult walk_stanzas(std::string_view text, LtmEntity& ltm) {
  WalkMemo memo;
  for (;;) {
    memo.word_lists.forget_before(text.data());
    memo.bare_lists.forget_before(text.data());
    auto step = parse_stanza(text, memo);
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
  WalkMemo memo;
  return parse_stanza(text, memo);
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
  LtmEntity ltm = new_ltm_entity();
  auto rest = walk_stanzas(skip_white_space(text), ltm);
  if (!rest) return std::unexpected(rest.error());
  const bool has_common = std::ranges::any_of(
      ltm.partitions, [](const PartitionEntity& p) { return p.name == kDefaultPartitionName; });
  if (!has_common) ltm.partitions.push_back({kDefaultPartitionName, {}, 0});
  return Parsed<LtmEntity>{skip_white_space(*rest), std::move(ltm)};
}

}  // namespace tolvek
