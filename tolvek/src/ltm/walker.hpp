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

#include <cstddef>
#include <string_view>
#include <variant>
#include <vector>

#include "ltm/entities.hpp"
#include "ltm/grammar.hpp"
#include "ltm/pool.hpp"
#include "ltm/virtual_server.hpp"
#include "memory/large_blocks.hpp"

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

// The lines of a text that begin with a stanza keyword (walker.cpp's table) and a blank, for
// each kind: as many as a walk reads of the stanzas that begin a line, as every stanza of a
// configuration does, or more where a line opens no stanza. A sink that keeps its records in
// lists (LTM(text)'s) takes their room from these counts once instead of at each growth: a list
// grown by doubling holds its old and its new array at once at every growth, so a list that is
// most of a configuration would peak at up to twice what it keeps. Counting costs a small part of
// a walk: one pass over the text, which tests sixteen bytes at a time where the machine can. The
// default partition is not counted.
struct StanzaCounts {
  std::size_t partitions = 0;
  std::size_t virtual_servers = 0;
  std::size_t pools = 0;
  std::size_t snat_pools = 0;
  std::size_t data_groups = 0;
};
//
// The same pass can note where the text's stanza lines begin (stanza_lines.hpp): a walk given
// them asks no scan of its own for where each stanza ends at the latest. They are noted only
// while there are fewer than one per kBytesPerNotedLine bytes of text; a text with more (only a
// hostile one) is marked not `complete`, and its walk finds them itself.
struct NotedStanzaLines {
  std::vector<const char*> starts;  // in text order
  bool complete = false;
};
inline constexpr std::size_t kBytesPerNotedLine = 64;
StanzaCounts count_stanza_lines(std::string_view text, NotedStanzaLines* noted = nullptr);

// Room for the lists of a walk of a text, from the count of its stanza lines, the default
// partition included. Each list takes its room when it gets its first record, so a text whose
// keyword lines open no stanza of a kind (hostile text may hold millions) takes none for it; and
// whatever the count, a list's room holds no more than kRoomPerTextByte bytes of records for
// each byte of text, which only a list of stanzas a few dozen bytes long outgrows (it then grows
// as any list does).
class ListRoom {
 public:
  explicit ListRoom(std::string_view text)
      : counts_(count_stanza_lines(text, &stanza_lines_)), text_bytes_(text.size()) {
    ++counts_.partitions;
  }

  // The stanza lines that the count noted, for the walk of the same text.
  const NotedStanzaLines& stanza_lines() const { return stanza_lines_; }

  // `list`, given its room for the stanzas of `kind` if it has none yet.
  template <class T>
  std::vector<T>& ready(std::vector<T>& list, std::size_t StanzaCounts::*kind) const {
    if (list.capacity() == 0) {
      const std::size_t bound = text_bytes_ * kRoomPerTextByte / sizeof(T);
      reserve_block(list, counts_.*kind < bound ? counts_.*kind : bound);
    }
    return list;
  }

 private:
  static constexpr std::size_t kRoomPerTextByte = 16;

  NotedStanzaLines stanza_lines_;
  StanzaCounts counts_;
  std::size_t text_bytes_;
};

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
// `stanza_lines`, when given, are those that count_stanza_lines noted for the same text.
SkipResult walk_ltm_config(std::string_view text, LtmSink& sink,
                           const NotedStanzaLines* stanza_lines = nullptr);

// One step: a stanza of a known kind, or a skipped stretch. Never reports an error; passes on
// an Incomplete (or a Failure) of a stanza grammar.
ParseResult<StanzaItem> parse_stanza(std::string_view text);

}  // namespace tolvek
