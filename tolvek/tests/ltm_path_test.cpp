/*
 * Tests three things: the matcher that splits an LTM object path into partition, name, route
 * domain, port and a leftover svc group; the path entity that keeps a trimmed view of its text;
 * and the ASCII port reader. Each table row gives a text and the groups it must yield, with
 * kAbsent marking a group that is not there. SCOPED_TRACE names the row that fails.
 */
#include "ltm/ltm_path.hpp"

#include <gtest/gtest.h>

namespace tolvek {
namespace {

// Marks an absent group in the tables. show maps nullopt to it, so an empty string in a row would
// instead mean a group that matched empty.
constexpr const char* kAbsent = "-";

struct PathCase {
  const char* text;
  const char* partition;
  const char* name;
  const char* rd;
  const char* port;
  const char* svc;
};

std::string show(const std::optional<std::string_view>& group) {
  return group ? std::string(*group) : std::string(kAbsent);
}

// The rows pin which group takes a piece when several could. "/Common/a%1280" has no colon, so
// every digit goes to the route domain. "/Common/a:99999" keeps 99999 as a port, leaving the range
// to parse_u16_ascii. "/a///b" gets no partition and leaves "///b" to svc. A dotted address with a
// fifth part stays whole in the name.
TEST(MatchLtmPath, GroupsFollowPreferenceOrder) {
  const PathCase cases[] = {
      {"/Common/vs_http", "Common", "vs_http", "-", "-", "-"},
      {"/Common/10.1.1.1:80", "Common", "10.1.1.1", "-", "80", "-"},
      {"/Common/10.1.1.1%2:80", "Common", "10.1.1.1", "2", "80", "-"},
      {"/Common/a%2::80", "Common", "a", "2", "80", "-"},
      {"/Common/a%12:", "Common", "a", "12", "-", "-"},
      {"/Common/a%1280", "Common", "a", "1280", "-", "-"},
      {"Common/web:https", "Common", "web", "-", "-", "https"},
      {"web", "-", "web", "-", "-", "-"},
      {"/web", "-", "web", "-", "-", "-"},
      {"x/y", "x", "y", "-", "-", "-"},
      {"/a//b", "a", "b", "-", "-", "-"},
      {"/a///b", "-", "a", "-", "-", "///b"},
      {"/Common/app/x", "Common", "app", "-", "-", "/x"},
      {"/Common/Common/a", "Common", "Common", "-", "-", "/a"},
      {"/Common/", "-", "Common", "-", "-", "/"},
      {"Common/", "-", "Common", "-", "-", "/"},
      {"/Common/a:", "Common", "a", "-", "-", ":"},
      {"/Common/a::80", "Common", "a", "-", "-", ":80"},
      {"/Common/a:80:90", "Common", "a", "-", "-", "80:90"},
      {"/Common/a%b", "Common", "a", "-", "-", "%b"},
      {"/Common/a%2%3", "Common", "a", "2", "-", "%3"},
      {"/Common/a:99999", "Common", "a", "-", "99999", "-"},
      {"/Common/2001:db8::1.80", "Common", "2001", "-", "-", "db8::1.80"},
      {"/Common/10.1.1.1.80", "Common", "10.1.1.1.80", "-", "-", "-"},
      {"a:b/c", "-", "a", "-", "-", "b/c"},
      // Arabic-Indic digits are decimal digits too.
      {"/Common/a%\u0661\u0662:\u0668\u0660", "Common", "a", "\u0661\u0662", "\u0668\u0660", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto groups = match_ltm_path(c.text);
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(show(groups->partition), c.partition);
    EXPECT_EQ(show(groups->name), c.name);
    EXPECT_EQ(show(groups->rd), c.rd);
    EXPECT_EQ(show(groups->port), c.port);
    EXPECT_EQ(show(groups->svc), c.svc);
  }
}

TEST(MatchLtmPath, RefusesWhatThePatternRefuses) {
  for (const char* text : {"", "a b", "//a/b", "/%x", ":80", "%1", "\\a", "/Common/a\n",
                           "/Common/a\u00a0b", "/"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(match_ltm_path(text).has_value());
  }
}

// Leading blanks and tabs and a trailing ideographic space are trimmed before any query runs. A
// text without a partition answers with the default passed in, and "%x", which the pattern
// refuses, yields no name.
TEST(PathEntity, QueriesAnswerFromTheTrimmedView) {
  const auto path = make_path_entity(" \t/Common/app/x\u3000");
  EXPECT_EQ(path.text, "/Common/app/x");
  EXPECT_EQ(get_path_entity_name(path), "app");
  EXPECT_EQ(get_path_entity_partition(path, std::nullopt), "Common");
  EXPECT_EQ(get_path_entity_partition(make_path_entity("web"), "P"), "P");
  EXPECT_EQ(get_path_entity_partition(make_path_entity("%x"), std::nullopt), std::nullopt);
  EXPECT_EQ(get_path_entity_name(make_path_entity("%x")), std::nullopt);
  std::string out;
  display_path_entity(path, out);
  EXPECT_EQ(out, "/Common/app/x");
}

// The matcher accepts Arabic-Indic digits, but this reader takes ASCII digits only, so a port
// group from the matcher can still fail here. Leading zeros never count toward the limit.
TEST(ParseU16Ascii, AcceptsOnlyAsciiDigitsUpTo65535) {
  EXPECT_EQ(parse_u16_ascii("0080"), 80);
  EXPECT_EQ(parse_u16_ascii("65535"), 65535);
  EXPECT_EQ(parse_u16_ascii("65536"), std::nullopt);
  EXPECT_EQ(parse_u16_ascii("000000000000000001"), 1);
  EXPECT_EQ(parse_u16_ascii(""), std::nullopt);
  EXPECT_EQ(parse_u16_ascii("\u0661"), std::nullopt);
}

}  // namespace
}  // namespace tolvek
