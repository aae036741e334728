/*
 * Tests the reader of "ltm pool" stanzas and their members. It covers a full device stanza, a
 * table of outcomes, number fields, member attributes, two chosen behaviours for nested and empty
 * blocks, and the name and partition accessors. The show helpers flatten a pool or a member to one
 * string, so each expectation is a single comparison and a wrong field shows in context.
 */
#include "ltm/pool.hpp"

#include <gtest/gtest.h>

#include <string>

#include "grammar_test_support.hpp"
#include "reference_grammar.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;

// Prints the fqdn pair as autopopulate/name, so "disabled/none" in the tables is the member
// default for both.
std::string show(const PoolMemberEntity& m) {
  return std::string(m.name.text) + "{address=" + std::string(m.address) +
         " pg=" + std::to_string(m.priority_group) + " session=" + std::string(m.session) +
         " state=" + std::string(m.state) + " fqdn=" + std::string(m.fqdn.autopopulate) + "/" +
         std::string(m.fqdn.name) + " monitor=" + std::string(m.monitor) +
         " ratio=" + std::to_string(m.ratio) + "}";
}

std::string show(const PoolEntity& p) {
  std::string out = std::string(p.name.text) + " monitor=" + std::string(p.monitor) +
                    " description=" + std::string(p.description) +
                    " min=" + std::to_string(p.min_active_members) +
                    " lb=" + std::string(p.load_balancing_mode) +
                    " partition=" + std::string(p.partition) + " members=";
  for (const auto& m : p.members) out += std::string(m.name.text) + ";";
  return out;
}

// pool and member wrap a body in a minimal stanza. member puts the body inside the single member
// /Common/m:80, so it is read as member attributes.
std::string pool(std::string_view body) { return "ltm pool p {\n" + std::string(body) + "}\n"; }

std::string member(std::string_view body) {
  return "ltm pool p {\n    members {\n        /Common/m:80 {\n" + std::string(body) +
         "        }\n    }\n}\n";
}

TEST(PoolStanza, DeviceStanza) {
  const auto r = parse_ltm_pool(
      "ltm pool /Common/web_pool {\n"
      "    description \"web servers\"\n"
      "    load-balancing-mode least-connections-member\n"
      "    members {\n"
      "        /Common/10.0.0.1:80 {\n"
      "            address 10.0.0.1\n"
      "            connection-limit 100\n"
      "            priority-group 2\n"
      "            ratio 3\n"
      "            session monitor-enabled\n"
      "            state up\n"
      "            monitor /Common/tcp\n"
      "        }\n"
      "        /Common/node-a.example.test:443 {\n"
      "            address any6\n"
      "            fqdn {\n"
      "                autopopulate enabled\n"
      "                name node-a.example.test\n"
      "            }\n"
      "        }\n"
      "    }\n"
      "    min-active-members 1\n"
      "    monitor /Common/http and /Common/tcp\n"
      "    partition Tenant\n"
      "    service-down-action reset\n"
      "    slow-ramp-time 10\n"
      "}\n"
      "ltm virtual next");
  ASSERT_TRUE(r) << testing::describe_error(r.error());
  EXPECT_EQ(r->rest, "ltm virtual next");
  // Keys with no field here, such as service-down-action and slow-ramp-time, are read past. The
  // monitor takes its whole line, "and" included, the description keeps its quotes, and members
  // stay in the order written.
  EXPECT_EQ(show(r->value),
            "/Common/web_pool monitor=/Common/http and /Common/tcp description=\"web servers\" "
            "min=1 lb=least-connections-member partition=Tenant "
            "members=/Common/10.0.0.1:80;/Common/node-a.example.test:443;");
  ASSERT_EQ(r->value.members.size(), 2u);
  EXPECT_EQ(show(r->value.members[0]),
            "/Common/10.0.0.1:80{address=10.0.0.1 pg=2 session=monitor-enabled state=up "
            "fqdn=disabled/none monitor=/Common/tcp ratio=3}");
  // A member that sets only its address reads with the member defaults: priority group 0, empty
  // session and state, monitor "default" and ratio 1.
  EXPECT_EQ(show(r->value.members[1]),
            "/Common/node-a.example.test:443{address=any6 pg=0 session= state= "
            "fqdn=enabled/node-a.example.test monitor=default ratio=1}");
}

TEST(PoolStanza, Outcomes) {
  struct OutcomeCase {
    std::string_view text;
    std::string_view expected;
    std::string_view pool;  // when it parses
  };
  // An empty pool reads with round-robin, partition Common and a minimum of 0. "ltm poolweb" reads
  // with the name web, and a trailing no-break space and vertical tab are trimmed off a name. A
  // brace glued to the pool name is refused at "}", although a block header glued to its brace
  // inside the body is passed over.
  const OutcomeCase cases[] = {
      {"ltm pool p { }", "ok|",
       "p monitor= description= min=0 lb=round-robin partition=Common members="},
      {"ltm pool p { } trailing", "ok|trailing",
       "p monitor= description= min=0 lb=round-robin partition=Common members="},
      {"ltm poolweb {\n}", "ok|",
       "web monitor= description= min=0 lb=round-robin partition=Common members="},
      {"ltm pool /Common/p\u00a0\v {\n}", "ok|",
       "/Common/p monitor= description= min=0 lb=round-robin partition=Common members="},
      {"ltm pool p{\n}", "error|Tag|}", ""},
      // The value runs to the line end and takes the stanza's brace with it.
      {"ltm pool p { monitor http }", "error|Tag|", ""},
      {"x", "error|Tag|x", ""},
      {"ltm pool", "error|IsNot|", ""},
      {"ltm pool p {\n  monitor a\n", "error|Tag|", ""},
      // Values keep quotes and trailing blanks; keys need a blank and a value.
      {"ltm pool p {\n  monitor a  \n  description \"d\"\n}", "ok|",
       "p monitor=a   description=\"d\" min=0 lb=round-robin partition=Common members="},
      {"ltm pool p {\n  monitoring x\n  monitor\n}", "ok|",
       "p monitor= description= min=0 lb=round-robin partition=Common members="},
      // A block header glued to its brace is passed over with its block.
      {"ltm pool p {\n    metadata{\n        k { }\n    }\n    monitor m\n}\n", "ok|",
       "p monitor=m description= min=0 lb=round-robin partition=Common members="},
      // The last one wins; a later members block replaces the earlier one.
      {"ltm pool p {\n  monitor a\n  monitor b\n  load-balancing-mode x\n}", "ok|",
       "p monitor=b description= min=0 lb=x partition=Common members="},
      {"ltm pool p {\n  members {\n    a:1 {\n      address a\n    }\n  }\n"
       "  members {\n    b:1 {\n      address b\n    }\n    c:1 {\n      address c\n    }\n  }\n}",
       "ok|", "p monitor= description= min=0 lb=round-robin partition=Common members=b:1;c:1;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_ltm_pool(c.text);
    EXPECT_EQ(describe_rest(r), c.expected);
    if (r) {
      EXPECT_EQ(show(r->value), c.pool);
    }
  }
}

TEST(PoolStanza, NumbersThatDoNotReadLeaveTheField) {
  struct NumberCase {
    std::string_view value;
    int expected;  // -1: the default (or the earlier value) stays
  };
  const NumberCase cases[] = {
      {"7", 7},      {"+7", 7},     {"007", 7}, {"65535", 65535}, {"0", 0},
      {"70000", -1}, {"65536", -1}, {"-1", -1}, {"abc", -1},
      {"1.5", -1},   {"0x10", -1},  {"+", -1},
      // Blanks after the number, up to the line end, are no part of it.
      {"5 ", 5},     {"5\t", 5},    {"5 \t ", 5}, {"+7\t\t", 7},
      {"3 x", -1},   {"70000 ", -1}, {" ", -1},    {"\t", -1}, {"5\v", -1},
  };
  for (const auto& c : cases) {
    // Each value is tried with an LF and with a CRLF line end, and both endings must give the same
    // result.
    for (const std::string_view end : {"\n", "\r\n"}) {
      SCOPED_TRACE(::testing::PrintToString(std::string(c.value) + std::string(end)));
      const std::string v = std::string(c.value) + std::string(end);
      // The text is kept in a named string because the result holds views into it, as the clone
      // check further down shows.
      const std::string p_text = pool("  min-active-members " + v);
      const auto p = parse_ltm_pool(p_text);
      ASSERT_TRUE(p);
      // Where a value does not read, the field keeps its default: 0 for the minimum and the
      // priority group, 1 for the ratio.
      EXPECT_EQ(p->value.min_active_members, c.expected < 0 ? 0 : c.expected);

      // Both member numbers sit in one body. A line that does not read must neither fail the
      // stanza nor stop the next line from being read.
      const std::string m_text = member("  priority-group " + v + "  ratio " + v);
      const auto m = parse_ltm_pool(m_text);
      ASSERT_TRUE(m);
      ASSERT_EQ(m->value.members.size(), 1u);
      EXPECT_EQ(m->value.members[0].priority_group, c.expected < 0 ? 0 : c.expected);
      EXPECT_EQ(m->value.members[0].ratio, c.expected < 0 ? 1 : c.expected);

      // A line that does not read leaves the earlier valid value in place.
      const std::string later_text = pool("  min-active-members 3\n  min-active-members " + v);
      // With the valid value 3 first, a later line that fails to read leaves 3 in place, while a
      // later valid value replaces it.
      const auto later = parse_ltm_pool(later_text);
      ASSERT_TRUE(later);
      EXPECT_EQ(later->value.min_active_members, c.expected < 0 ? 3 : c.expected);

      // The plain grammar of each line reads the same.
      const auto line = reference::parse_number_line("  ratio " + v, "ratio");
      // The reference grammar reads the same line on its own and must agree with the stanza reader
      // row by row.
      EXPECT_EQ(line ? int{line->value} : -1, c.expected);
    }
  }
}

TEST(PoolStanza, MemberAttributes) {
  struct MemberCase {
    std::string_view body;
    std::string_view member;
  };
  // A second fqdn block resets both fields before it is read, so the earlier name is lost. An fqdn
  // block whose name has no value is passed over as unknown. Repeated keys keep their last value.
  // connection-limit, dynamic-ratio and a flat metadata block leave the shown fields alone.
  const MemberCase cases[] = {
      {"  address 10.0.0.1\n",
       "/Common/m:80{address=10.0.0.1 pg=0 session= state= fqdn=disabled/none monitor=default "
       "ratio=1}"},
      // Each fqdn block starts from the defaults; other pairs are ignored.
      {"  fqdn { name node-a }\n",
       "/Common/m:80{address= pg=0 session= state= fqdn=disabled/node-a monitor=default ratio=1}"},
      {"  fqdn { name node-a }\n  fqdn {\n    autopopulate enabled\n    interval 3600\n  }\n",
       "/Common/m:80{address= pg=0 session= state= fqdn=enabled/none monitor=default ratio=1}"},
      // A word without a value is no fqdn block; the block is skipped as unknown.
      {"  fqdn {\n    name\n  }\n  state up\n",
       "/Common/m:80{address= pg=0 session= state=up fqdn=disabled/none monitor=default ratio=1}"},
      {"  monitor a\n  monitor b\n  session s\n  state x\n  state y\n",
       "/Common/m:80{address= pg=0 session=s state=y fqdn=disabled/none monitor=b ratio=1}"},
      {"  connection-limit 0\n  dynamic-ratio 1\n  metadata {\n    a b\n  }\n  ratio 4\n",
       "/Common/m:80{address= pg=0 session= state= fqdn=disabled/none monitor=default ratio=4}"},
      // A block header glued to its brace, nested or flat.
      {"  x{\n    k { }\n  }\n  ratio 3\n",
       "/Common/m:80{address= pg=0 session= state= fqdn=disabled/none monitor=default ratio=3}"},
      {"  x{\n    a b\n  }\n  ratio 3\n",
       "/Common/m:80{address= pg=0 session= state= fqdn=disabled/none monitor=default ratio=3}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = member(c.body);
    const auto r = parse_ltm_pool(text);
    ASSERT_TRUE(r) << testing::describe_error(r.error());
    ASSERT_EQ(r->value.members.size(), 1u);
    EXPECT_EQ(show(r->value.members[0]), c.member);
  }
}

// Decision: a block that holds further blocks is skipped whole, in a pool and in a member, so
// every later attribute and member is still read.
TEST(PoolDecisions, NestedUnknownBlocksAreSkippedWhole) {
  // Unknown blocks nest two deep, both at pool level and inside a member. The member's ratio 2
  // after its block and the monitor after the members block show that reading went on past them.
  const auto r = parse_ltm_pool(
      "ltm pool p {\n"
      "    metadata {\n"
      "        owner {\n"
      "            value team-a\n"
      "        }\n"
      "    }\n"
      "    members {\n"
      "        /Common/a:80 {\n"
      "            metadata {\n"
      "                source {\n"
      "                    value declaration\n"
      "                }\n"
      "            }\n"
      "            ratio 2\n"
      "        }\n"
      "        /Common/b:80 {\n"
      "            address b\n"
      "        }\n"
      "    }\n"
      "    monitor /Common/http\n"
      "}\n");
  ASSERT_TRUE(r) << testing::describe_error(r.error());
  EXPECT_EQ(r->rest, "");
  EXPECT_EQ(show(r->value),
            "p monitor=/Common/http description= min=0 lb=round-robin partition=Common "
            "members=/Common/a:80;/Common/b:80;");
  EXPECT_EQ(r->value.members[0].ratio, 2);
}

// Decision: a member with an empty body reads with the member defaults; the other members and
// the attributes after the members block stay.
TEST(PoolDecisions, EmptyMemberBodyReadsWithDefaults) {
  // Covers both a multi-line and a one-line "{ }" empty body, followed by a member with a body and
  // a pool attribute after the members block.
  const auto r = parse_ltm_pool(
      "ltm pool p {\n"
      "    members {\n"
      "        /Common/a:80 {\n"
      "        }\n"
      "        /Common/b:80 { }\n"
      "        /Common/c:80 {\n"
      "            address c\n"
      "        }\n"
      "    }\n"
      "    monitor /Common/http\n"
      "}\n");
  ASSERT_TRUE(r) << testing::describe_error(r.error());
  ASSERT_EQ(r->value.members.size(), 3u);
  EXPECT_EQ(
      show(r->value.members[0]),
      "/Common/a:80{address= pg=0 session= state= fqdn=disabled/none monitor=default ratio=1}");
  EXPECT_EQ(r->value.members[1].name.text, "/Common/b:80");
  EXPECT_EQ(r->value.members[2].address, "c");
  EXPECT_EQ(r->value.monitor, "/Common/http");
}

TEST(PoolAccessors, NamesPartitionsAndMembers) {
  const auto r = parse_ltm_pool(
      "ltm pool /Common/app/x {\n    members {\n        /Common/10.1.1.1:80 {\n"
      "            address 10.1.1.1\n        }\n    }\n}\n");
  ASSERT_TRUE(r);
  const PoolEntity& p = r->value;
  EXPECT_EQ(get_pool_entity_name(p), "app");
  EXPECT_EQ(get_pool_entity_partition(p, std::nullopt), "Common");
  ASSERT_EQ(p.members.size(), 1u);
  EXPECT_EQ(get_pool_member_entity_name(p.members[0]), "10.1.1.1");

  const auto members = clone_pool_entity_members(p);
  ASSERT_EQ(members.size(), 1u);
  // The clone's name points at the same characters as the original's, so it depends on the same
  // source text.
  EXPECT_EQ(members[0].name.text.data(), p.members[0].name.text.data());  // still a view

  // A pool whose name is a bare word has no partition group, so the answer is whatever default is
  // passed, nullopt included.
  PoolEntity bare;
  bare.name = make_path_entity("x");
  EXPECT_EQ(get_pool_entity_name(bare), "x");
  EXPECT_EQ(get_pool_entity_partition(bare, "D"), "D");
  EXPECT_EQ(get_pool_entity_partition(bare, std::nullopt), std::nullopt);

  // A name outside the path pattern has no name part, and the partition falls back.
  PoolEntity odd;
  odd.name = make_path_entity("/");
  EXPECT_EQ(get_pool_entity_name(odd), std::nullopt);
  EXPECT_EQ(get_pool_entity_partition(odd, "D"), "D");
  PoolMemberEntity odd_member;
  // A blank inside the text keeps it out of the path pattern, so the member has no name part.
  odd_member.name = make_path_entity("10.1.1.1 :80");
  EXPECT_EQ(get_pool_member_entity_name(odd_member), std::nullopt);
}

}  // namespace
}  // namespace tolvek
