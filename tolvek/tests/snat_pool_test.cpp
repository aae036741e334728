#include "ltm/snat_pool.hpp"

#include <gtest/gtest.h>

#include "ltm/error_text.hpp"
#include "ltm/record_accessors.hpp"
#include "grammar_test_support.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;
using testing::join;

std::string show(const SnatPoolEntity& e) {
  return std::string(e.name.text) + "|" + join(e.members) + "|" + std::string(e.partition);
}

TEST(SnatPool, ReadsStanzas) {
  struct Case {
    std::string_view text;
    std::string_view entity;
    std::string_view rest;
  };
  const Case cases[] = {
      {"ltm snatpool /Common/snat_pool_1 {\n    members {\n        /Common/10.0.0.5\n        /Common/10.0.0.6\n"
       "    }\n}\n",
       "/Common/snat_pool_1|[/Common/10.0.0.5][/Common/10.0.0.6]|", ""},
      {"\n  ltm snatpool s { }", "s||", ""},
      {"ltm snatpoolX { }", "X||", ""},
      {"ltm snatpool s{ {\n}", "s{||", ""},
      // The last members block and the last partition line win; an empty block replaces.
      {"ltm snatpool s {\n members { a b }\n partition P1\n members { c }\n partition Common  \n}",
       "s|[c]|Common  ", ""},
      {"ltm snatpool s {\n members { a }\n members { }\n}", "s||", ""},
      {"ltm snatpool s { members{ \"a b\" } partition \"x\" \n}", "s|[a b]|\"x\" ", ""},
      // The name is trimmed of a no-break space although the header ends it only at white space.
      {"ltm snatpool s\u00a0 { }", "s||", ""},
      {"ltm snatpool s { } trailing\nltm pool", "s||", "trailing\nltm pool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_ltm_snatpool(c.text);
    ASSERT_TRUE(r) << describe_rest(r);
    EXPECT_EQ(show(r->value), c.entity);
    EXPECT_EQ(r->rest, c.rest);
  }
}

TEST(SnatPool, StreamingEndsAndErrors) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
    std::string_view message;
  };
  const Case cases[] = {
      {"", "incomplete|12", "Parsing requires 12 bytes/chars"},
      {"  \n", "incomplete|12", "Parsing requires 12 bytes/chars"},
      {"ltm snat", "incomplete|4", "Parsing requires 4 bytes/chars"},
      {"ltm snatpool s1", "incomplete|1", "Parsing requires 1 bytes/chars"},
      {"ltm snatpool s1 {", "incomplete|1", "Parsing requires 1 bytes/chars"},
      {"ltm snatpool s1 {\n members { a }\n", "incomplete|1", "Parsing requires 1 bytes/chars"},
      {"ltm snatpool   ", "error|IsNot|", R"(Parsing Error: Error { input: "", code: IsNot })"},
      {"ltm snatpool s1 { description x }", "error|Tag|description x }",
       R"(Parsing Error: Error { input: "description x }", code: Tag })"},
      {"ltm pool p { }", "error|Tag|ltm pool p { }", R"(Parsing Error: Error { input: "ltm pool p { }", code: Tag })"},
      {"LTM snatpool s { }", "error|Tag|LTM snatpool s { }",
       R"(Parsing Error: Error { input: "LTM snatpool s { }", code: Tag })"},
      {"ltm snatpool s1 x {", "error|Tag|x {", R"(Parsing Error: Error { input: "x {", code: Tag })"},
      {"ltm snatpool s {\n    members none\n}", "error|Tag|members none\n}",
       R"(Parsing Error: Error { input: "members none\n}", code: Tag })"},
      // A members block that does not close is no attribute either.
      {"ltm snatpool s {\n members { a\n", "error|Tag|members { a\n",
       R"(Parsing Error: Error { input: "members { a\n", code: Tag })"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_ltm_snatpool(c.text);
    ASSERT_FALSE(r);
    EXPECT_EQ(testing::describe_error(r.error()), c.outcome);
    EXPECT_EQ(parse_error_text(r.error()), c.message);
  }
}

TEST(SnatPoolPartition, ExplicitAttributeWinsElseTheFallback) {
  struct Case {
    std::string_view name;
    std::string_view partition;
    std::optional<std::string_view> fallback;
    std::optional<std::string_view> expected;
  };
  const Case cases[] = {
      {"/Common/s1", "Common", std::nullopt, "Common"},
      // The partition line counts even when the name has no partition part.
      {"s1", "Common", std::nullopt, "Common"},
      {"s1", "X", "D", "X"},
      {"/P/s1", "X", "D", "X"},
      // Without the line the fallback is the answer; the name's partition part never is.
      {"/Common/s1", "", std::nullopt, std::nullopt},
      {"/P/s1", "", "D", "D"},
      {"s1", "", "D", "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SnatPoolEntity snat_pool{{}, make_path_entity(c.name), c.partition};
    EXPECT_EQ(get_snat_pool_entity_partition(snat_pool, c.fallback), c.expected);
  }
}

}  // namespace
}  // namespace tolvek
