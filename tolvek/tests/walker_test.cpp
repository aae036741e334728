#include "ltm/walker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "grammar_test_support.hpp"
#include "reference_grammar.hpp"

namespace tolvek {
namespace {

// Names of every entity of the kinds that the walker reads on its own, in list order.
std::string show(const LtmEntity& ltm) {
  std::string out = "partitions:";
  for (const auto& p : ltm.partitions) out.append(" ").append(p.name).append("/").append(std::to_string(p.route_domain));
  out += " | snat_pools:";
  for (const auto& s : ltm.snat_pools) out.append(" ").append(s.name.text);
  out += " | data_groups:";
  for (const auto& d : ltm.data_groups) out.append(" ").append(d.name.text);
  return out;
}

std::string walk(std::string_view text) {
  const auto r = parse_ltm_config(text);
  if (!r) return testing::describe_error(r.error());
  return show(r->value);
}

constexpr std::string_view kMixed =
    "# configuration of a test site\n"
    "\n"
    "auth partition Tenant1 {\n"
    "    default-route-domain 10\n"
    "    description \"first tenant\"\n"
    "}\n"
    "sys global-settings {\n"
    "    hostname lb1.example.net\n"
    "}\n"
    "ltm monitor http /Common/http_check {\n"
    "    adaptive disabled\n"
    "    interval 5\n"
    "    send \"GET /\\r\\n\"\n"
    "}\n"
    "ltm snatpool /Common/snat1 {\n"
    "    members {\n"
    "        /Common/10.0.0.5\n"
    "    }\n"
    "}\n"
    "ltm snatpool /Common/described {\n"
    "    description not-known-here\n"
    "    members {\n"
    "        /Common/10.0.0.6\n"
    "    }\n"
    "}\n"
    "ltm data-group external /Common/ext {\n"
    "    external-file-name ext_file\n"
    "}\n"
    "ltm data-group internal /Common/dg1 {\n"
    "    records {\n"
    "        a {\n"
    "            data one\n"
    "        }\n"
    "    }\n"
    "    type string\n"
    "}\n"
    "{\n"
    "    stray block\n"
    "}\n"
    "net self /Common/self1 {\n"
    "    address 10.0.0.2/24\n"
    "    allow-service {\n"
    "        default\n"
    "    }\n"
    "}\n"
    "auth partition P2 {\n"
    "    description two\n"
    "}\n"
    "ltm snatpool /Common/snat2 { members { a } }\n";

TEST(Walker, MixedConfiguration) {
  const auto r = parse_ltm_config(kMixed);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->rest, "");
  EXPECT_EQ(show(r->value),
            "partitions: Tenant1/10 P2/0 Common/0 | snat_pools: /Common/snat1 /Common/described "
            "/Common/snat2 | data_groups: /Common/dg1");
  EXPECT_EQ(r->value.partitions[0].description, "\"first tenant\"");
  // The default partition comes last, after every parsed one.
  EXPECT_EQ(r->value.partitions[2].description, "");
  ASSERT_EQ(r->value.data_groups.size(), 1u);
  EXPECT_EQ(r->value.data_groups[0].type, "string");
}

TEST(Walker, DefaultPartitionAndEnds) {
  struct Case {
    std::string_view text;
    std::string_view lists;
  };
  const Case cases[] = {
      {"", "partitions: Common/0 | snat_pools: | data_groups:"},
      {" \t\r\n \n", "partitions: Common/0 | snat_pools: | data_groups:"},
      {"auth partition Common {\n}", "partitions: Common/0 | snat_pools: | data_groups:"},
      {"auth partition Common {\n default-route-domain 3\n}", "partitions: Common/3 | snat_pools: | data_groups:"},
      {"auth partition common {\n}", "partitions: common/0 Common/0 | snat_pools: | data_groups:"},
      {"auth partition Common\u00a0 {\n}", "partitions: Common\u00a0/0 Common/0 | snat_pools: | data_groups:"},
      {"auth partition P1 { }\nauth partition Common { }\nauth partition P2 { }\n",
       "partitions: P1/0 Common/0 P2/0 | snat_pools: | data_groups:"},
      {"auth partition Common { }\nauth partition Common { }\n",
       "partitions: Common/0 Common/0 | snat_pools: | data_groups:"},
      // Stanzas that follow one another on one line are all read.
      {"ltm snatpool a { } ltm snatpool b { } auth partition P { }",
       "partitions: P/0 Common/0 | snat_pools: a b | data_groups:"},
      // A text cut inside an "ltm snatpool" stanza, or within its keyword, ends the walk there.
      {"ltm snatpool a { }\nltm snatpool b {\n members {\n x\n }\n",
       "partitions: Common/0 | snat_pools: a | data_groups:"},
      {"ltm snatpool a { }\nltm snatpool b", "partitions: Common/0 | snat_pools: a | data_groups:"},
      {"ltm snatpool a { }\nltm s", "partitions: Common/0 | snat_pools: a | data_groups:"},
      // A text cut inside another stanza loses only that stanza, line by line.
      {"auth partition P { }\nauth partition Q {\n description q\n", "partitions: P/0 Common/0 | snat_pools: | data_groups:"},
      // A "ltm s" that is not at the end is an ordinary unknown line.
      {"ltm s\nltm snatpool a { }", "partitions: Common/0 | snat_pools: a | data_groups:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(walk(c.text), c.lists);
  }
}

// A partition whose route domain is out of range is skipped like any other broken stanza;
// the stanzas after it are still read.
TEST(Walker, BadRouteDomainSkipsOnlyThatPartition) {
  EXPECT_EQ(walk("auth partition Common {\n default-route-domain 70000\n}\n"
                 "auth partition P {\n default-route-domain -1\n}\n"
                 "auth partition Q {\n default-route-domain 4\n}\n"
                 "ltm snatpool s { }\n"),
            "partitions: Q/4 Common/0 | snat_pools: s | data_groups:");
}

// An inner line of a skipped stanza that is a complete stanza by itself is taken.
TEST(Walker, InnerLinesOfSkippedStanzasAreTriedAgain) {
  EXPECT_EQ(walk("sys thing x {\n  a b\n  auth partition Inner { }\n}\n"),
            "partitions: Inner/0 Common/0 | snat_pools: | data_groups:");
  // Blocks that fail are skipped a line at a time, and a line that a failed block had taken
  // as an item is still read as a stanza of its own.
  EXPECT_EQ(walk("a {\nb {\nauth partition P { }\nc {\n  x\n}\nauth partition Q { }\n"),
            "partitions: P/0 Q/0 Common/0 | snat_pools: | data_groups:");
}

TEST(Walker, StepsAndSkippers) {
  using testing::describe_rest;
  EXPECT_EQ(describe_rest(parse_stanza("")), "incomplete|12");
  EXPECT_EQ(describe_rest(parse_stanza("ltm monitor x {\n}\nnext")), "ok|\n}\nnext");
  EXPECT_EQ(describe_rest(parse_stanza("monitor {\n a\n}\nnext")), "ok|\nnext");
  EXPECT_EQ(describe_rest(parse_stanza("{ a b }\nnext")), "ok|next");
  EXPECT_EQ(describe_rest(parse_stanza("  one two {\nnext")), "ok|\nnext");
  EXPECT_EQ(describe_rest(reference::skip_config_line("  a { b } c\r\nx")), "ok|\r\nx");
  EXPECT_EQ(describe_rest(reference::skip_config_line(" \n ")), "error|IsNot|");
  EXPECT_EQ(describe_rest(skip_list_block("x")), "error|Tag|x");
  const auto step = parse_stanza("auth partition P { }\n");
  ASSERT_TRUE(step);
  EXPECT_TRUE(std::holds_alternative<PartitionEntity>(step->value));
}

// Deeply nested braces are skipped without recursion.
TEST(Walker, DeepNestingIsSkippedFlat) {
  const std::size_t depth = 200000;
  std::string text(depth, '{');
  text += std::string(depth, '}');
  text += "\nauth partition P { }\n";
  EXPECT_EQ(walk(text), "partitions: P/0 Common/0 | snat_pools: | data_groups:");
}

std::string show(const StanzaCounts& counts) {
  return "partitions " + std::to_string(counts.partitions) + ", virtual servers " +
         std::to_string(counts.virtual_servers) + ", pools " + std::to_string(counts.pools) +
         ", snat pools " + std::to_string(counts.snat_pools) + ", data groups " +
         std::to_string(counts.data_groups);
}

// The plain form of count_stanza_lines: every line of the text, one after another.
StanzaCounts count_lines_one_by_one(std::string_view text) {
  constexpr std::pair<std::string_view, std::size_t StanzaCounts::*> kKinds[] = {
      {"ltm virtual", &StanzaCounts::virtual_servers},
      {"ltm pool", &StanzaCounts::pools},
      {"ltm snatpool", &StanzaCounts::snat_pools},
      {"ltm data-group internal", &StanzaCounts::data_groups},
      {"auth partition", &StanzaCounts::partitions}};
  StanzaCounts counts;
  for (std::size_t at = 0; at <= text.size();) {
    const auto end = std::min(text.find('\n', at), text.size());
    const auto line = text.substr(at, end - at + 1);  // with its line feed, if any
    for (const auto& [keyword, kind] : kKinds) {
      if (line.size() > keyword.size() && line.starts_with(keyword) &&
          (line[keyword.size()] == ' ' || line[keyword.size()] == '\t'))
        ++(counts.*kind);
    }
    at = end + 1;
  }
  return counts;
}

TEST(Walker, StanzaLinesCounted) {
  const struct {
    std::string_view text;
    std::string_view counts;
  } cases[] = {
      {"", "partitions 0, virtual servers 0, pools 0, snat pools 0, data groups 0"},
      {"ltm pool p {\n}\n", "partitions 0, virtual servers 0, pools 1, snat pools 0, data groups 0"},
      // Each kind after a line feed, a CR LF and a TAB; what is not a keyword and a blank at the
      // start of a line is not counted.
      {"ltm virtual v {\n}\nltm virtual-address a {\n}\n  ltm pool p {\n}\nltm pool\tq {\n}\r\n"
       "auth partition P {\n}\nltm snatpool s {\n}\nltm data-group internal d {\n}\n"
       "ltm data-group external e {\n}\nx ltm pool r {\n}\nltm pool",
       "partitions 1, virtual servers 1, pools 1, snat pools 1, data groups 1"},
      // A line that opens no stanza still counts: the counts are room, not records.
      {"ltm virtual \nltm virtual x\n", "partitions 0, virtual servers 2, pools 0, snat pools 0, data groups 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(count_stanza_lines(c.text)), c.counts) << c.text;
}

// Keyword lines at every place around the blocks that the count tests at once, and the
// letters that those tests take for a first letter of a keyword.
TEST(Walker, StanzaLinesCountedAsLineByLine) {
  constexpr std::string_view kPieces[] = {
      "\n", "\r\n", "x", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "l", "a", "d", "m", "`", "ltm ",
      "ltm pool ", "ltm pool", "ltm virtual\t", "ltm snatpool ", "ltm data-group internal ",
      "auth partition ", "auth partition", " ", "{\n}\n"};
  testing::XorShift next(0x2545f4914f6cdd1du);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const auto pieces = next() % 60;
    for (std::uint64_t i = 0; i < pieces; ++i) text += kPieces[next() % std::size(kPieces)];
    EXPECT_EQ(show(count_stanza_lines(text)), show(count_lines_one_by_one(text))) << text;
  }
}

TEST(Walker, ListRoomFromTheCount) {
  const std::string ordinary = "auth partition P { }\nltm pool p {\n}\nltm pool q {\n}\n";
  const ListRoom room(ordinary);
  std::vector<PoolEntity> pools;
  room.ready(pools, &StanzaCounts::pools);
  EXPECT_EQ(pools.capacity(), 2u);
  std::vector<PartitionEntity> partitions;
  room.ready(partitions, &StanzaCounts::partitions);
  EXPECT_EQ(partitions.capacity(), 2u) << "the default partition has its room too";
  // A list that already has room keeps it.
  std::vector<PoolEntity> grown(5);
  room.ready(grown, &StanzaCounts::pools);
  EXPECT_EQ(grown.capacity(), 5u);
  // Keyword lines that open nothing get room bounded by the text's length.
  std::string hostile;
  for (int i = 0; i < 10000; ++i) hostile += "ltm virtual x\n";
  std::vector<VirtualEntity> virtual_servers;
  ListRoom(hostile).ready(virtual_servers, &StanzaCounts::virtual_servers);
  EXPECT_LT(virtual_servers.capacity(), 10000u);
  EXPECT_LE(virtual_servers.capacity() * sizeof(VirtualEntity), 16 * hostile.size());
}

}  // namespace
}  // namespace tolvek
