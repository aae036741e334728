#include "ltm/walker.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "ltm/data_group.hpp"
#include "ltm/unread_text.hpp"
#include "ltm/partition.hpp"
#include "ltm/snat_pool.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/unicode.hpp"
#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

// Runs one stanza grammar and hands its record on.
template <auto Grammar>
SkipResult take_stanza(std::string_view text, LtmSink& sink, WalkMemo* memo) {
  auto r = Grammar(text, memo);
  if (!r) return pass_on(r);
  sink.take(std::move(r->value));
  return r->rest;
}

struct StanzaKind {
  std::string_view keyword;
  SkipResult (*take)(std::string_view, LtmSink&, WalkMemo*);
  std::size_t StanzaCounts::*lines;  // where count_stanza_lines counts the kind
};

// The stanza grammars in the order in which the walk tries them, each with the keyword that it
// matches after skipping white space ("ltm snatpool" in streaming mode).
constexpr std::array<StanzaKind, 5> kStanzaKinds{{
    {"ltm virtual", take_stanza<parse_ltm_virtual>, &StanzaCounts::virtual_servers},
    {"ltm pool", take_stanza<parse_ltm_pool>, &StanzaCounts::pools},
    {"ltm snatpool", take_stanza<parse_ltm_snatpool>, &StanzaCounts::snat_pools},
    {"ltm data-group internal", take_stanza<parse_ltm_data_group>, &StanzaCounts::data_groups},
    {"auth partition", take_stanza<parse_auth_partition>, &StanzaCounts::partitions},
}};

// The one stanza grammar that can give anything but an Error at `t` (white space already
// skipped), or nullptr.
//
// Every stanza grammar begins with white space and its keyword, and fails with an Error when the
// keyword is not there, except that "ltm snatpool" asks for more bytes when the text is a
// proper beginning of it, the empty text included. No keyword begins another, so at most one
// grammar gets past its keyword; the others fail with an Error that the walk drops unread, since
// an Error only moves it on to the next alternative and the skipping rules after them never
// fail. Running just that one grammar, or none, is therefore the same walk as trying all five;
// most steps of a walk are lines of stanzas that it skips, and this spares them five attempts.
const StanzaKind* stanza_kind_at(std::string_view t) {
  const StanzaKind* const streamed = &kStanzaKinds[2];
  if (t.empty()) return streamed;
  for (const auto& kind : kStanzaKinds) {
    if (kind.keyword[0] == t[0] && t.starts_with(kind.keyword)) return &kind;
  }
  if (t.size() < streamed->keyword.size() && streamed->keyword.starts_with(t)) return streamed;
  return nullptr;
}

// One step of the walk: a stanza of a known kind, handed to the sink, or a skipped stretch;
// the outcome is the rest after it. A stanza grammar's Incomplete or Failure ends the step at
// once; only an Error lets the skipping rules try, and the last of them never fails.
//
// Every alternative begins by skipping white space, so that is done once here. Like the stanza
// grammars, the skipping rules are tried only where their first bytes can match, since a
// rule that cannot match only fails with an Error and hands the step to the next one: a word
// block needs a word followed by white space and "{", a bare block a "{", and the line skipper
// takes the rest of any line that is not empty, so the blank-space rule is left with the end
// of the text. The stanza grammars stop at the next stanza line themselves; the blocks that
// the walk skips stop there too (a line never reaches it).
SkipResult walk_step(std::string_view text, LtmSink& ltm, WalkMemo* memo) {
  const auto t = skip_white_space(text);
  if (const StanzaKind* kind = stanza_kind_at(t)) {
    if (auto r = kind->take(t, ltm, memo); r || !r.error().is_error()) return r;
  }
  const bool word_block = may_open_word_block(t);
  if (word_block || t.starts_with('{')) {
    const auto bounded = bounded_by_stanza_line(t, memo);
    if (word_block) {
      if (auto block = skip_word_block(bounded, memo)) return unbounded(t, *block);
    }
    if (t.starts_with('{')) {
      if (auto block = skip_list_block(bounded, memo)) return unbounded(t, *block);
    }
  }
  return take_line(t).rest;
}

// Steps through the stanzas. An Error or an Incomplete of a step ends the walk successfully
// before that step; a Failure is passed up.
SkipResult walk_stanzas(std::string_view text, LtmSink& ltm, WalkMemo* memo) {
  for (;;) {
    auto rest = walk_step(text, ltm, memo);
    if (!rest) {
      if (rest.error().outcome == ParseOutcome::Failure) return rest;
      return text;
    }
    if (rest->size() >= text.size()) return parse_error(text, ParseErrorKind::Many0);
    text = *rest;
  }
}

// Counts `line` in `counts` when a stanza keyword and a blank begin it.
void count_stanza_line(std::string_view line, StanzaCounts& counts) {
  for (const auto& kind : kStanzaKinds) {
    if (line.size() > kind.keyword.size() && line.starts_with(kind.keyword) &&
        kBlanks.contains(line[kind.keyword.size()])) {
      ++(counts.*kind.lines);
      return;
    }
  }
}

static_assert(std::ranges::all_of(kStanzaKinds, [](const StanzaKind& kind) {
  return kind.keyword[0] == kStanzaLineLetters[0] || kind.keyword[0] == kStanzaLineLetters[1];
}));

// Moves each record to the end of its list.
class ListSink final : public LtmSink {
 public:
  explicit ListSink(LtmEntity& ltm) : ltm_(ltm) {}
  void take(PartitionEntity&& partition) override { ltm_.partitions.push_back(std::move(partition)); }
  void take(VirtualEntity&& virtual_server) override {
    ltm_.virtual_servers.push_back(std::move(virtual_server));
  }
  void take(PoolEntity&& pool) override { ltm_.pools.push_back(std::move(pool)); }
  void take(SnatPoolEntity&& snat_pool) override { ltm_.snat_pools.push_back(std::move(snat_pool)); }
  void take(DataGroupEntity&& data_group) override {
    ltm_.data_groups.push_back(std::move(data_group));
  }

 private:
  LtmEntity& ltm_;
};

// Passes every record on, noting whether a partition is named exactly "Common".
class CommonWatch final : public LtmSink {
 public:
  explicit CommonWatch(LtmSink& next) : next_(next) {}
  void take(PartitionEntity&& partition) override {
    seen_common_ = seen_common_ || partition.name == kDefaultPartitionName;
    next_.take(std::move(partition));
  }
  void take(VirtualEntity&& virtual_server) override { next_.take(std::move(virtual_server)); }
  void take(PoolEntity&& pool) override { next_.take(std::move(pool)); }
  void take(SnatPoolEntity&& snat_pool) override { next_.take(std::move(snat_pool)); }
  void take(DataGroupEntity&& data_group) override { next_.take(std::move(data_group)); }
  bool seen_common() const { return seen_common_; }

 private:
  LtmSink& next_;
  bool seen_common_ = false;
};

}  // namespace

StanzaCounts count_stanza_lines(std::string_view text, NotedStanzaLines* noted) {
  StanzaCounts counts;
  count_stanza_line(text, counts);
  const std::size_t most = text.size() / kBytesPerNotedLine + 1;
  if (noted != nullptr) {
    noted->starts.clear();
    noted->complete = true;
  }
  visit_stanza_line_places(text, [&](std::size_t feed) {
    const auto line = text.substr(feed + 1);
    count_stanza_line(line, counts);
    if (noted != nullptr && noted->complete && is_stanza_line(line)) {
      if (noted->starts.size() < most) {
        noted->starts.push_back(line.data());
      } else {
        noted->complete = false;
        std::vector<const char*>().swap(noted->starts);
      }
    }
    return false;
  });
  return counts;
}

ParseResult<StanzaItem> parse_stanza(std::string_view text) {
  WalkMemo memo(text);
  LtmEntity one;
  ListSink sink(one);
  auto rest = walk_step(text, sink, &memo);
  if (!rest) return pass_on(rest);
  StanzaItem item;
  if (!one.virtual_servers.empty()) item = std::move(one.virtual_servers.front());
  if (!one.pools.empty()) item = std::move(one.pools.front());
  if (!one.snat_pools.empty()) item = std::move(one.snat_pools.front());
  if (!one.partitions.empty()) item = std::move(one.partitions.front());
  if (!one.data_groups.empty()) item = std::move(one.data_groups.front());
  return Parsed<StanzaItem>{*rest, std::move(item)};
}

SkipResult walk_ltm_config(std::string_view text, LtmSink& sink,
                           const NotedStanzaLines* stanza_lines) {
  text = drop_byte_order_mark(text);
  WalkMemo memo(text);
  if (stanza_lines != nullptr && stanza_lines->complete) memo.noted_stanza_lines = &stanza_lines->starts;
  CommonWatch watch(sink);
  auto rest = walk_stanzas(skip_white_space(text), watch, &memo);
  if (!rest) return rest;
  if (!watch.seen_common()) sink.take(PartitionEntity{kDefaultPartitionName, {}, 0});
  return skip_white_space(*rest);
}

ParseResult<LtmEntity> parse_ltm_config(std::string_view text) {
  LtmEntity ltm;
  ListSink sink(ltm);
  auto rest = walk_ltm_config(text, sink);
  if (!rest) return pass_on(rest);
  return Parsed<LtmEntity>{*rest, std::move(ltm)};
}

}  // namespace tolvek
