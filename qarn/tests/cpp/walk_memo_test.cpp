// The walk's memo of failed attempts: runs of stanza headers, each followed by a block that is
// never closed, read in one pass, with the same records as a walk without the memo.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../../../fuzz/reference_records.hpp"
#include "../../../fuzz/reference_walk.hpp"
#include "../../../tolvek/tests/grammar_test_support.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/walker.hpp"
#include "records/ltm_record.hpp"

namespace qarn {
namespace {

// Each is one repetition; none closes what it opens.
constexpr std::string_view kUnclosedRuns[] = {
    "ltm snatpool a {\n  members {\n    x\n",
    "ltm pool a {\n  members {\n",
    "ltm pool a {\n  members {\n  m {\n",
    "ltm pool a {\n  x {\n",
    "ltm pool a {\n  members {\n    m {\n      fqdn {\n",
    "ltm pool a {\n  members {\n    m {\n      x {\n",
    "ltm virtual a {\n",
    "ltm virtual a {\n  x {\n",
    "ltm virtual a {\n  { a\n",
    "ltm virtual a {\n  profiles {\n    p {\n",
    "ltm virtual a {\n  rules {\n",
    "ltm virtual a {\n  vlans {\n",
    "ltm virtual a {\n  policies {\n    p {\n",
    "ltm virtual a {\n  persist {\n    p {\n",
    "ltm virtual a {\n  source-address-translation {\n",
    "a {\n",
    "{\n",
    "vlans { a b c\n",
    "{ a b c\n",
    "x { \"a b\" \"c\n",
    "fqdn { name x\n",
    // Quoted text is one unit in skipped text: quotes that never close, or close far away.
    "ltm pool a {\n  x \"q {\n",
    "ltm pool a {\n  members {\n    m {\n      d \"q {\n",
    "ltm virtual a {\n  m {\n    v \"a { b\"\n",
    "ltm data-group internal a {\n  x {\n",
    "ltm data-group internal a {\n  records {\n    k {\n      data \"open\n",
    "auth partition a {\n  x {\n    \"q\n",
    "ltm pool a {\n x \"\n",
    // Flat blocks whose items hold quoted text: what the stanza learns of them is shared with
    // the walk's word blocks only where no quote stands.
    "ltm pool a {\n  x {\n  \"b } c\" d\n",
    "ltm pool a {\n  x {\n  y\n  \"}\" \"{\n",
    "ltm virtual a {\n  x {\n  y \"a }\"\n  z\n",
    // Block headers glued to their brace.
    "ltm pool a {\n  x{\n",
    "ltm pool a {\n  members {\n    m {\n      x{\n",
    "ltm virtual a {\n  x{\n    k {\n",
    "ltm data-group internal a {\n  x{\n",
    "auth partition a {\n  x{\n",
};

std::string repeated(std::string_view unit, int times, std::string_view tail = {}) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  text += tail;
  return text;
}

Ltm walk(std::string_view text) {
  auto walked = ltm_from_text(text);
  EXPECT_TRUE(walked.has_value());
  return walked ? std::move(*walked) : Ltm{};
}

// The same outcome: the same record and rest, or a failure on both sides. The plain grammar
// reads unread text with pieces of its own, which say where a stanza fails in their own words;
// the library's error texts are held by its own tables.
template <class T>
bool same_outcome(const tolvek::ParseResult<T>& a, const tolvek::ParseResult<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->rest.data() == b->rest.data() && a->value == b->value;
}

// Each stanza grammar on its own (as the text constructors run it) against the same stanza
// built from its plain grammar, at every line start of the text.
void expect_stanzas_as_plain_grammar(std::string_view text) {
  for (std::size_t at = 0; at <= text.size(); at = text.find('\n', at) + 1) {
    const auto t = text.substr(at);
    EXPECT_TRUE(same_outcome(tolvek::parse_ltm_virtual(t), tolvek::reference::virtual_server(t)))
        << "virtual server at " << at;
    EXPECT_TRUE(same_outcome(tolvek::parse_ltm_pool(t), tolvek::reference::pool(t)))
        << "pool at " << at;
    EXPECT_TRUE(same_outcome(tolvek::parse_ltm_snatpool(t), tolvek::reference::snat_pool(t)))
        << "snat pool at " << at;
    EXPECT_TRUE(same_outcome(tolvek::parse_ltm_data_group(t), tolvek::reference::data_group(t)))
        << "data group at " << at;
    EXPECT_TRUE(same_outcome(tolvek::parse_auth_partition(t), tolvek::reference::partition(t)))
        << "partition at " << at;
    if (text.find('\n', at) == std::string_view::npos) break;
  }
}

// The example and the device-style fixture.
constexpr std::string_view kFixtures[] = {"/examples/example.conf",
                                          "/qarn/tests/data/device_config.conf"};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string source_file(std::string_view path) { return read_file(QARN_SOURCE_DIR + std::string(path)); }

void expect_same_as_without_memo(std::string_view text) {
  auto walked = tolvek::parse_ltm_config(text);
  ASSERT_TRUE(walked.has_value());
  auto reference = tolvek::reference::walk_without_memo(text);
  EXPECT_EQ(walked->rest.size(), reference.rest.size());
  EXPECT_TRUE(walked->value == reference.value);
  const Ltm expected = reference::ltm_from_entity(reference.value);
  // LTM(text) converts each record as the walk reads it.
  auto direct = ltm_from_text(text);
  ASSERT_TRUE(direct.has_value());
  EXPECT_TRUE(*direct == expected);
}

// Without the memo every header rescans the rest of the text, which at this size takes
// minutes; with it, the whole table takes a fraction of a second.
TEST(WalkMemo, UnclosedRunsAreReadOnce) {
  for (const auto unit : kUnclosedRuns) {
    const Ltm ltm = walk(repeated(unit, 40000));
    EXPECT_EQ(ltm.partitions.size(), 1u) << unit;  // only the default one
    EXPECT_TRUE(ltm.virtual_servers.empty() && ltm.pools.empty() && ltm.snat_pools.empty())
        << unit;
  }
}

TEST(WalkMemo, SameRecordsAsWithoutMemo) {
  // Closing braces late, or here and there, so that some attempts succeed after others
  // failed over the same text.
  for (const auto unit : kUnclosedRuns) {
    SCOPED_TRACE(std::string(unit));
    expect_same_as_without_memo(repeated(unit, 60));
    expect_same_as_without_memo(repeated(unit, 60, "}\n}\n}\n}\nltm pool p { }\n"));
    expect_same_as_without_memo(repeated(std::string(unit) + "}\n", 30));
    expect_same_as_without_memo(repeated(std::string(unit) + "  y\n}\n}\n", 30, "ltm snatpool s {"));
  }
  // The example and the device-style fixture, each with each of its closing braces and each
  // of its double quotes taken out in turn.
  for (const std::string_view file : kFixtures) {
    SCOPED_TRACE(std::string(file));
    const std::string full = source_file(file);
    ASSERT_FALSE(full.empty());
    expect_same_as_without_memo(full);
    expect_stanzas_as_plain_grammar(full);
    for (const char taken : {'}', '"'}) {
      for (std::size_t at = full.find(taken); at != std::string::npos; at = full.find(taken, at + 1)) {
        std::string broken = full;
        broken.erase(at, 1);
        expect_same_as_without_memo(broken);
      }
    }
  }
}

// The walk and LTM(text) read the same in every form of the stanza-line scan that this machine
// runs as the plain walk, which finds its stanza lines byte by byte: the fixtures, each with each
// of its closing braces taken out in turn (which moves every later stanza line within the scan's
// blocks), the walker's seeds, and stanza lines in every part of a block.
TEST(WalkMemo, EveryLineScanFormReadsAsThePlainWalk) {
  std::vector<std::string> texts;
  for (const std::string_view file : kFixtures) {
    const std::string full = source_file(file);
    ASSERT_FALSE(full.empty());
    texts.push_back(full);
    for (std::size_t at = full.find('}'); at != std::string::npos; at = full.find('}', at + 1))
      texts.push_back(std::string(full).erase(at, 1));
  }
  for (const auto& entry : std::filesystem::directory_iterator(QARN_SOURCE_DIR "/fuzz/corpus/walker"))
    texts.push_back(read_file(entry.path()));
  // A pool left open at a partition's line, each stanza line one block further on.
  constexpr std::string_view kOpenAtPartition =
      "ltm pool /Common/p {\n    members {\nauth partition P {\n}\nltm pool /Common/q {\n}\n"
      "ltm pool /Common/r {\n}\nltm pool /Common/s {\n}\n";
  for (std::size_t indent = 0; indent < 64; ++indent)
    texts.push_back(std::string(indent, ' ') + std::string(kOpenAtPartition));
  tolvek::with_each_line_scan_form([&](tolvek::LineScanForm form) {
    SCOPED_TRACE(static_cast<int>(form));
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      expect_same_as_without_memo(text);
    }
    const Ltm ltm = walk(kOpenAtPartition);
    ASSERT_EQ(ltm.partitions.size(), 2u);
    EXPECT_EQ(ltm.partitions[0].name, "P");
    EXPECT_EQ(ltm.pools.size(), 3u);
  });
}

// A flat block that a stanza fails to skip, because its quoted item runs on, closes at the "}"
// inside the quotes when the walk reads the same line as its own word block: the stanza's
// failure must not be taken for the walk's, or the pool after that brace would be lost.
TEST(WalkMemo, QuotedItemsKeepTheStanzasFailureToItself) {
  const std::string unit = "ltm pool a {\n  x {\n  \"a\t} ltm pool /Common/q { } b\"\n";
  const std::string text = repeated(unit, 20);
  expect_same_as_without_memo(text);
  EXPECT_EQ(walk(text).pools.size(), 20u);

  // A list that failed at a place already known to fail read nothing past it: it marks no place
  // for the other kind either, or the walk would drop the word blocks that would have swallowed
  // the pool d.
  constexpr std::string_view kMetKnownFailure =
      "ltm pool /Common/a {\n  y {\n  \"q } r\"\n  ltm pool /Common/b {\n  x { z\n  w\n  \"k\n"
      "  ltm pool /Common/d {\n  }\n  \"\nltm pool /Common/c {\n}\n";
  expect_same_as_without_memo(kMetKnownFailure);
  const Ltm met = walk(kMetKnownFailure);
  ASSERT_EQ(met.pools.size(), 1u);
  EXPECT_EQ(met.pools[0].name.text, "/Common/c");
}

// Texts made of the pieces that the walk's fast paths decide on (keywords and their first
// bytes, braces, quotes, white space and line ends), in every order a small generator finds:
// the walk must read them exactly as the plain walk that tries every alternative everywhere.
TEST(WalkMemo, GeneratedTextsReadAsWithoutFastPaths) {
  constexpr std::string_view kPieces[] = {
      "ltm virtual ", "ltm pool ", "ltm snatpool ", "ltm data-group internal ",
      "auth partition ", "ltm ", "ltm s", "l", "a", "auth ", "/Common/x ", "{", "}", "{ ", "} ",
      "\n", "\r\n", " ", "\t", "\"", "\"a b\" ", "x ", "members ", "vlans ", "records ",
      "destination /Common/1.1.1.1:80\n", "description d\n", "default-route-domain 7\n",
      "m { address 1.1.1.1 }\n", "data \"v\"\n", "fqdn { name n }\n", "type string\n"};
  tolvek::testing::XorShift next(0x9e3779b97f4a7c15u);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const auto pieces = 1 + next() % 40;
    for (std::uint64_t i = 0; i < pieces; ++i) text += kPieces[next() % std::size(kPieces)];
    SCOPED_TRACE(text);
    expect_same_as_without_memo(text);
    expect_stanzas_as_plain_grammar(text);
  }
}

// Stanzas of each kind made of the attributes its grammar reads (good, broken, repeated, out of
// range), blocks known and unknown, and now and then a stray brace, quote or line end, in the
// orders a small generator finds: each stanza grammar, which stores what it reads in place,
// must give the outcome of its plain grammar, and the walk that of the plain walk.
TEST(WalkMemo, GeneratedStanzasReadAsPlainGrammar) {
  constexpr std::string_view kNoise[] = {"{", "}", "}\n", "\n", " ", "\t", "\"", "\r\n",
                                         "x {\n y z\n}\n", "x { y }\n", "unknown line\n",
                                         "metadata {\n a {\n value \"{\"\n }\n}\n", "{ a b }\n",
                                         "x{\n y { }\n}\n", "x{\n a b\n}\n", "s{{ {}}\n", "s{{}}\n",
                                         // Quoted words with braces and blanks, a quote inside a
                                         // word, a brace line, a block left open, and a stanza
                                         // line in the middle of a stanza.
                                         "\"{ x\"\n", "\"a{ x\" y\n", "\"a { x\" y\n",
                                         "\"k { x\" {\n value y\n}\n", "foo bar\"x}\"\n",
                                         "x \"a\n", "{\n}\n", "x {\n", "{{\n",
                                         "ltm pool /Common/n {\n", "ltm node n { a 1 }\n",
                                         "  ltm pool /Common/i {\n", "auth {\n"};
  constexpr std::string_view kMember[] = {
      "address 10.0.0.1\n", "address\n", "address \n", "addressx y\n", "priority-group 3\n",
      "priority-group +07\n", "priority-group 70000\n", "priority-group x\n", "ratio 9\n",
      "ratio\n", "session s\n", "state up\n", "state  down \n", "monitor /Common/http\n",
      "fqdn {\n name n\n autopopulate enabled\n}\n", "fqdn { name x}\n", "fqdn { name }\n",
      "fqdn {\n", "ratio 3 \n", "ratio 3 x\n", "priority-group 2\t\r\n", "ratio  \n"};
  constexpr std::string_view kPool[] = {
      "load-balancing-mode least\n", "min-active-members 2\n", "min-active-members -1\n",
      "partition Common\n", "description \"d e\"\n", "monitor /Common/http\n", "monitor\n",
      "members { }\n", "members {\n", "min-active-members 2 \n", "min-active-members 2 x\n"};
  constexpr std::string_view kVirtual[] = {
      "destination /Common/1.1.1.1:80\n", "pool /Common/p\n", "pool\n", "mask 255.0.0.0\n",
      "source 0.0.0.0/0\n", "fallback-persistence none\n", "fallback-persistence /Common/f\n",
      "creation-time 1\n", "last-modified-time 2\n", "ip-protocol tcp\n", "description d\n",
      "fw-enforced-policy f\n", "parition Common\n", "translate-address enabled\n",
      "translate-port disabled\n", "profiles {\n /Common/tcp { }\n}\n",
      "profiles {\n /Common/ssl {\n context clientside\n x y\n }\n}\n", "profiles {\n a {\n",
      "persist {\n /Common/c {\n default yes\n }\n}\n", "persist {\n /Common/c { }\n}\n",
      "persist /Common/p\n", "persist none\n", "persist {\n /Common/c{\n default yes\n }\n}\n",
      "profiles {\n /Common/tcp{ }\n}\n", "policies {\n /Common/p{ }\n}\n", "vlans {\n /Common/a\n}\n", "vlans { a b }\n",
      "vlans-enabled\n", "vlans-enabledx\n", "rules {\n /Common/r\n}\n", "rules { a}\n",
      "disabled\n", "policies {\n /Common/p { }\n}\n", "policies {\n p {\n a\n }\n}\n",
      "source-address-translation {\n type automap\n pool p\n}\n",
      "source-address-translation { type }\n", "security-log-profiles { a }\n",
      "security-log-profiles {\n \"a b\"\n}\n"};
  constexpr std::string_view kDataGroup[] = {
      "records {\n k {\n data \"v\"\n }\n \"a b\" { data x }\n k { }\n}\n",
      "records {\n k {\n }\n j {\n data v }\n}\n", "records {\n", "k { data \"\" }\n",
      "type string\n", "type\n", "description \"x\"\n", "app-service none\n",
      "records {\n k1{\n data v\n }\n \"k{\" { }\n}\n"};
  constexpr std::string_view kPartition[] = {"default-route-domain 5\n", "default-route-domain x\n",
                                             "description d\n", "description\n", "traffic-group t\n",
                                             "default-route-domain 5 \r\n", "default-route-domain 5 x\n"};
  constexpr std::string_view kSnatPool[] = {"members { a b }\n", "members { a}\n",
                                            "members {\n a\n}\n", "partition P\n"};
  tolvek::testing::XorShift next(0x2545f4914f6cdd1du);
  const auto chance = [&](int percent) { return static_cast<int>(next() % 100) < percent; };
  // A few pieces from `pieces`, now and then noise instead; closed by "}" mostly.
  const auto body = [&](std::string& text, const auto& pieces, int most) {
    for (auto n = next() % static_cast<std::uint64_t>(most + 1); n > 0; --n) {
      if (chance(8)) {
        text += kNoise[next() % std::size(kNoise)];
      } else {
        text += pieces[next() % std::size(pieces)];
      }
    }
    if (chance(90)) text += "}\n";
  };
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (auto stanzas = 1 + next() % 3; stanzas > 0; --stanzas) {
      switch (next() % 5) {
        case 0:
          text += "ltm virtual /Common/v {\n";
          body(text, kVirtual, 8);
          break;
        case 1:
          text += "ltm pool /Common/p {\n";
          for (auto n = next() % 4; n > 0; --n) {
            if (chance(50)) {
              text += kPool[next() % std::size(kPool)];
              continue;
            }
            text += "members {\n";
            for (auto m = next() % 3; m > 0; --m) {
              text += chance(70) ? "/Common/m:80 {\n" : chance(50) ? "/Common/m:80{\n" : "m {";
              body(text, kMember, 6);
            }
            if (chance(90)) text += "}\n";
          }
          if (chance(90)) text += "}\n";
          break;
        case 2:
          text += "ltm data-group internal /Common/d {\n";
          body(text, kDataGroup, 4);
          break;
        case 3:
          text += "auth partition P {\n";
          body(text, kPartition, 3);
          break;
        default:
          text += "ltm snatpool /Common/s {\n";
          body(text, kSnatPool, 3);
          break;
      }
    }
    SCOPED_TRACE(text);
    expect_stanzas_as_plain_grammar(text);
    expect_same_as_without_memo(text);
  }
}

// Lists long enough that a pool or data group keeps the walk's room itself instead of a copy,
// and that their conversion gives back the memory of the entities behind it: the same records
// as the plain walk, whichever list of a stanza is long, in whichever order, and whether a long
// block closes or not. The list after a long one is gathered in a room grown anew.
TEST(WalkMemo, LongListsReadAsWithoutMemo) {
  const auto repeat = [](std::size_t times, const auto& line) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += line(i);
    return text;
  };
  const auto member = [](std::size_t i) {
    const auto n = std::to_string(i);
    return "        /Common/10.0." + n + ":80 {\n            address 10.0." + n + "\n" +
           (i % 3 == 0 ? "            ratio " + std::to_string(i % 9 + 1) + "\n" : "") +
           "        }\n";
  };
  const auto members = [&](std::size_t count) { return "    members {\n" + repeat(count, member) + "    }\n"; };
  const auto pool = [](std::string_view name, const std::string& body) {
    return "ltm pool /Common/" + std::string(name) + " {\n" + body + "}\n";
  };
  // Every seventh record name repeats one seen before, which keeps its place and takes the
  // later data.
  const auto record_name = [](std::size_t i) { return std::to_string(i % 7 == 6 ? i / 2 : i); };
  const auto record = [&](std::size_t i) {
    const auto name = record_name(i);
    return "        \"k" + name + "\" {\n            data \"v" + std::to_string(i) + "\"\n        }\n";
  };
  const auto profile = [](std::size_t i) {
    return "        /Common/p" + std::to_string(i) + (i % 2 == 0 ? " { }\n" : " {\n            context all\n        }\n");
  };
  const auto name = [](std::string_view head) {
    return [head](std::size_t i) { return "        " + std::string(head) + std::to_string(i) + "\n"; };
  };
  const std::string text =
      pool("long", members(3000)) + pool("short", members(3)) +
      pool("long_then_short", members(900) + members(2)) +
      pool("short_then_long", members(2) + members(2500)) +
      pool("unclosed_long", members(2) + "    members {\n" + repeat(700, member) + "        x {\n") +
      pool("after", members(4)) +
      "ltm data-group internal /Common/long {\n    records {\n" + repeat(9000, record) +
      "    }\n    type string\n}\n" +
      "ltm data-group internal /Common/short {\n    records {\n" + repeat(3, record) +
      "    }\n}\n" +
      "ltm virtual /Common/v {\n    profiles {\n" + repeat(7000, profile) + "    }\n    rules {\n" +
      repeat(17000, name("/Common/r")) + "    }\n    vlans {\n" + repeat(17000, name("/Common/vlan")) +
      "    }\n    security-log-profiles {\n" + repeat(17000, name("log")) + "    }\n}\n" +
      "ltm snatpool /Common/s {\n    members {\n" + repeat(17000, name("/Common/10.1.")) + "    }\n}\n";
  expect_same_as_without_memo(text);
  const auto direct = ltm_from_text(text);
  ASSERT_TRUE(direct.has_value());
  // The pool whose long block is never closed is not read (its last brace closes the member).
  ASSERT_EQ(direct->pools.size(), 5u);
  EXPECT_EQ(direct->pools[0].members.size(), 3000u);
  EXPECT_EQ(direct->pools[0].members[2999].name.text, "/Common/10.0.2999:80");
  EXPECT_EQ(direct->pools[2].members.size(), 2u);
  EXPECT_EQ(direct->pools[3].members.size(), 2500u);
  EXPECT_EQ(direct->pools[4].name.text, "/Common/after");
  EXPECT_EQ(direct->pools[4].members.size(), 4u);
  std::set<std::string> names;
  for (std::size_t i = 0; i < 9000; ++i) names.insert(record_name(i));
  EXPECT_EQ(direct->data_groups.at(0).records.size(), names.size());
  EXPECT_LT(names.size(), 9000u);
  EXPECT_EQ(direct->virtual_servers.at(0).profiles.size(), 7000u);
  EXPECT_EQ(direct->virtual_servers.at(0).rules.size(), 17000u);
  EXPECT_EQ(direct->snat_pools.at(0).members.size(), 17000u);
}

// Blocks of some thousand entries, long enough that their rooms grow at the rate read, that
// fail halfway (a record or member whose body never closes), between blocks that are read:
// nothing of the failed block is kept, the walk's room serves the stanzas after it, and every
// stanza that closes is read whole, as without the memo.
TEST(WalkMemo, LongBlocksThatFailHalfwayLeaveTheRest) {
  const auto records = [](std::size_t count, std::size_t from) {
    std::string text = "    records {\n";
    for (std::size_t i = from; i < from + count; ++i)
      text += "        10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
              "/32 {\n            data \"blocked " + std::to_string(i) + "\"\n        }\n";
    return text;
  };
  const auto members = [](std::size_t count) {
    std::string text = "    members {\n";
    for (std::size_t i = 0; i < count; ++i)
      text += "        /Common/10.2.0." + std::to_string(i) + ":80 {\n            address 10.2.0." +
              std::to_string(i) + "\n        }\n";
    return text;
  };
  const auto group = [](std::string_view name, const std::string& body) {
    return "ltm data-group internal /Common/" + std::string(name) + " {\n" + body + "    type ip\n}\n";
  };
  const auto pool = [](std::string_view name, const std::string& body) {
    return "ltm pool /Common/" + std::string(name) + " {\n" + body + "}\n";
  };
  const std::string broken_record = "        10.9.9.9/32 {\n            data \"never closed\"\n";
  const std::string broken_member = "        /Common/10.9.9.9:80 {\n            address 10.9.9.9\n";
  const std::string text =
      group("short", records(5, 0) + "    }\n") +
      group("fails", records(2100, 0) + broken_record + records(200, 2100) + "    }\n") +
      group("long", records(2500, 0) + "    }\n") + pool("fails", members(600) + broken_member) +
      pool("after", members(7) + "    }\n") + group("last", records(3, 0) + "    }\n");
  expect_same_as_without_memo(text);
  const auto direct = ltm_from_text(text);
  ASSERT_TRUE(direct.has_value());
  std::vector<std::pair<std::string, std::size_t>> groups;
  for (const auto& g : direct->data_groups) groups.emplace_back(g.name.text, g.records.size());
  EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::size_t>>{
                        {"/Common/short", 5}, {"/Common/long", 2500}, {"/Common/last", 3}}));
  ASSERT_EQ(direct->pools.size(), 1u);
  EXPECT_EQ(direct->pools[0].name.text, "/Common/after");
  EXPECT_EQ(direct->pools[0].members.size(), 7u);
}

// Full stanzas of the five kinds as the device writes them, with unread text put at each of
// their lines: the shapes that the skippers decide on (comment lines where a "#" may or may not
// begin one, blocks glued or quoted or left on several lines, quoted values over lines, lines
// that end in an entry's "}"), indented with spaces and with TABs, with LF, CRLF and lone CR
// line ends. Every stanza and the walk must read as the plain grammar, whose skipping is its
// own.
TEST(WalkMemo, UnreadTextAtEveryLineReadsAsPlainGrammar) {
  constexpr std::string_view kStanzas =
      "ltm virtual /Common/v {\n"
      "    destination /Common/10.0.0.1:443\n"
      "    description \"front end\"\n"
      "    persist {\n"
      "        /Common/cookie {\n"
      "            default yes\n"
      "        }\n"
      "    }\n"
      "    policies {\n"
      "        /Common/asm { }\n"
      "    }\n"
      "    pool /Common/p\n"
      "    profiles {\n"
      "        /Common/http { }\n"
      "        /Common/clientssl {\n"
      "            context clientside\n"
      "        }\n"
      "    }\n"
      "    rules {\n"
      "        /Common/r1\n"
      "    }\n"
      "    security-log-profiles {\n"
      "        \"Log illegal requests\"\n"
      "    }\n"
      "    source-address-translation {\n"
      "        pool /Common/s\n"
      "        type snat\n"
      "    }\n"
      "    vlans {\n"
      "        /Common/external\n"
      "    }\n"
      "    vlans-enabled\n"
      "}\n"
      "ltm pool /Common/p {\n"
      "    members {\n"
      "        /Common/a:80 {\n"
      "            address 10.0.0.1\n"
      "        }\n"
      "        /Common/b:80 {\n"
      "            fqdn {\n"
      "                autopopulate enabled\n"
      "                name b.example\n"
      "            }\n"
      "            ratio 3\n"
      "        }\n"
      "    }\n"
      "    monitor /Common/http\n"
      "}\n"
      "ltm snatpool /Common/s {\n"
      "    members {\n"
      "        /Common/10.0.0.5\n"
      "    }\n"
      "}\n"
      "ltm data-group internal /Common/d {\n"
      "    records {\n"
      "        a {\n"
      "            data \"x y\"\n"
      "        }\n"
      "        b { }\n"
      "    }\n"
      "    type string\n"
      "}\n"
      "auth partition P {\n"
      "    default-route-domain 2\n"
      "}\n";
  constexpr std::string_view kShapes[] = {
      "# old {\n",
      "\t# old {\n",
      "metadata {\n    color { value #ff0000 }\n}\n",
      "zzb{ zzq }\n",
      "\"zz k\" { zzq }\n",
      "zzb{}\n",
      "zzb{\n    zzq\n}\n",
      "zzk zzv { }\n",
      "x y {\n    z\n}\n",
      "zzk \"a { b }\"\n",
      "zzk \"a } b\"\n",
      "\"q { x\" y\n",
      "\"k { x\" { a }\n",
      "/Common/zz:80 { description \"json {\\\"k\\\": 1}\" }\n",
      "zzb {\n    value \"a\n    # b }\"\n}\n",
      "description \"a {\n    # b\"\n",
      "address 10.0.0.9 }\n",
      "zzk zzv }\n",
      "# zz }\n",
  };
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < kStanzas.size();) {
    const auto end = kStanzas.find('\n', at) + 1;
    lines.emplace_back(kStanzas.substr(at, end - at));
    at = end;
  }
  // Each four spaces of indentation as a TAB where `tabs`, and each LF as `line_end`.
  const auto written = [](std::string_view text, std::string_view line_end, bool tabs) {
    std::string out;
    bool line_start = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        out += line_end;
        line_start = true;
      } else if (line_start && tabs && text.substr(i, 4) == "    ") {
        out += '\t';
        i += 3;
      } else {
        line_start = line_start && text[i] == ' ';
        out += text[i];
      }
    }
    return out;
  };
  for (const std::string_view line_end : {"\n", "\r\n", "\r"}) {
    for (const bool tabs : {false, true}) {
      for (const std::string_view& shape : kShapes) {
        for (std::size_t at = 1; at < lines.size(); ++at) {
          std::string text;
          for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == at) text += "    " + std::string(shape);
            text += lines[i];
          }
          text = written(text, line_end, tabs);
          SCOPED_TRACE(text);
          SCOPED_TRACE("shape " + std::to_string(&shape - kShapes) + " before line " + std::to_string(at));
          expect_same_as_without_memo(text);
          expect_stanzas_as_plain_grammar(text);
        }
      }
    }
  }
  // A block that does not close by its braces is read flat, word by word: a quoted stretch is
  // one word (its "}" closes nothing), and a CR ends a word.
  constexpr std::string_view kFlat[] = {
      "ltm poola {a {{\" }\"\n}",
      "ltm pool a {\n    min-active-members {\n        \"a\\\"b\r}\n    monitor m\n}\n",
  };
  for (const std::string_view text : kFlat) {
    SCOPED_TRACE(text);
    expect_same_as_without_memo(text);
    expect_stanzas_as_plain_grammar(text);
  }
}

}  // namespace
}  // namespace qarn
