// The configuration walk step by step, outside any walk and without the stanzas' own readers:
// every stanza is built from its plain grammar (reference_grammar.hpp: the header, the
// attributes one by one as values, folded in text order, the closing brace), and every stanza grammar and skipping rule
// runs as written, with no memo of earlier attempts. Slow on hostile text (the walk's memo
// exists for that), but the yardstick that neither the memo nor the stanza readers, which
// store each attribute in place, change a result. Each stanza and each skipped block reads
// only up to the next stanza line, found here byte by byte.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "ltm/unicode.hpp"
#include "ltm/walker.hpp"
#include "reference_grammar.hpp"
#include "reference_unread.hpp"

namespace tolvek::reference {

// The first line after the first byte of `text` that begins with "ltm " or "auth ", a word
// without blanks or braces and then holds a "{" before its line feed, found byte by byte; the
// size of the text when there is none.
inline std::size_t plain_next_stanza_line(std::string_view text) {
  constexpr std::string_view kWordStop = " \t{}\r\n";
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i - 1] != '\n') continue;
    const auto line = text.substr(i, text.substr(i).find('\n'));
    const std::size_t word = line.starts_with("ltm ") ? 4 : line.starts_with("auth ") ? 5 : 0;
    if (word == 0 || word >= line.size() || kWordStop.find(line[word]) != std::string_view::npos)
      continue;
    if (line.find('{', word) != std::string_view::npos) return i;
  }
  return text.size();
}

// `read` on `text` cut at its next stanza line, its rest and error records told of the whole
// text; an outcome that stops at the cut without a success fails there with "Tag".
template <class Read>
auto plain_bounded(std::string_view text, Read read) -> decltype(read(text)) {
  const auto cut = plain_next_stanza_line(text);
  const auto unclosed = unread::unclosed_blocks_met();
  auto r = read(text.substr(0, cut));
  // A stanza still open, as the skippers count, gives no object.
  if (r && unread::unclosed_blocks_met() != unclosed)
    r = std::unexpected(ParseError::error(text, ParseErrorKind::Tag));
  const auto whole = [&](std::string_view part) {
    return text.substr(static_cast<std::size_t>(part.data() - text.data()));
  };
  if (r) {
    if constexpr (std::is_same_v<decltype(r), SkipResult>)
      *r = whole(*r);
    else
      r->rest = whole(r->rest);
    return r;
  }
  if (cut == text.size()) return r;
  auto& e = r.error();
  const char* const at = text.data() + cut;
  if (e.outcome == ParseOutcome::Incomplete || e.record.input.data() == at)
    e = ParseError::error(text.substr(cut), ParseErrorKind::Tag);
  else if (e.record.input.data() >= text.data() && e.record.input.data() < at)
    e.record.input = whole(e.record.input);
  return r;
}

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
inline ParseResult<VirtualEntity> virtual_server_to_the_end(std::string_view text) {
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
inline ParseResult<VirtualEntity> virtual_server(std::string_view text) {
  return plain_bounded(skip_white_space(text), virtual_server_to_the_end);
}

inline ParseResult<PoolEntity> pool_to_the_end(std::string_view text) {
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
inline ParseResult<PoolEntity> pool(std::string_view text) {
  return plain_bounded(skip_white_space(text), pool_to_the_end);
}

inline ParseResult<SnatPoolEntity> snat_pool_to_the_end(std::string_view text) {
  return stanza<SnatPoolEntity>(
      text, parse_snatpool_header,
      [](std::string_view name) { return SnatPoolEntity{{}, make_path_entity(name), {}}; }, kMany0,
      [](std::string_view t) { return parse_snatpool_attribute(t); }, fold_snatpool_attribute,
      parse_snatpool_close);
}
inline ParseResult<SnatPoolEntity> snat_pool(std::string_view text) {
  return plain_bounded(skip_white_space(text), snat_pool_to_the_end);
}

inline ParseResult<DataGroupEntity> data_group_to_the_end(std::string_view text) {
  return stanza<DataGroupEntity>(
      text, parse_data_group_header,
      [](LtmPathEntity name) { return DataGroupEntity{name, {}, {}, {}}; }, kMany1,
      [](std::string_view t) { return parse_data_group_attribute(t); }, fold_data_group_attribute,
      closing_brace);
}
inline ParseResult<DataGroupEntity> data_group(std::string_view text) {
  return plain_bounded(skip_white_space(text), data_group_to_the_end);
}

inline ParseResult<PartitionEntity> partition_to_the_end(std::string_view text) {
  return stanza<PartitionEntity>(
      text, parse_partition_header,
      [](std::string_view name) { return PartitionEntity{name, {}, 0}; }, kMany0,
      [](std::string_view t) { return parse_partition_attribute(t); }, fold_partition_attribute,
      closing_brace);
}
inline ParseResult<PartitionEntity> partition(std::string_view text) {
  return plain_bounded(skip_white_space(text), partition_to_the_end);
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
    // The walk's own skipping rules stop at the next stanza line as the stanzas do.
    const auto at = skip_white_space(text);
    std::string_view rest;
    if (auto block = plain_bounded(at, [](std::string_view t) { return skip_word_block(t); }))
      rest = *block;
    else if (auto list = plain_bounded(at, [](std::string_view t) { return skip_list_block(t); }))
      rest = *list;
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
