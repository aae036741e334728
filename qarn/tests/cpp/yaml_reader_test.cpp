// Reading records from YAML text: where the record stands and what may follow it, the
// parser's own messages, the value kinds with the resolution of plain scalars, anchors and
// aliases with the bound on their expansion, the path and position of a failing node, and
// values of any shape under unknown keys down to the nesting limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formats/yaml_reader.hpp"
#include "reader_test_support.hpp"
#include "formats/yaml_writer.hpp"

namespace qarn {
namespace {

using testing::Case;
using testing::Reader;
using testing::expect_cases;
using testing::message_of;

// A virtual server with its four required keys on lines 1 to 4; `rest` starts on line 5.
std::string virtual_with(std::string_view rest) {
  return "name: v\ndestination: d\nip-protocol: tcp\nmask: m\n" + std::string(rest);
}

TEST(YamlText, WhereTheRecordStandsAndWhatMayFollow) {
  expect_cases(&read_record_yaml<SnatPool>, {
      {"", "missing field `name`"},
      // The empty node of an empty document stands at the end of the text.
      {"---", "missing field `name` at line 2 column 1"},
      {"# only a comment", "missing field `name` at line 2 column 1"},
      {"name: s", "(read)"},
  });
  for (const char* text : {"", "---", "# only a comment\n"}) {
    auto fqdn = read_record_yaml<MemberFqdn>(text);
    ASSERT_TRUE(fqdn) << text;
    EXPECT_EQ(*fqdn, (MemberFqdn{"", ""})) << text;
  }
  expect_cases(&read_record_yaml<Partition>, {
      {"~", "invalid type: unit value, expected struct Partition"},
      {"null", "invalid type: unit value, expected struct Partition"},
      {"- a", "invalid type: sequence, expected struct Partition"},
      {"5", "invalid type: integer `5`, expected struct Partition"},
      {"''", "invalid type: string \"\", expected struct Partition"},
      {"\"a\\tb\\\"\"", "invalid type: string \"a\\tb\\\"\", expected struct Partition"},
      {"!!null x", "invalid value: string \"x\", expected null"},
      {"name: a\nname: b", "duplicate field `name`"},
      {"---\nname: a\nname: b", "duplicate field `name` at line 2 column 1"},
      {"{name: a, name: b}", "duplicate field `name`"},
      {"  {name: a, name: b}", "duplicate field `name` at line 1 column 3"},
      // A byte-order mark is passed over as if it were not there.
      {"\xEF\xBB\xBFname: a\nname: b", "duplicate field `name`"},
      {"\xEF\xBB\xBFname: a", "(read)"},
      // Only white space, comments and document end markers may follow the first document.
      {"name: a\n...\n# the end\n", "(read)"},
      {"--- {name: a}\n...\n...\n", "(read)"},
      {"name: a\n---\nname: b", "deserializing from YAML containing more than one document is not supported"},
      {"name: a\n---\n", "deserializing from YAML containing more than one document is not supported"},
      {"name: a\n...\n---", "deserializing from YAML containing more than one document is not supported"},
      {"name: a\n--- [", "deserializing from YAML containing more than one document is not supported"},
      {"{name: a} ]", "deserializing from YAML containing more than one document is not supported"},
      // The first document's own failures come first.
      {"name: a\nname: b\n---\n", "duplicate field `name`"},
  });
}

TEST(YamlText, ParseErrorsWithTheParsersTexts) {
  expect_cases(&read_record_yaml<Partition>, {
      {"name: a\n b: c", "mapping values are not allowed in this context at line 2 column 3"},
      {"name: a\nb", "could not find expected ':' at line 3 column 1, while scanning a simple key at line 2 column 1"},
      {"name: 'x", "found unexpected end of stream at line 1 column 9, while scanning a quoted scalar at line 1 column 7"},
      {"\tname: a", "found character that cannot start any token, while scanning for the next token"},
      {"name: a\n\tx: 1", "found a tab character that violates indentation at line 2 column 1, while scanning a plain scalar at line 1 column 7"},
      {"name: a\n- b", "did not find expected key at line 2 column 1, while parsing a block mapping"},
      {"name: [a, b", "name: invalid type: sequence, expected a string at line 1 column 7"},
      {"x: [a, b\nname: a", "did not find expected ',' or ']' at line 2 column 5, while parsing a flow sequence at line 1 column 4"},
      {"x: {a: 1\n", "did not find expected ',' or '}' at line 2 column 1, while parsing a flow mapping at line 1 column 4"},
      {"{name: a", "did not find expected ',' or '}' at line 2 column 1, while parsing a flow mapping"},
      {"name: \"\\q\"", "found unknown escape character at line 1 column 8, while parsing a quoted scalar at line 1 column 7"},
      {"x: *", "did not find expected alphabetic or numeric character at line 1 column 5, while scanning an alias at line 1 column 4"},
      {"x: !<a b", "did not find the expected '>' at line 1 column 7, while scanning a tag at line 1 column 4"},
      {"x: !!int &", "did not find expected alphabetic or numeric character at line 1 column 11, while scanning an anchor at line 1 column 10"},
      {"%FOO\nname: a", "found unknown directive name at line 1 column 5, while scanning a directive"},
      // Input decoding: positioned by byte offset, nothing when it is the first byte.
      {std::string("name: a\0", 8), "control characters are not allowed at position 7"},
      {std::string("\0", 1), "control characters are not allowed"},
      {"name: \xC3\xA9\x01", "control characters are not allowed at position 8"},
      // A value under an unknown key that the text cuts off: the skip runs into the failure.
      {"name: a\nx: [", "did not find expected node content at line 3 column 1, while parsing a flow node"},
      // A failure of the record met before the parser's failure hides it.
      {"name: a\nname: b\nx: [", "duplicate field `name`"},
      // The record is complete, but the parser fails before the document ends.
      {"{name: a} `", "found character that cannot start any token at line 1 column 11, while scanning for the next token"},
  });
}

TEST(YamlText, BlockAndFlowFormsGiveTheSameRecord) {
  const std::string block =
      "name: /Common/p\n"
      "members:\n"
      "- name: /Common/m1:80\n"
      "  ratio: 3\n"
      "  fqdn:\n"
      "    autopopulate: enabled\n"
      "    name: m.example\n"
      "- name: m2\n"
      "monitor: http\n"
      "load-balancing-mode: least-connections-member\n"
      "min-active-members: 2\n";
  const std::string flow =
      "{name: /Common/p, members: [{name: '/Common/m1:80', ratio: 3, fqdn: {autopopulate: enabled,"
      " name: m.example}}, {\"name\": m2}], monitor: http, load-balancing-mode: "
      "least-connections-member, min-active-members: 2}";
  auto from_block = read_record_yaml<Pool>(block);
  auto from_flow = read_record_yaml<Pool>(flow);
  ASSERT_TRUE(from_block) << from_block.error().message;
  ASSERT_TRUE(from_flow) << from_flow.error().message;
  EXPECT_EQ(*from_block, *from_flow);
  EXPECT_EQ(from_block->name.text, "/Common/p");
  ASSERT_EQ(from_block->members.size(), 2u);
  EXPECT_EQ(from_block->members[0].name.text, "/Common/m1:80");
  EXPECT_EQ(from_block->members[0].ratio, 3);
  EXPECT_EQ(from_block->members[0].fqdn, (MemberFqdn{"enabled", "m.example"}));
  // Absent keys take the defaults that the writers leave out.
  EXPECT_EQ(from_block->members[1].ratio, 1);
  EXPECT_EQ(from_block->members[1].monitor, "default");
  EXPECT_EQ(from_block->members[1].fqdn, (MemberFqdn{"disabled", "none"}));
  EXPECT_EQ(from_block->lb_mode, "least-connections-member");
  EXPECT_EQ(from_block->min_active_members, 2);
  EXPECT_EQ(from_block->partition, "Common");

  auto ltm = read_record_yaml<Ltm>(
      "partitions: [{name: Common}]\nvirtual_servers: []\npools: []\nsnat_pools:\n- name: s\n"
      "  members:\n  - a\n  - a\n  - ''\ndata_groups:\n- name: dg\n  type: string\n"
      "  records: {k: v}\n");
  ASSERT_TRUE(ltm) << ltm.error().message;
  EXPECT_EQ(ltm->partitions, (std::vector<Partition>{{"Common", 0, ""}}));
  ASSERT_EQ(ltm->snat_pools.size(), 1u);
  EXPECT_EQ(ltm->snat_pools[0].members, (std::vector<std::string>{"a", "a", ""}));
  ASSERT_EQ(ltm->data_groups.size(), 1u);
  EXPECT_EQ(ltm->data_groups[0].records.size(), 1u);
}

TEST(YamlValues, TextOfEveryScalarStyleAndTag) {
  const std::vector<std::pair<std::string, std::string>> texts{
      {"type: 80", "80"},
      {"type: true", "true"},
      {"type: ~", "~"},
      {"type: null", "null"},
      {"type:", ""},
      {"type: '80'", "80"},
      {"type: \"true\"", "true"},
      {"type: \"~\"", "~"},
      {"type: 'null'", "null"},
      {"type: !!int 80", "80"},
      {"type: !x 5", "5"},
      {"type: ' p '", " p "},
      {"type: 'it''s'", "it's"},
      {"type: \"a\\tb\\u00e9\"", "a\tb\xC3\xA9"},
      {"type: a\n  b", "a b"},
      {"type: |\n  a\n  b\n", "a\nb\n"},
      {"type: >\n  a\n  b\n", "a b\n"},
      {"type: \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\"type\": a", "a"},
      {"'type': a", "a"},
      {"!!str type: a", "a"},
      {"{type: a}", "a"},
  };
  for (const auto& [text, type] : texts) {
    auto snat = read_record_yaml<Snat>(text);
    ASSERT_TRUE(snat) << text << ": " << snat.error().message;
    EXPECT_EQ(snat->type, type) << text;
    EXPECT_EQ(snat->pool, "") << text;
  }
  expect_cases(&read_record_yaml<Snat>, {
      {"type: [a]", "type: invalid type: sequence, expected a string at line 1 column 7"},
      {"type: {a: b}", "type: invalid type: map, expected a string at line 1 column 7"},
      {"pool: p", "missing field `type`"},
      // The value's failure comes before the missing key; a repeated key before its value.
      {"pool: [p]", "pool: invalid type: sequence, expected a string at line 1 column 7"},
      {"type: a\ntype: [b]", "duplicate field `type`"},
      // Keys match exactly.
      {"Type: a", "missing field `type`"},
      {"'type ': a", "missing field `type`"},
  });
}

TEST(YamlValues, NumbersInA16BitField) {
  const auto rd = [](std::string_view value) {
    return "name: a\ndefault-route-domain: " + std::string(value);
  };
  const std::vector<std::pair<std::string, int>> numbers{
      {"0", 0},          {"65535", 65535},   {"0x10", 16},      {"0o20", 16},
      {"0b10000", 16},   {"+16", 16},        {"+0x10", 16},     {"0xFf", 255},
      {"!!str 16", 16},  {"!!int 16", 16},   {"!x 16", 16},     {"!!float 16", 16},
      {"!!bool 16", 16}, {"!!int |-\n  16", 16},
  };
  for (const auto& [value, number] : numbers) {
    auto partition = read_record_yaml<Partition>(rd(value));
    ASSERT_TRUE(partition) << value << ": " << partition.error().message;
    EXPECT_EQ(partition->rd, number) << value;
  }
  const std::string at = " at line 2 column 23";
  const std::string type = "default-route-domain: invalid type: ";
  const std::string value = "default-route-domain: invalid value: ";
  expect_cases(&read_record_yaml<Partition>, {
      {rd("70000"), value + "integer `70000`, expected u16" + at},
      {rd("18446744073709551615"), value + "integer `18446744073709551615`, expected u16" + at},
      {rd("18446744073709551616"), type + "integer `18446744073709551616` as u128, expected u16" + at},
      {rd("0xffffffffffffffffffffffffffffffff"),
       type + "integer `340282366920938463463374607431768211455` as u128, expected u16" + at},
      {rd("-1"), type + "integer `-1`, expected u16" + at},
      {rd("-0"), type + "integer `0`, expected u16" + at},
      {rd("-0o17"), type + "integer `-15`, expected u16" + at},
      {rd("-9223372036854775808"), type + "integer `-9223372036854775808`, expected u16" + at},
      {rd("-9223372036854775809"), type + "integer `-9223372036854775809` as i128, expected u16" + at},
      {rd("007"), type + "string \"007\", expected u16" + at},
      {rd("+007"), type + "string \"+007\", expected u16" + at},
      {rd("'16'"), type + "string \"16\", expected u16" + at},
      {rd("|-\n  16"), type + "string \"16\", expected u16" + at},
      {rd("0x"), type + "string \"0x\", expected u16" + at},
      {rd("0X10"), type + "string \"0X10\", expected u16" + at},
      {rd("0x+1"), type + "string \"0x+1\", expected u16" + at},
      {rd("0o8"), type + "string \"0o8\", expected u16" + at},
      {rd("1_000"), type + "string \"1_000\", expected u16" + at},
      {rd("++1"), type + "string \"++1\", expected u16" + at},
      {rd(" 16 "), "(read)"},
      {rd("1.5"), type + "floating point `1.5`, expected u16" + at},
      {rd("1e3"), type + "floating point `1000.0`, expected u16" + at},
      {rd("1."), type + "floating point `1.0`, expected u16" + at},
      {rd("-.5"), type + "floating point `-0.5`, expected u16" + at},
      {rd("1e-7"), type + "floating point `0.0000001`, expected u16" + at},
      {rd("1e-400"), type + "floating point `0.0`, expected u16" + at},
      {rd("-1e-400"), type + "floating point `-0.0`, expected u16" + at},
      {rd("1e400"), type + "string \"1e400\", expected u16" + at},
      {rd("99999999999999999999999999999999999999999"),
       type + "floating point `100000000000000000000000000000000000000000.0`, expected u16" + at},
      {rd(".inf"), type + "floating point `inf`, expected u16" + at},
      {rd("+.INF"), type + "floating point `inf`, expected u16" + at},
      {rd("-.Inf"), type + "floating point `-inf`, expected u16" + at},
      {rd(".NaN"), type + "floating point `NaN`, expected u16" + at},
      {rd("+.nan"), type + "string \"+.nan\", expected u16" + at},
      {rd("true"), type + "boolean `true`, expected u16" + at},
      {rd("~"), type + "unit value, expected u16" + at},
      {rd("!!null ~"), type + "unit value, expected u16" + at},
      {rd("[1]"), type + "sequence, expected u16" + at},
      {rd("{a: 1}"), type + "map, expected u16" + at},
      {rd("!x abc"), type + "string \"abc\", expected u16" + at},
      {rd("!!str abc"), type + "string \"abc\", expected u16" + at},
      // A standard tag that its text does not fit turns the whole message.
      {rd("!!int abc"), value + "string \"abc\", expected an integer" + at},
      {rd("!!int 007"), value + "string \"007\", expected an integer" + at},
      {rd("!!float x"), value + "string \"x\", expected a float" + at},
      {rd("!!bool x"), value + "string \"x\", expected a boolean" + at},
      {rd("!!null x"), value + "string \"x\", expected null" + at},
      {rd("!!int '-5'"), type + "integer `-5`, expected u16" + at},
  });
}

TEST(YamlValues, Flags) {
  const std::vector<std::pair<std::string, bool>> flags{
      {"true", true},   {"True", true},     {"TRUE", true},           {"false", false},
      {"False", false}, {"FALSE", false},   {"!!str true", true},     {"!!bool |-\n  true", true},
  };
  for (const auto& [text, flag] : flags) {
    auto read = read_record_yaml<Virtual>(virtual_with("disabled: " + text));
    ASSERT_TRUE(read) << text << ": " << read.error().message;
    EXPECT_EQ(read->disabled, flag) << text;
  }
  const std::string at = " at line 5 column 16";
  const std::string type = "vlans_enabled: invalid type: ";
  expect_cases(&read_record_yaml<Virtual>, {
      {virtual_with("vlans_enabled: yes"), type + "string \"yes\", expected a boolean" + at},
      {virtual_with("vlans_enabled: on"), type + "string \"on\", expected a boolean" + at},
      {virtual_with("vlans_enabled: tRUE"), type + "string \"tRUE\", expected a boolean" + at},
      {virtual_with("vlans_enabled: 1"), type + "integer `1`, expected a boolean" + at},
      {virtual_with("vlans_enabled: 'true'"), type + "string \"true\", expected a boolean" + at},
      {virtual_with("vlans_enabled: |-\n  true"), type + "string \"true\", expected a boolean" + at},
      {virtual_with("vlans_enabled: ~"), type + "unit value, expected a boolean" + at},
      {virtual_with("vlans_enabled: !!bool yes"),
       "vlans_enabled: invalid value: string \"yes\", expected a boolean" + at},
  });
}

TEST(YamlValues, NullAndEmptyValuesOfEachKind) {
  // Optional text: the untagged plain null forms and an empty value are absent; anything
  // else is text.
  const std::vector<std::pair<std::string, std::optional<std::string>>> contexts{
      {"context: ~", std::nullopt},       {"context: null", std::nullopt},
      {"context: Null", std::nullopt},    {"context: NULL", std::nullopt},
      {"context:", std::nullopt},         {"context: !!null ~", std::nullopt},
      {"context: !!null NULL", std::nullopt},
      {"context: 'null'", "null"},        {"context: \"\"", ""},
      {"context: !x null", "null"},       {"context: !!str ~", "~"},
      {"context: nil", "nil"},            {"context: !!null 'x'", "x"},
  };
  for (const auto& [line, context] : contexts) {
    auto profile = read_record_yaml<Profile>("name: p\n" + line);
    ASSERT_TRUE(profile) << line << ": " << profile.error().message;
    EXPECT_EQ(profile->context, context) << line;
  }
  expect_cases(&read_record_yaml<Profile>, {
      {"context: ~\ncontext: ~\nname: p", "duplicate field `context`"},
      {"name: p\ncontext: [a]", "context: invalid type: sequence, expected a string at line 2 column 10"},
      // A null tag on another text is placed at the record that holds the value.
      {"name: p\ncontext: !!null x", "invalid value: string \"x\", expected null"},
      {"name: p\ncontext: !!null", "invalid value: string \"\", expected null"},
  });

  expect_cases(&read_record_yaml<Virtual>, {
      {virtual_with("profiles:\n- name: p\n  context: !!null x"),
       "profiles[0]: invalid value: string \"x\", expected null at line 6 column 3"},
      // Text: an empty value is the empty text; a flag and a number refuse it.
      {virtual_with("description:\npool: ~"), "(read)"},
      {virtual_with("disabled:"), "disabled: invalid type: unit value, expected a boolean at line 5 column 10"},
      // Lists: an empty plain value is an empty list, null is refused.
      {virtual_with("vlans:\nrules: !!null\nprofiles:\npolicies:"), "(read)"},
      {virtual_with("vlans: ~"), "vlans: invalid type: unit value, expected a sequence at line 5 column 8"},
      {virtual_with("vlans: ''"), "vlans: invalid type: string \"\", expected a sequence at line 5 column 8"},
      // A nested record: an empty value is a mapping without keys.
      {virtual_with("source-address-translation:"),
       "source-address-translation: missing field `type` at line 5 column 28"},
      {virtual_with("source-address-translation: ~"),
       "source-address-translation: invalid type: unit value, expected struct Snat at line 5 column 29"},
      // An optional nested record: empty and null are absent.
      {virtual_with("persist:"), "(read)"},
      {virtual_with("persist: ~"), "(read)"},
      {virtual_with("persist: ''"), "persist: invalid type: string \"\", expected struct Persistence at line 5 column 10"},
      {virtual_with("persist: [c]"), "persist: invalid type: sequence, expected struct Persistence at line 5 column 10"},
      {virtual_with("persist: {default: d}"), "persist: missing field `name` at line 5 column 10"},
      {virtual_with("persist: !!null x"), "invalid value: string \"x\", expected null"},
  });
  auto persisted = read_record_yaml<Virtual>(virtual_with("persist: {name: c, default: ~}\nfallback-persistence: ''"));
  ASSERT_TRUE(persisted) << persisted.error().message;
  EXPECT_EQ(persisted->persist, (Persistence{"c", std::nullopt}));
  EXPECT_EQ(persisted->fallback_persistance, std::optional<std::string>(""));
  auto empty = read_record_yaml<Virtual>(virtual_with("vlans:\npersist:\nsource-address-translation: {type: automap}"));
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->vlans.empty());
  EXPECT_FALSE(empty->persist.has_value());
  EXPECT_EQ(empty->snat, (Snat{"automap", ""}));

  // A map: an empty value is an empty map, null is refused.
  auto group = read_record_yaml<DataGroup>("records:\ntype: t");
  ASSERT_TRUE(group) << group.error().message;
  EXPECT_TRUE(group->records.empty());
  expect_cases(&read_record_yaml<DataGroup>, {
      {"records: ~\ntype: t", "records: invalid type: unit value, expected a map at line 1 column 10"},
  });
  // An fqdn block given empty is a block of empty texts, not the default block.
  auto member = read_record_yaml<PoolMember>("name: m\nfqdn:");
  ASSERT_TRUE(member) << member.error().message;
  EXPECT_EQ(member->fqdn, (MemberFqdn{"", ""}));
}

TEST(YamlValues, MapsAndPairs) {
  auto group = read_record_yaml<DataGroup>("records:\n  b: 1\n  a: x\n  b: 2\n  ~: \ntype: t");
  ASSERT_TRUE(group) << group.error().message;
  std::vector<TextMap::Entry> entries(group->records.begin(), group->records.end());
  EXPECT_EQ(entries, (std::vector<TextMap::Entry>{{"b", "2"}, {"a", "x"}, {"~", ""}}));
  expect_cases(&read_record_yaml<DataGroup>, {
      {"records: [a]\ntype: t", "records: invalid type: sequence, expected a map at line 1 column 10"},
      {"records: {k: [v]}\ntype: t", "records.k: invalid type: sequence, expected a string at line 1 column 14"},
      // A key of a map that is not text is refused as text.
      {"records: {[a]: b}\ntype: t", "records: invalid type: sequence, expected a string at line 1 column 11"},
      {"x: &k kk\nrecords: {*k : [v]}\ntype: t", "records.?: invalid type: sequence, expected a string at line 2 column 16"},
      {"records: {a: b}", "missing field `type`"},
  });

  auto pairs = read_record_yaml<Virtual>(virtual_with("policies:\n- - p1\n  - [a, b]\n- [p2, []]\n- - p3\n  -"));
  ASSERT_TRUE(pairs) << pairs.error().message;
  EXPECT_EQ(pairs->policies, (std::vector<PolicyPair>{{"p1", {"a", "b"}}, {"p2", {}}, {"p3", {}}}));
  expect_cases(&read_record_yaml<Virtual>, {
      {virtual_with("policies:\n- [a, [b], c]"),
       "policies[0]: invalid length 3, expected sequence of 2 elements at line 6 column 3"},
      {virtual_with("policies:\n- [a, [b], [[c]], {d: e}]"),
       "policies[0]: invalid length 4, expected sequence of 2 elements at line 6 column 3"},
      {virtual_with("policies:\n- [a]"), "policies[0]: invalid length 1, expected a tuple of size 2 at line 6 column 3"},
      {virtual_with("policies:\n- []"), "policies[0]: invalid length 0, expected a tuple of size 2 at line 6 column 3"},
      {virtual_with("policies:\n-"), "policies[0]: invalid length 0, expected a tuple of size 2 at line 6 column 2"},
      {virtual_with("policies:\n- [a, b]"), "policies[0][1]: invalid type: string \"b\", expected a sequence at line 6 column 7"},
      {virtual_with("policies: [[a, [b, [c]]]]"),
       "policies[0][1][1]: invalid type: sequence, expected a string at line 5 column 20"},
      {virtual_with("policies:\n- a: b"), "policies[0]: invalid type: map, expected a tuple of size 2 at line 6 column 3"},
      {virtual_with("policies: [p]"), "policies[0]: invalid type: string \"p\", expected a tuple of size 2 at line 5 column 12"},
  });
}

TEST(YamlPaths, PrefixesAndPositionsOfTheFailingNode) {
  expect_cases(&read_record_yaml<Ltm>, {
      {"partitions:\n- name: a\n- name: b\n  default-route-domain: 70000\n",
       "partitions[1].default-route-domain: invalid value: integer `70000`, expected u16 at line 4 column 25"},
      {"partitions: []\nvirtual_servers: []\npools: []\ndata_groups: []\nsnat_pools:\n- name: s\n"
       "  members: [a, {b: c}]\n",
       "snat_pools[0].members[1]: invalid type: map, expected a string at line 7 column 16"},
      {"partitions: [{}]", "partitions[0]: missing field `name` at line 1 column 14"},
      {"partitions: [{name: a}]", "missing field `virtual_servers`"},
      {"partitions: [{name: a}]\nvirtual_servers: [{name: v}]",
       "virtual_servers[0]: missing field `destination` at line 2 column 19"},
      {"partitions: []\nvirtual_servers:\n  - name: v\n    destination: d\n    ip-protocol: tcp\n"
       "    mask: m\n    profiles:\n      - {context: c}\n",
       "virtual_servers[0].profiles[0]: missing field `name` at line 8 column 9"},
      {"partitions: []\nvirtual_servers:\n  - name: v\n    destination: d\n    ip-protocol: tcp\n"
       "    mask: m\n    source-address-translation:\n      pool: p\n",
       "virtual_servers[0].source-address-translation: missing field `type` at line 8 column 7"},
      {"pools:\n- name: p\n  members:\n  - name: m\n    fqdn: {name: [n]}\n",
       "pools[0].members[0].fqdn.name: invalid type: sequence, expected a string at line 5 column 18"},
      // Keys are shown as written, unquoted.
      {"partitions:\n- \"na me\": a\n  \"rd\\tx\": 1\n  default-route-domain: x",
       "partitions[0].default-route-domain: invalid type: string \"x\", expected u16 at line 4 column 25"},
      {"'odd key': [x]\npartitions: x", "partitions: invalid type: string \"x\", expected a sequence at line 2 column 13"},
      // A key that is not text, at the key, with the record's path.
      {"partitions:\n- ? [a]\n  : v", "partitions[0]: invalid type: sequence, expected field identifier at line 2 column 5"},
      {"? {a: 1}\n: v", "invalid type: map, expected field identifier at line 1 column 3"},
      // Columns count characters.
      {"x: \xC3\xA9\xC3\xA9\npartitions: [{name: a, default-route-domain: \xC3\xA9}]",
       "partitions[0].default-route-domain: invalid type: string \"\xC3\xA9\", expected u16 at line 2 column 46"},
  });
}

TEST(YamlAliases, AnchorsAndAliases) {
  auto partition = read_record_yaml<Partition>("x: &a foo\nname: *a");
  ASSERT_TRUE(partition) << partition.error().message;
  EXPECT_EQ(partition->name, "foo");
  // A name defined again reads the later node, also past other anchors.
  auto redefined = read_record_yaml<Partition>("a: &x 1\nb: &x 2\nc: &y 3\nname: *x\ndefault-route-domain: *y");
  ASSERT_TRUE(redefined) << redefined.error().message;
  EXPECT_EQ(*redefined, (Partition{"2", 3, ""}));
  // An anchored mapping, sequence or scalar serves as a record, a list, a key or a value.
  auto ltm = read_record_yaml<Ltm>(
      "partitions: [&p {name: a, description: &d text}, *p]\n"
      "virtual_servers: []\npools: []\ndata_groups: []\n"
      "snat_pools:\n- name: s\n  members: &m [a, *d]\n- {name: t, members: *m, *d : skipped}\n");
  ASSERT_TRUE(ltm) << ltm.error().message;
  EXPECT_EQ(ltm->partitions, (std::vector<Partition>{{"a", 0, "text"}, {"a", 0, "text"}}));
  ASSERT_EQ(ltm->snat_pools.size(), 2u);
  EXPECT_EQ(ltm->snat_pools[1].members, (std::vector<std::string>{"a", "text"}));
  auto keyed = read_record_yaml<Partition>("x: &k name\n*k : n");
  ASSERT_TRUE(keyed) << keyed.error().message;
  EXPECT_EQ(keyed->name, "n");
  // An anchored empty value read as a record, a list and an optional value.
  auto empties = read_record_yaml<Virtual>(virtual_with("x: &e\nvlans: *e\npersist: *e\nfallback-persistence: *e"));
  ASSERT_TRUE(empties) << empties.error().message;
  EXPECT_TRUE(empties->vlans.empty());
  EXPECT_FALSE(empties->persist.has_value());
  EXPECT_FALSE(empties->fallback_persistance.has_value());

  expect_cases(&read_record_yaml<Partition>, {
      {"name: *a", "unknown anchor at line 1 column 7"},
      {"*a", "unknown anchor"},
      {"name: x\nx: [*a]", "unknown anchor at line 2 column 5"},
      {"name: *a\nx: &a b", "unknown anchor at line 1 column 7"},
      // A value reached through an alias: the alias's path, the anchored node's position.
      {"x: &a [1]\nname: *a", "name: invalid type: sequence, expected a string at line 1 column 4"},
      {"x: &a [1]\nname: b\ndefault-route-domain: *a",
       "default-route-domain: invalid type: sequence, expected u16 at line 1 column 4"},
      // A key written as an alias: its value's path is "?".
      {"n: &a default-route-domain\nname: x\n*a : [1]", "?: invalid type: sequence, expected u16 at line 3 column 6"},
      {"x: &s [a]\n? *s\n: v", "invalid type: sequence, expected field identifier at line 1 column 4"},
      {"x: &a name\n*a : a\nname: b", "duplicate field `name`"},
      // No merging: "<<" is a key like any other.
      {"<<: {name: a}", "missing field `name`"},
      // Aliases under unknown keys are not followed, whatever they point at.
      {"x: &a [1, {b: c}]\ny: [*a, *a, {z: *a}]\nname: a", "(read)"},
  });
  // An alias to a node that holds it: no kind of value holds its own kind, so reading stops.
  expect_cases(&read_record_yaml<SnatPool>, {
      {"name: s\nmembers: &m [a, *m]", "members[1]: invalid type: sequence, expected a string at line 2 column 10"},
  });
  expect_cases(&read_record_yaml<PoolMember>, {
      {"&r {name: m, fqdn: *r}", "(read)"},
  });
}

// An anchored list of `items` texts and `aliases` snat pools whose members are that list.
std::string repeated_members(int items, int aliases) {
  std::string text = "partitions: []\nvirtual_servers: []\npools: []\ndata_groups: []\nx: &m [";
  for (int i = 0; i < items; ++i) text += "a,";
  text += "]\nsnat_pools:\n";
  for (int i = 0; i < aliases; ++i) text += "- {name: s, members: *m}\n";
  return text;
}

TEST(YamlAliases, ExpansionIsBoundedByTheSizeOfTheDocument) {
  // Within a hundred reads per event of the document, aliases are followed.
  auto small = read_record_yaml<Ltm>(repeated_members(50, 50));
  ASSERT_TRUE(small) << small.error().message;
  ASSERT_EQ(small->snat_pools.size(), 50u);
  EXPECT_EQ(small->snat_pools[49].members.size(), 50u);
  // Counting only the aliases followed would let this text of a few kilobytes build a
  // million texts; counting the events read through them refuses it.
  EXPECT_EQ(message_of(&read_record_yaml<Ltm>, repeated_members(1000, 1000)), "repetition limit exceeded");
  // Aliases within aliases multiply: virtual servers that alias one server whose policies
  // alias one pair whose list is an alias.
  std::string nested = "partitions: []\npools: []\nsnat_pools: []\ndata_groups: []\nl: &l [";
  for (int i = 0; i < 40; ++i) nested += "x,";
  nested += "]\np: &p [name, *l]\nv: &v {name: v, destination: d, ip-protocol: tcp, mask: m, policies: [";
  for (int i = 0; i < 40; ++i) nested += "*p,";
  nested += "]}\nvirtual_servers: [";
  for (int i = 0; i < 40; ++i) nested += "*v,";
  nested += "]\n";
  EXPECT_EQ(message_of(&read_record_yaml<Ltm>, nested), "repetition limit exceeded");
}

TEST(YamlAliases, RecordsBuiltThroughAnAliasAreChargedWhatTheyTake) {
  // 400,000 virtual servers of ten events each through one alias, after a comment that makes
  // the text 9.6 MB: about 2,300 bytes each at the peak, 97 times the text, when an event was
  // charged 32 bytes. At 256 the budget of 16 times the text and 64 MiB runs out after about
  // 85,000.
  std::string text = "#";
  text.append(8000000, 'c');
  text += "\npartitions: []\npools: []\nsnat_pools: []\ndata_groups: []\n"
          "virtual_servers: [&v {name: a, destination: b, ip-protocol: c, mask: d}";
  for (int i = 0; i < 400000; ++i) text += ", *v";
  text += "]\n";
  EXPECT_EQ(message_of(&read_record_yaml<Ltm>, text), "repetition limit exceeded");
}

TEST(YamlAliases, RepetitionCountIsExact) {
  // `aliases` snat pools alias one list of `items` texts, and `padding` texts under an unknown
  // key are never read through an alias. The document has items + 6 * aliases + 20 + padding + 3
  // events, a hundred repetitions each; every alias counts itself and the list's items + 2
  // events. A long scalar under a second unknown key (two events) makes the text long enough
  // that the expansion budget, which grows with the text, is not what stops the read.
  auto document = [](int items, int aliases, int padding) {
    std::string text = repeated_members(items, aliases) + "z: " + std::string(5000000, 'z') + "\ny: [";
    for (int i = 0; i < padding; ++i) text += "a,";
    return text + "]\n";
  };
  // 300 * 1001 = 300300 repetitions, 3003 events: exactly the limit.
  auto at_limit = read_record_yaml<Ltm>(document(998, 300, 180));
  ASSERT_TRUE(at_limit) << at_limit.error().message;
  ASSERT_EQ(at_limit->snat_pools.size(), 300u);
  EXPECT_EQ(at_limit->snat_pools[299].members.size(), 998u);
  // 301 * 1001 = 301301 repetitions, 3013 events: one past it.
  EXPECT_EQ(message_of(&read_record_yaml<Ltm>, document(998, 301, 184)), "repetition limit exceeded");
  // The streaming way, which learns the number of events only at the end, stops at the same
  // place.
  EXPECT_TRUE(yaml_ways::read_streaming<Ltm>(document(998, 300, 180)));
  EXPECT_FALSE(yaml_ways::read_streaming<Ltm>(document(998, 301, 184)));
}

// `pools` snat pools whose members are ten anchored names of 100,000 bytes each: a text of
// 1 MB that builds 1 MB per pool, and grows by the same line for each.
std::string pools_of_long_names(std::size_t pools) {
  std::string text = "partitions: []\nvirtual_servers: []\npools: []\ndata_groups: []\nnames:\n";
  for (int i = 0; i < 10; ++i)
    text += "- &n" + std::to_string(i) + " " + std::string(100000, static_cast<char>('a' + i)) + "\n";
  text += "snat_pools:\n";
  for (std::size_t i = 0; i < pools; ++i)
    text += "- {name: s" + std::to_string(1000 + i) +
            ", members: [*n0, *n1, *n2, *n3, *n4, *n5, *n6, *n7, *n8, *n9]}\n";
  return text;
}

TEST(YamlAliases, ExpansionAllowanceIsExact) {
  // Each alias reads one scalar: 256 and its 100,000 bytes. The most pools within 16 times the
  // text and 64 MiB are read by both ways, one more by neither; a hundred repetitions per event
  // are far from stopping either.
  const auto cost = [](std::size_t pools) { return pools * 10 * (256 + 100000); };
  const std::size_t head = pools_of_long_names(0).size();
  const std::size_t line = pools_of_long_names(1).size() - head;
  const auto allowance = [&](std::size_t pools) { return 16 * (head + pools * line) + (std::size_t{64} << 20); };
  std::size_t pools = 1;
  while (cost(pools + 1) <= allowance(pools + 1)) ++pools;
  ASSERT_EQ(pools_of_long_names(pools).size(), head + pools * line);
  ASSERT_GT(pools, 60u);
  ASSERT_LT(pools, 100u);
  const std::string within = pools_of_long_names(pools);
  auto loaded = yaml_ways::read_loaded<Ltm>(within);
  ASSERT_TRUE(loaded) << loaded.error().message;
  ASSERT_EQ(loaded->snat_pools.size(), pools);
  EXPECT_EQ(loaded->snat_pools.back().members[9], std::string(100000, 'j'));
  auto streamed = yaml_ways::read_streaming<Ltm>(within);
  ASSERT_TRUE(streamed);
  EXPECT_EQ(*streamed, *loaded);
  EXPECT_EQ(message_of(&read_record_yaml<Ltm>, pools_of_long_names(pools + 1)), "repetition limit exceeded");
}

// One list of ten shared by `records` records of a kind, through an alias, or written out in
// each record as the same list would be by hand.
struct SharedList {
  std::string_view kind;     // the configuration's list of those records
  std::string_view key;      // the record's key that takes the shared list
  std::string_view item;     // an element of the shared list, "#" standing for its number
  std::string_view record;   // the record's own keys, "#" standing for its number
};

std::string with_numbers(std::string_view pattern, int number) {
  std::string out;
  for (const char c : pattern) out += c == '#' ? std::to_string(number) : std::string(1, c);
  return out;
}

std::string shared_list_text(const SharedList& shape, int records, bool aliased) {
  std::string list = "[";
  for (int i = 0; i < 10; ++i) list += (i == 0 ? "" : ", ") + with_numbers(shape.item, i);
  list += "]";
  std::string text = "shared: &s " + list + "\n";
  for (const std::string_view kind : {"partitions", "virtual_servers", "pools", "snat_pools", "data_groups"})
    if (kind != shape.kind) text += std::string(kind) + ": []\n";
  text += std::string(shape.kind) + ":\n";
  for (int i = 0; i < records; ++i)
    text += "- {" + with_numbers(shape.record, i) + ", " + std::string(shape.key) + ": " +
            (aliased ? std::string("*s") : list) + "}\n";
  return text;
}

TEST(YamlAliases, RecordsThatShareAListReadAsTheTextExpandedByHand) {
  const SharedList shapes[] = {
      {"virtual_servers", "profiles", "{name: /Common/tcp-#, context: all}",
       "name: /Common/v#, destination: /Common/10.0.0.#:80, ip-protocol: tcp, mask: 255.255.255.255"},
      {"pools", "members", "{name: /Common/10.1.0.#:80, destination: 10.1.0.#:80, ratio: 2}",
       "name: /Common/pool#"},
      {"snat_pools", "members", "/Common/10.2.0.#", "name: /Common/snat#"},
  };
  for (const SharedList& shape : shapes) {
    for (const int records : {100, 1000, 3000}) {
      SCOPED_TRACE(std::string(shape.kind) + " " + std::to_string(records));
      const std::string aliased = shared_list_text(shape, records, true);
      auto shared = read_record_yaml<Ltm>(aliased);
      ASSERT_TRUE(shared) << shared.error().message;
      auto expanded = read_record_yaml<Ltm>(shared_list_text(shape, records, false));
      ASSERT_TRUE(expanded) << expanded.error().message;
      EXPECT_EQ(*shared, *expanded);
      EXPECT_EQ(shared->virtual_servers.size() + shared->pools.size() + shared->snat_pools.size(),
                static_cast<std::size_t>(records));
      // Read as the events come, as callers' texts are.
      auto streamed = yaml_ways::read_streaming<Ltm>(aliased);
      ASSERT_TRUE(streamed);
      EXPECT_EQ(*streamed, *expanded);
    }
  }
}

// Collections under the root mapping, `levels` of them nested in block sequences, flow pairs
// of a sequence and a mapping, or block mappings.
std::string block_sequences(int levels) {
  std::string text = "x:\n  ";
  for (int i = 0; i < levels; ++i) text += "- ";
  return text + "a\nname: a";
}
std::string flow_pairs(int pairs) {
  std::string text = "name: a\nx: ";
  for (int i = 0; i < pairs; ++i) text += "[{k: ";
  text += "&a v";
  for (int i = 0; i < pairs; ++i) text += ", *a}]";
  return text;
}
std::string block_mappings(int levels) {
  std::string text = "name: a\nx:\n";
  for (int i = 0; i < levels; ++i) text += std::string(static_cast<std::size_t>(i) + 1, ' ') + "k:\n";
  return text;
}

TEST(YamlSkip, ValuesOfAnyShapeUnderUnknownKeysDownToTheDepthLimit) {
  // The root mapping is level 1; level 128 is read, a collection at level 129 stops the
  // loading.
  expect_cases(&read_record_yaml<Partition>, {
      {block_sequences(127), "(read)"},
      {flow_pairs(63), "(read)"},
      {block_mappings(127), "(read)"},
      {"name: a\nx: {a: [b, {c: d}], e: !!int f, ? [g]: h}", "(read)"},
      {block_sequences(128), "recursion limit exceeded"},
      {flow_pairs(64), "recursion limit exceeded"},
      {block_mappings(128), "recursion limit exceeded"},
      {block_sequences(100000), "recursion limit exceeded"},
  });
}

// Texts that a YAML reader could take for something else, or not read as they are.
const std::vector<std::string> kTrickyTexts{
    "~", "null", "NULL", "true", "False", "yes", "off", "y", "80", "-1", "+5", "0x10", "0o17",
    "0b11", "1_000", "1:20", "1e3", "1.", ".5", ".inf", "-.INF", ".NaN", "007", "2024-01-05",
    "<<", "=", "a: b", "c:", "- x", "? x", "#c", "a #b", " x", "x ", "a\n", "\na", "a\n\nb",
    "a\rb", "a\xE2\x80\xA8" "b", "\xEF\xBB\xBFx", "\x01", "a\tb", "---", "...", "'x'", "\"x\"",
    "a\\b", "&a", "*a", "!x", "%x", "@x", "`x", "{x}", "[x]", "x,y", "|", ">", "10.0.0.1:80",
    "/Common/x y", "\xC3\xA9 \xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC", "e\xCC\x81", std::string(500, 'a'),
    std::string(300, ' ') + "x",
};

template <class R>
std::string yaml_of(const R& record) {
  std::string out;
  const auto written = write_record_yaml(record, out);
  EXPECT_TRUE(written.has_value());
  return out;
}

// The record read back from its written text is the record; written again, the same text.
template <class R>
void expect_round_trip(Reader<R> read, const R& record) {
  const std::string text = yaml_of(record);
  auto back = read(text);
  ASSERT_TRUE(back) << text << "\n" << back.error().message;
  EXPECT_EQ(*back, record) << text;
  EXPECT_EQ(yaml_of(*back), text);
  // What the writer makes is what the streaming way is for.
  auto streamed = yaml_ways::read_streaming<R>(text);
  ASSERT_TRUE(streamed) << text;
  EXPECT_EQ(*streamed, record) << text;
}

Virtual virtual_of(const std::string& t) {
  Virtual vs;
  vs.name.text = vs.destination.text = vs.pool.text = t;
  vs.description = vs.partition = vs.ip_protocol = vs.mask = t;
  vs.translate_address = vs.translate_port = vs.source = t;
  vs.creation_time = vs.last_modified_time = vs.fallback_persistance = vs.fw_enforced_policy = t;
  vs.profiles = {{t, t}, {t, std::nullopt}};
  vs.persist = Persistence{t, t};
  vs.snat = {t, t};
  vs.vlans = vs.rules = vs.security_log_profiles = {t, t};
  vs.vlans_enabled = vs.disabled = true;
  vs.policies = {{t, {t, t}}, {t, {}}};
  return vs;
}

Pool pool_of(const std::string& t) {
  PoolMember member{{t}, t, 7, t, t, {"enabled", t}, t, 0};
  return Pool{{t}, {member, member}, t, t, 3, t, t};
}

TEST(YamlRoundTrip, EveryWrittenTextReadsBackUnchanged) {
  for (const std::string& t : kTrickyTexts) {
    SCOPED_TRACE(t);
    expect_round_trip(&read_record_yaml<Partition>, Partition{t, 65535, t});
    expect_round_trip(&read_record_yaml<Profile>, Profile{t, t});
    expect_round_trip(&read_record_yaml<Snat>, Snat{t, t});
    expect_round_trip(&read_record_yaml<MemberFqdn>, MemberFqdn{t, t});
    expect_round_trip(&read_record_yaml<PoolMember>, pool_of(t).members[0]);
    expect_round_trip(&read_record_yaml<Pool>, pool_of(t));
    expect_round_trip(&read_record_yaml<SnatPool>, SnatPool{{t}, {t, t}, t});
    expect_round_trip(&read_record_yaml<Virtual>, virtual_of(t));
    DataGroup group{{t}, {}, t, t};
    group.records.insert_or_assign(t, t);
    group.records.insert_or_assign("k", t);
    expect_round_trip(&read_record_yaml<DataGroup>, group);
    expect_round_trip(&read_record_yaml<Ltm>, Ltm{{{t, 1, t}}, {virtual_of(t)}, {pool_of(t)}, {{{t}, {t}, t}}, {group}});
  }
  // Defaults and values the writers leave out come back as they were.
  expect_round_trip(&read_record_yaml<Ltm>, Ltm{});
  expect_round_trip(&read_record_yaml<Virtual>, Virtual{});
  expect_round_trip(&read_record_yaml<SnatPool>, SnatPool{});
  expect_round_trip(&read_record_yaml<PoolMember>, make_pool_member("m"));
  expect_round_trip(&read_record_yaml<Snat>, Snat{});
  expect_round_trip(&read_record_yaml<DataGroup>, make_data_group("", ""));
  // Blank texts are left out and come back as their key's default text, the same text again
  // when written.
  for (const std::string blank : {"", " ", "\t"}) {
    const std::string pool_text = yaml_of(pool_of(blank));
    auto pool = read_record_yaml<Pool>(pool_text);
    ASSERT_TRUE(pool) << pool_text;
    EXPECT_EQ(yaml_of(*pool), pool_text);
    EXPECT_EQ(pool->members[0].monitor, "default");
    const std::string virtual_text = yaml_of(virtual_of(blank));
    auto vs = read_record_yaml<Virtual>(virtual_text);
    ASSERT_TRUE(vs) << virtual_text;
    EXPECT_EQ(yaml_of(*vs), virtual_text);
  }
  // Lists inside records of every length, longer and shorter one after another: none takes
  // elements of the list read before it.
  Ltm lists;
  for (const std::size_t length : {3, 0, 1, 17, 2, 0, 8, 1}) {
    const std::string n = std::to_string(length);
    Virtual vs = virtual_of("v" + n);
    vs.profiles.assign(length, Profile{"p" + n, "c"});
    vs.vlans.assign(length, "vlan" + n);
    vs.rules.assign(length / 2, "rule" + n);
    vs.policies.assign(length, {"policy" + n, std::vector<std::string>(length, "x" + n)});
    lists.virtual_servers.push_back(std::move(vs));
    Pool pool = pool_of("p" + n);
    pool.members.assign(length, make_pool_member("m" + n));
    lists.pools.push_back(std::move(pool));
    lists.snat_pools.push_back({{"s" + n}, std::vector<std::string>(length, "a" + n), "s"});
  }
  expect_round_trip(&read_record_yaml<Ltm>, lists);
  DataGroup keys = make_data_group("g", "t");
  keys.records.insert_or_assign(std::string(200, 'k'), "");
  keys.records.insert_or_assign("a\nb", " ");
  keys.records.insert_or_assign("", "~");
  expect_round_trip(&read_record_yaml<DataGroup>, keys);
}

// Random LTM documents made of the values each kind takes and of values it refuses (wrong
// kinds, tags, nulls, anchors and aliases, values under unknown keys, repeated keys). Where
// the streaming way reads a record, the loading way reads the same one; where it declines,
// the entry point gives exactly what the loading way gives.
class DocumentMaker {
 public:
  // `aliasing`: the percentage of nodes, keys included, that are anchored, and of nodes that
  // are an alias of an earlier node of their kind instead; with 0, anchors and aliases are
  // left to the values refused.
  explicit DocumentMaker(unsigned seed, int aliasing = 0) : random_(seed), aliasing_(aliasing) {}

  std::string ltm() {
    anchors_.clear();
    std::string text;
    const auto list = [&](std::string_view key, auto item) {
      if (chance(10)) return;
      text += std::string(key) + ": [";
      for (int i = 0, n = count(2); i < n; ++i) text += (i != 0 ? ", " : "") + (this->*item)();
      text += "]\n";
    };
    list("partitions", &DocumentMaker::partition);
    list("virtual_servers", &DocumentMaker::virtual_server);
    if (chance(10)) text += "unknown: " + stray() + "\n";
    list("pools", &DocumentMaker::pool);
    list("snat_pools", &DocumentMaker::snat_pool);
    list("data_groups", &DocumentMaker::data_group);
    if (chance(3)) text += chance(50) ? "---\nx: 1\n" : "...\n]";
    return text;
  }

 private:
  bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
  int count(int most) { return static_cast<int>(random_() % static_cast<unsigned>(most + 1)); }
  // One of `choices`; with aliasing, mostly one of the first `valid`, the values that the kind
  // takes, so that the documents that read are many.
  std::string pick(std::initializer_list<const char*> choices, std::size_t valid = SIZE_MAX) {
    std::size_t of = choices.size();
    if (aliasing_ != 0 && valid < of && !chance(10)) of = valid;
    return *(choices.begin() + random_() % of);
  }
  // Now and then a value that the kind may refuse, or that only the loading way reads.
  std::string or_stray(std::string usual) { return chance(1) ? stray() : usual; }
  std::string stray() {
    return pick({"a", "'q'", "80", "70000", "-1", "1.5", "~", "null", "", "!!null ~", "!!null x",
                 "!!int 5", "!!int x", "!!bool true", "!!str 5", "!x 5", "!!float 2", "[a, b]",
                 "[]", "[a, [b, c], d]", "{}", "{a: {b: [c, {d: e}]}}", "&a x", "*a", "&b [a]",
                 "[&c x, *c]", "{name: n, type: t}"});
  }
  // The node that `make` makes, now and then anchored, or instead an alias of an earlier node of
  // the same kind. Anchor names are few, so that a name is often defined again.
  template <class Make>
  std::string typed(const std::string& kind, Make make) {
    if (aliasing_ == 0) return make();
    std::vector<std::string>& names = anchors_[kind];
    if (!names.empty() && chance(aliasing_)) return "*" + names[random_() % names.size()];
    if (!chance(aliasing_)) return make();
    std::string name = kind + std::to_string(random_() % 3);
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    std::string node = "&" + name + " " + make();
    names.push_back(std::move(name));
    return node;
  }
  // A key, of a kind of its own: an alias of it is the same key.
  std::string key(const std::string& key) {
    return typed("key " + key, [&] { return key; }) + (aliasing_ != 0 ? " " : "");
  }
  std::string text() {
    return typed("text", [&] {
      return or_stray(pick({"a", "'q r'", "\"d\\te\"", "80", "true", "~", "", "!!str 5", "!x 5",
                            "'null'", "/Common/x"}));
    });
  }
  std::string optional_text() {
    return typed("optional", [&] {
      return or_stray(pick({"a", "~", "null", "", "!!null ~", "'~'", "5", "!x ~", "!!null x"}, 8));
    });
  }
  std::string u16() {
    return typed("u16", [&] {
      return or_stray(pick({"0", "80", "65535", "0x10", "+7", "!!int 9", "!!str 5", "70000", "'5'"}, 7));
    });
  }
  std::string flag() {
    return typed("flag", [&] { return or_stray(pick({"true", "false", "True", "FALSE", "yes", "'true'"}, 4)); });
  }
  std::string texts() {
    return typed("texts", [&] {
      if (chance(10)) return or_stray(pick({"", "~"}, 1));
      std::string out = "[";
      for (int i = 0, n = count(3); i < n; ++i) out += (i != 0 ? ", " : "") + text();
      return out + "]";
    });
  }
  std::string mapping(std::vector<std::pair<std::string, std::string>> fields) {
    std::string out = "{";
    bool first = true;
    for (auto& [name, value] : fields) {
      if (chance(3)) continue;
      const std::string key = this->key(name);
      out += (first ? "" : ", ") + key + ": " + value;
      first = false;
      if (chance(1)) out += ", " + key + ": " + value;
    }
    if (chance(8)) out += std::string(first ? "" : ", ") + "Name: " + stray();
    return out + "}";
  }
  // A record of `kind` with the fields that `fields` makes.
  template <class Fields>
  std::string record(const std::string& kind, Fields fields) {
    return typed(kind, [&] {
      auto made = fields();
      return chance(1) ? stray() : mapping(std::move(made));
    });
  }
  using Fields = std::vector<std::pair<std::string, std::string>>;
  std::string partition() {
    return record("partition", [&] {
      return Fields{{"name", text()}, {"default-route-domain", u16()}, {"description", text()}};
    });
  }
  std::string profile() {
    return record("profile", [&] { return Fields{{"name", text()}, {"context", optional_text()}}; });
  }
  std::string virtual_server() {
    return record("virtual", [&] {
      const std::string profiles = typed("profiles", [&] {
        std::string out = "[";
        for (int i = 0, n = count(2); i < n; ++i) out += (i != 0 ? ", " : "") + profile();
        return out + "]";
      });
      const std::string policies = typed("policies", [&] {
        std::string out = "[";
        for (int i = 0, n = count(2); i < n; ++i)
          out += std::string(i != 0 ? ", " : "") + typed("pair", [&] {
            return std::string("[") + text() + ", " + texts() + (chance(5) ? ", x" : "") + "]";
          });
        return out + "]";
      });
      return Fields{{"name", text()}, {"destination", text()}, {"ip-protocol", text()},
                    {"mask", text()}, {"description", text()}, {"creation-time", optional_text()},
                    {"profiles", or_stray(profiles)},
                    {"persist", chance(30) ? "~" : record("persist", [&] {
                      return Fields{{"name", text()}, {"default", optional_text()}};
                    })},
                    {"source-address-translation",
                     record("snat", [&] { return Fields{{"type", text()}, {"pool", text()}}; })},
                    {"vlans", texts()}, {"vlans_enabled", flag()}, {"disabled", flag()},
                    {"policies", or_stray(policies)}};
    });
  }
  std::string pool() {
    return record("pool", [&] {
      const std::string members = typed("members", [&] {
        std::string out = "[";
        for (int i = 0, n = count(2); i < n; ++i)
          out += std::string(i != 0 ? ", " : "") + record("member", [&] {
            return Fields{{"name", text()}, {"destination", text()}, {"priority-group", u16()},
                          {"fqdn", record("fqdn", [&] { return Fields{{"autopopulate", text()}, {"name", text()}}; })},
                          {"monitor", text()}, {"ratio", u16()}};
          });
        return out + "]";
      });
      return Fields{{"name", text()}, {"members", or_stray(members)}, {"monitor", text()},
                    {"min-active-members", u16()}, {"load-balancing-mode", text()}};
    });
  }
  std::string snat_pool() {
    return record("snat_pool", [&] { return Fields{{"name", text()}, {"members", texts()}}; });
  }
  std::string data_group() {
    return record("data_group", [&] {
      return Fields{{"name", text()}, {"type", text()},
                    {"records", chance(80) ? typed("records", [&] {
                      return mapping({{"k", text()}, {"'l m'", text()}, {"n", text()}});
                    }) : stray()}};
    });
  }

  std::mt19937 random_;
  int aliasing_;
  std::map<std::string, std::vector<std::string>> anchors_;
};

TEST(YamlWays, TheStreamingWayReadsWhatTheLoadingWayReads) {
  DocumentMaker maker(20240601);
  int streamed = 0;
  int loaded = 0;
  constexpr int kDocuments = 4000;
  for (int i = 0; i < kDocuments; ++i) {
    const auto outcome = testing::expect_ways_agree<Ltm>(&yaml_ways::read_streaming<Ltm>,
                                                        &yaml_ways::read_loaded<Ltm>,
                                                        &read_record_yaml<Ltm>, maker.ltm());
    streamed += outcome.streamed;
    loaded += outcome.loaded;
  }
  // Both outcomes are common enough for the comparison to mean something.
  EXPECT_GT(streamed, kDocuments / 20);
  EXPECT_GT(kDocuments - loaded, kDocuments / 20);
}

// The same documents with anchors and aliases everywhere: the streaming way reads every one
// that the loading way reads, and only those.
TEST(YamlWays, TheStreamingWayReadsWhatTheLoadingWayReadsThroughAliases) {
  DocumentMaker maker(20240602, 10);
  int loaded = 0;
  int aliased = 0;  // of those read, the documents that hold an alias
  constexpr int kDocuments = 4000;
  for (int i = 0; i < kDocuments; ++i) {
    const std::string text = maker.ltm();
    const auto outcome = testing::expect_ways_agree<Ltm>(&yaml_ways::read_streaming<Ltm>,
                                                        &yaml_ways::read_loaded<Ltm>,
                                                        &read_record_yaml<Ltm>, text);
    EXPECT_EQ(outcome.streamed, outcome.loaded) << text;
    loaded += outcome.loaded;
    aliased += outcome.loaded && text.find('*') != std::string::npos;
  }
  EXPECT_GT(aliased, kDocuments / 20);
  EXPECT_GT(kDocuments - loaded, kDocuments / 20);
}

// `count` names after `sign`, side by side: `&0&1&2...`.
std::string amid_signs(char sign, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += sign + std::to_string(i);
  return text;
}

TEST(YamlWays, WhatTheStreamingWayLeavesToTheLoadingWay) {
  for (const std::string& text : std::initializer_list<std::string>{
           "", "# only a comment\n", "name: x\nrd: *x\n", "name: *x\nx: &x a\n",
           "name: x\n---\nname: y\n", "name: x\n...\n---\n", "name: x\n]", "name: [x\n",
           "x: " + std::string(100, '[') + std::string(100, ']') + "\nname: n\n",
           // Read through an alias, a value that the record refuses.
           "x: &a [1]\nname: *a\n",
       })
    EXPECT_FALSE(yaml_ways::read_streaming<Partition>(text)) << text;
  // Anchors and aliases anywhere: the anchored root, a scalar, a key, a mapping read as a
  // record and passed over, aliases under an unknown key, which are not followed.
  for (const std::string& text : std::initializer_list<std::string>{
           "name: x\n...\n# done\n", "--- !x\nname: x\n", "--- &a\nname: x\n", "name: &a x\n",
           "x: &a foo\nname: *a\n", "x: &k name\n*k : n\n", "x: &a [1, {b: c}]\ny: [*a, *a, {z: *a}]\nname: a",
           "a: &x 1\nb: &x 2\nc: &y 3\nname: *x\ndefault-route-domain: *y\n",
           // Every character that a name may hold, and stars and ampersands in scalars and
           // comments that name nothing or something else.
           "name: &a-b p\ndescription: *a-b\n", "x: &Z_9-z v\nname: *Z_9-z\n",
           "x: &k v\n# *k *k-1 &k-1 *\ndescription: '*0*1*k&k*k-*'\nname: *k\n",
           // Ampersands of more names than the scan keeps, before and after the anchor.
           "# " + amid_signs('&', 3000) + "\nx: &k v\nname: *k\ndescription: '" + amid_signs('&', 3000) + "'\n",
       }) {
    auto streamed = yaml_ways::read_streaming<Partition>(text);
    ASSERT_TRUE(streamed) << text;
    EXPECT_EQ(*streamed, *yaml_ways::read_loaded<Partition>(text)) << text;
  }
  // An alias inside its own anchored node: the rest of the node is read ahead of the live
  // events and kept, and the live reading goes on through it.
  const std::string own = "&r {name: m, fqdn: *r, ratio: 3, x: [&s {name: n, fqdn: *s}]}";
  auto member = yaml_ways::read_streaming<PoolMember>(own);
  ASSERT_TRUE(member);
  EXPECT_EQ(member->fqdn.name, "m");
  EXPECT_EQ(member->ratio, 3);
  EXPECT_EQ(*member, *yaml_ways::read_loaded<PoolMember>(own));
}

}  // namespace
}  // namespace qarn
