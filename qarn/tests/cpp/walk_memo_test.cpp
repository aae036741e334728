// The walk's memo of failed attempts: runs of stanza headers, each followed by a block that is
// never closed, read in one pass, with the same records as a walk without the memo.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "../../../fuzz/reference_walk.hpp"
#include "entities/f5/ltm/walker.hpp"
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
};

std::string repeated(std::string_view unit, int times, std::string_view tail = {}) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  text += tail;
  return text;
}

Ltm walk(std::string_view text) {
  auto walked = tolvek::parse_ltm_config(text);
  EXPECT_TRUE(walked.has_value());
  return ltm_from_entity(std::move(walked->value));
}

void expect_same_as_without_memo(std::string_view text) {
  auto walked = tolvek::parse_ltm_config(text);
  ASSERT_TRUE(walked.has_value());
  auto reference = tolvek::reference::walk_without_memo(text);
  EXPECT_EQ(walked->rest.size(), reference.rest.size());
  const Ltm expected = ltm_from_entity(std::move(reference.value));
  EXPECT_TRUE(ltm_from_entity(std::move(walked->value)) == expected);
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
  for (const std::string_view file : {"/examples/example.conf", "/qarn/tests/data/device_config.conf"}) {
    SCOPED_TRACE(std::string(file));
    std::ifstream in(QARN_SOURCE_DIR + std::string(file), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string full = content.str();
    ASSERT_FALSE(full.empty());
    expect_same_as_without_memo(full);
    for (const char taken : {'}', '"'}) {
      for (std::size_t at = full.find(taken); at != std::string::npos; at = full.find(taken, at + 1)) {
        std::string broken = full;
        broken.erase(at, 1);
        expect_same_as_without_memo(broken);
      }
    }
  }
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
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const auto pieces = 1 + next() % 40;
    for (std::uint64_t i = 0; i < pieces; ++i) text += kPieces[next() % std::size(kPieces)];
    SCOPED_TRACE(text);
    expect_same_as_without_memo(text);
  }
}

}  // namespace
}  // namespace qarn
