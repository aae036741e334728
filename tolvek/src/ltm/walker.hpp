// The configuration walker: a whole configuration text into one `LtmEntity`.
//
// At every point the walker tries, in this order, the stanza grammars
//   parse_ltm_virtual      (virtual_server.hpp)
//   parse_ltm_pool         (pool.hpp)
//   parse_ltm_snatpool     (snat_pool.hpp)
//   parse_ltm_data_group   (data_group.hpp)
//   parse_auth_partition   (partition.hpp)
// and then the rules that skip what it does not know. Each stanza grammar has the form
//   ParseResult<XEntity> parse_...(std::string_view text, WalkMemo* memo = nullptr);
// (the walk hands each its memo of failed places, walk_memo.hpp), skips white space before its
// stanza itself, and reports only the Error outcome except
// parse_ltm_snatpool, whose Incomplete at the end of the text ends the walk. The walk gives
// the outcome of that order while running only the alternatives whose first bytes can match
// (walker.cpp says why that is exact); fuzz/reference_walk.hpp tries every one everywhere,
// each stanza built from its plain grammar (header, attributes as values, their fold, closing
// brace) instead of the stanza readers that store in place, and the tests hold the two
// together.
//
// The virtual-server and pool grammars live in their own units (virtual_server.hpp, pool.hpp),
// beside their entity records.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"
#include "ltm/pool.hpp"
#include "ltm/virtual_server.hpp"

namespace tolvek {

struct LtmEntity {
  // The "auth partition" stanzas in text order, then the default partition "Common" when no
  // parsed partition has exactly that name.
  std::vector<PartitionEntity> partitions;
  std::vector<VirtualEntity> virtual_servers;
  std::vector<PoolEntity> pools;
  std::vector<SnatPoolEntity> snat_pools;
  std::vector<DataGroupEntity> data_groups;

  friend bool operator==(const LtmEntity&, const LtmEntity&) = default;
};

// The value of one step of the walk; std::monostate is a stretch of text that was skipped.
using StanzaItem = std::variant<std::monostate, VirtualEntity, PoolEntity, SnatPoolEntity,
                                PartitionEntity, DataGroupEntity>;

inline constexpr std::string_view kDefaultPartitionName = "Common";

// Reads the whole text. Nothing in the text makes it fail: unknown and broken stanzas are
// skipped, and the walk ends at the end of the text or at an unfinished "ltm snatpool" stanza
// there. The rest is what the walk left (white space skipped). A byte-order mark at the very
// start of the text is dropped first.
ParseResult<LtmEntity> parse_ltm_config(std::string_view text);

// Receives the records of a walk one by one, in text order, the default partition last.
class LtmSink {
 public:
  virtual void take(PartitionEntity&& partition) = 0;
  virtual void take(VirtualEntity&& virtual_server) = 0;
  virtual void take(PoolEntity&& pool) = 0;
  virtual void take(SnatPoolEntity&& snat_pool) = 0;
  virtual void take(DataGroupEntity&& data_group) = 0;

 protected:
  ~LtmSink() = default;
};

// The walk of `parse_ltm_config`, handing each record to `sink` as soon as its stanza is read,
// so that a caller that converts the records need not hold every entity of a large text at
// once. The outcome is the rest that `parse_ltm_config` gives beside its entity.
SkipResult walk_ltm_config(std::string_view text, LtmSink& sink);

// One step: a stanza of a known kind, or a skipped stretch. Never reports an error; passes on
// an Incomplete (or a Failure) of a stanza grammar.
ParseResult<StanzaItem> parse_stanza(std::string_view text);

// The walk's last skipping rule: white space, then the rest of the line (at least one
// character, "IsNot" otherwise); the line end stays in the text.
SkipResult skip_config_line(std::string_view text);

}  // namespace tolvek
