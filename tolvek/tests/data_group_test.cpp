#include "ltm/data_group.hpp"

#include <gtest/gtest.h>

#include "grammar_test_support.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;

std::string show(const DataGroupEntity& e) {
  std::string out = std::string(e.name.text) + "|";
  for (const auto& [name, data] : e.records) {
    out.append("(").append(name).append("=").append(data).append(")");
  }
  return out + "|" + std::string(e.description) + "|" + std::string(e.type);
}

TEST(DataGroup, ReadsStanzas) {
  struct Case {
    std::string_view text;
    std::string_view entity;  // name | records in order | description | type
  };
  const Case cases[] = {
      {"ltm data-group internal /Common/allowed {\n"
       "    records {\n"
       "        10.0.0.1 {\n"
       "            data \"web server\"\n"
       "        }\n"
       "        \"10.0.0.2\" {\n"
       "            data backup\n"
       "        }\n"
       "    }\n"
       "    type ip\n"
       "}\n",
       "/Common/allowed|(10.0.0.1=web server)(10.0.0.2=backup)||ip"},
      {"ltm data-group internal /Common/x {\ntype string\n}", "/Common/x|||string"},
      {"ltm data-group internal /Common/x {\n records { }\n}", "/Common/x|||"},
      {"ltm data-group internal /Common/x { records {} }", "/Common/x|||"},
      {"ltm data-group internal /Common/x { type \"ip\" }", "/Common/x|||ip"},
      {"ltm data-group internal\n/Common/x\u00a0 { type \"ip\" }", "/Common/x|||ip"},
      // A second records block replaces the first entirely.
      {"ltm data-group internal x {\n records {\n a { data 1\n }\n }\n records {\n b { data 2\n }\n }\n}",
       "x|(b=2)||"},
      // One-line records with quoted data; record names with optional quotes at each end.
      {"ltm data-group internal x {\n records {\n a { data \"x\" }\n \"b { data \"y\" }\n c\" { data \"z\" }\n }\n}",
       "x|(a=x)(b=y)(c=z)||"},
      {"ltm data-group internal x {\n description \"two words\"\n}", "x||two words|"},
      {"ltm data-group internal x {\n description two words  \n}", "x||two words  |"},
      {"ltm data-group internal x {\n description \"web\n}", "x||web|"},
      // A quoted value followed by more than blanks is not read, and no part of it is kept.
      // An empty pair of quotes is no quoted value: the line keeps the rule of optional quotes
      // at each end, which reads it whole.
      {"ltm data-group internal x {\n description \"\"a\"\"\n}", "x||a|"},
      {"ltm data-group internal x {\n description \"\" x\n type ip\n}", "x|| x|ip"},
      {"ltm data-group internal x {\n description \"a\" b\n type ip\n}", "x|||ip"},
      {"ltm data-group internal x {\n description abc\"def\n type ip\n}", "x|||ip"},
      // A quoted description is the text between its quotes, escapes and line breaks as written.
      {"ltm data-group internal x {\n description \"json: {\\\"a\\\": 1}\"\n type ip\n}",
       "x||json: {\\\"a\\\": 1}|ip"},
      {"ltm data-group internal x {\n description \"Maps \\\"{tenant}\\\" to pools\"\n"
       " records {\n a { }\n }\n}",
       "x|(a=)|Maps \\\"{tenant}\\\" to pools|"},
      {"ltm data-group internal x {\n description \"two\n type lines # not a comment\"\n}",
       "x||two\n type lines # not a comment|"},
      // The stanza's "}" may close it on the closing quote's line.
      {"ltm data-group internal x {\n description \"two\nlines\" }", "x||two\nlines|"},
      {"ltm data-group internal x {\n type a\n type b\n description c\n description d\n}", "x||d|b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_ltm_data_group(c.text);
    ASSERT_TRUE(r) << describe_rest(r);
    EXPECT_EQ(show(r->value), c.entity);
    EXPECT_EQ(r->rest, "");
  }
}

// Address data groups write their records with an empty body; each such record is kept, with
// empty data, instead of the whole data group being lost.
TEST(DataGroup, RecordsWithEmptyBodiesKeepTheirPlace) {
  const auto r = parse_ltm_data_group(
      "ltm data-group internal /Common/private_nets {\n"
      "    records {\n"
      "        10.0.0.0/8 { }\n"
      "        172.16.0.0/12 {\n"
      "        }\n"
      "        192.168.0.0/16 {}\n"
      "        10.1.0.0/16 {\n"
      "            data tagged\n"
      "        }\n"
      "    }\n"
      "    type ip\n"
      "}\n");
  ASSERT_TRUE(r) << describe_rest(r);
  EXPECT_EQ(show(r->value),
            "/Common/private_nets|(10.0.0.0/8=)(172.16.0.0/12=)(192.168.0.0/16=)(10.1.0.0/16=tagged)||ip");
}

// Records keep the text order; a repeated name keeps its first place and takes the later data,
// in a small group as in a large one.
TEST(DataGroup, RecordsKeepTextOrder) {
  for (const int count : {3, 16, 40}) {
    std::string text = "ltm data-group internal x {\n records {\n";
    std::string expected = "x|";
    const std::string first = std::to_string(count);
    for (int i = count; i > 0; --i) {
      const std::string n = std::to_string(i);
      text.append("  k").append(n).append(" { data v").append(n).append("\n }\n");
      expected.append("(k").append(n).append("=").append(i == count ? "last" : "v" + n).append(")");
    }
    text += "  k" + first + " { data last\n }\n }\n}";
    expected += "||";
    const auto r = parse_ltm_data_group(text);
    ASSERT_TRUE(r) << describe_rest(r);
    EXPECT_EQ(show(r->value), expected) << count;
  }
}

// Every name given twice, or three times, in groups small and large: each keeps the place of
// its first record and the data of its last.
TEST(DataGroup, RepeatedNamesKeepFirstPlaceAndLastData) {
  for (const int count : {5, 9, 17, 300}) {
    std::string text = "ltm data-group internal x {\n records {\n";
    std::string expected = "x|";
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < count; ++i) {
        if (round == 2 && i % 2 == 0) continue;
        text += "  k" + std::to_string(i) + " { data v" + std::to_string(round) + "\n }\n";
      }
    }
    for (int i = 0; i < count; ++i)
      expected += "(k" + std::to_string(i) + "=v" + (i % 2 == 0 ? "1" : "2") + ")";
    text += " }\n}";
    expected += "||";
    const auto r = parse_ltm_data_group(text);
    ASSERT_TRUE(r) << describe_rest(r);
    EXPECT_EQ(show(r->value), expected) << count;
  }
}

// What configurations written by the device hold: quoted record names with blanks, quoted data
// with escapes and line breaks, one-line records, and lines the stanza does not read.
TEST(DataGroup, ReadsDeviceShapes) {
  struct Case {
    std::string_view body;    // between "ltm data-group internal x {" and "}"
    std::string_view entity;  // name | records in order | description | type
  };
  const Case cases[] = {
      {" records {\n \"/old path/index.html\" {\n data /new/index.html\n }\n }\n type string\n",
       "x|(/old path/index.html=/new/index.html)||string"},
      {" records {\n \"a \\\"b\\\"\" { }\n \"c d\"\t{ data \"x\" }\n }\n",
       "x|(a \\\"b\\\"=)(c d=x)||"},
      {" records {\n k {\n data \"say \\\"hi\\\"\"\n }\n }\n", "x|(k=say \\\"hi\\\")||"},
      {" records {\n k {\n data \"line one\nline two\"\n }\n }\n", "x|(k=line one\nline two)||"},
      {" records {\n k {\n data \"a } b\" }\n }\n", "x|(k=a } b)||"},
      {" records {\n k {\n data \"\"\n }\n l { data \"\" }\n }\n", "x|(k=)(l=)||"},
      // A data line with more than blanks after its value is no data line, and a record whose
      // data lines all fail to read is no record; with one read, that one is its data.
      {" records {\n k {\n data \"\"x\"\"\n }\n l { }\n }\n", "x|(l=)||"},
      {" records {\n k {\n data \"a\" b\n }\n l { data abc\"def }\n }\n", "x|||"},
      {" records {\n k {\n data \"foo \\\"bar\\\"\n }\n }\n", "x|||"},
      {" records {\n k {\n data 1\n data \"a\" b\n }\n }\n", "x|(k=1)||"},
      {" records {\n 3128 { data 637559468 }\n 80 { data web  }\n 81 { data a b}\n }\n type integer\n",
       "x|(3128=637559468)(80=web)(81=a b)||integer"},
      {" records {\n a { data x }\n }\n", "x|(a=x)||"},
      // Lines the stanza does not read are passed over, blocks by their braces.
      {" app-service /Common/web.app/web\n partition Common\n records {\n a { }\n }\n", "x|(a=)||"},
      {" metadata {\n k {\n value \"a { b\"\n }\n }\n type ip\n", "x|||ip"},
      {" description-x y\n typed z\n type ip\n", "x|||ip"},
      // A quoted type with more after it on its line is not read.
      {" type \"say \"hi\"\n", "x|||"},
      // A name whose quote does not close on its line, or is not followed by the body, keeps the
      // older rule.
      {" records {\n \"a { data 1\n }\n \"b { data \"y\" }\n }\n", "x|(a=1)(b=y)||"},
      // A record on one line ends at its "}"; what follows it on the line costs only itself.
      {" type ip\n records {\n a { data x } y\n b { data z }\n }\n", "x|(a=x)(b=z)||ip"},
      // A quoted record name does not run across a line end: that record is no record, and
      // costs only itself.
      {" records {\n \"a\nb\" { data x }\n c { data 3 }\n }\n", "x|(c=3)||"},
      // Two data lines: the last wins, as repeated attributes do. Lines that no rule reads,
      // comment lines and blocks inside a record or between records cost only themselves.
      {" records {\n a {\n data 1\n data 2\n }\n }\n", "x|(a=2)||"},
      {" records {\n # old hosts {\n a {\n # x\n data 1\n note 2\n k { v }\n }\n zzk zzv\n"
       " zzk\n b { }\n }\n", "x|(a=1)(b=)||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = "ltm data-group internal x {\n" + std::string(c.body) + "}";
    const auto r = parse_ltm_data_group(text);
    ASSERT_TRUE(r) << describe_rest(r);
    EXPECT_EQ(show(r->value), c.entity);
    EXPECT_EQ(r->rest, "");
  }
}

TEST(DataGroup, Failures) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  const Case cases[] = {
      {"ltm data-group internal/Common/x {", "error|MultiSpace|/Common/x {"},
      {"ltm data-group internal ", "error|IsNot|"},
      {"ltm data-group internal x y {", "error|Tag|y {"},
      {"ltm data-group external /Common/x {\n}", "error|Tag|ltm data-group external /Common/x {\n}"},
      // No attribute at all: the first attempt's error (that of the type line) is the outcome.
      {"ltm data-group internal x { }", "error|Tag|}"},
      {"ltm data-group internal x { type ip }", "error|Tag|"},
      // A line that begins with a read key and does not follow its rule still fails the stanza.
      {"ltm data-group internal x {\n type ip\n type\n}", "error|Tag|type\n}"},
      {"ltm data-group internal x {\n type ip\n records x\n}", "error|Tag|records x\n}"},
      {"ltm data-group internal x {\n type ip\n description\t\n}", "error|Tag|description\t\n}"},
      {"ltm data-group internal x {\n type ip\n", "error|Tag|"},
      {"ltm data-group internal x {\n description \"\"\n}", "error|Tag|description \"\"\n}"},
      {"ltm data-group internal x { description \"\" }", "error|Tag|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_ltm_data_group(c.text);
    ASSERT_FALSE(r);
    EXPECT_EQ(testing::describe_error(r.error()), c.outcome);
  }
}

}  // namespace
}  // namespace tolvek
