// Reading records from JSON text: accepted forms, every syntax message with its position,
// the descriptions of values, and the JSON conformance suite run through the skipping of
// values under unknown keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/json_reader.hpp"
#include "reader_test_support.hpp"

namespace qarn {
namespace {

using testing::Case;
using testing::expect_cases;
using testing::message_of;

// A value under a key that Snat does not have: skipped, whatever it is.
std::string under_unknown_key(std::string_view value) {
  // The prefix is 16 bytes, so the first byte of the value is at column 17, which fixes the
  // columns expected in the skipping tests.
  return std::string(R"({"type":"a","x":)") + std::string(value) + "}";
}

TEST(JsonText, WhereTheRecordStandsAndWhatMayFollow) {
  expect_cases(&read_record_json<Ltm>, {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"5", "invalid type: integer `5`, expected struct LTM at line 1 column 1"},
      {"null", "invalid type: null, expected struct LTM at line 1 column 4"},
      {R"("x")", "invalid type: string \"x\", expected struct LTM at line 1 column 3"},
      {"{}", "missing field `partitions` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct LTM with 5 elements at line 1 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {" \t\r\n[[],[],[],[],[]] \t\r\n", "(read)"},
      {"[[],[],[],[]]", "invalid length 4, expected struct LTM with 5 elements at line 1 column 13"},
      {"[[],[],[],[],[],[]]", "trailing characters at line 1 column 17"},
      {"[[],[],[],[],[]] x", "trailing characters at line 1 column 18"},
      {"[[],[],[],[],[]]]", "trailing characters at line 1 column 17"},
      {R"({"partitions":{}})", "invalid type: map, expected a sequence at line 1 column 14"},
      {R"({"partitions":null})", "invalid type: null, expected a sequence at line 1 column 18"},
      {R"({"pools":[],"pools":5})", "duplicate field `pools` at line 1 column 19"},
      {R"({"partitions":[],"virtual_servers":[],"\u0070ools":[],"snat_pools":[],"data_groups":[]})",
       "(read)"},
      {R"({"partitions":[],"virtual_servers":[],"Pools":[],"snat_pools":[],"data_groups":[]})",
       "missing field `pools` at line 1 column 82"},
  });
}

TEST(JsonText, ObjectAndArraySyntax) {
  expect_cases(&read_record_json<Snat>, {
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"type")", "EOF while parsing an object at line 1 column 7"},
      {R"({"type":)", "EOF while parsing a value at line 1 column 8"},
      {R"({"type":"a")", "EOF while parsing an object at line 1 column 11"},
      {R"({"type":"a",)", "EOF while parsing a value at line 1 column 12"},
      {R"({"type":"a",})", "trailing comma at line 1 column 13"},
      {R"({"type":"a" "pool":"b"})", "expected `,` or `}` at line 1 column 13"},
      {R"({,})", "key must be a string at line 1 column 2"},
      {R"({"type":"a",5})", "key must be a string at line 1 column 13"},
      {R"({"type" "a"})", "expected `:` at line 1 column 9"},
      // A repeated key fails before its colon: placed after the key and the blanks behind it.
      {R"({"type":"a","type" :5})", "duplicate field `type` at line 1 column 19"},
      {R"({"type":"a","type" : })", "duplicate field `type` at line 1 column 19"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {R"(["a")", "EOF while parsing a list at line 1 column 4"},
      {R"(["a",)", "EOF while parsing a value at line 1 column 5"},
      {R"(["a",])", "trailing comma at line 1 column 6"},
      {R"(["a" "b"])", "expected `,` or `]` at line 1 column 6"},
      {R"([,"a"])", "expected value at line 1 column 2"},
      {R"(["a","b","c"])", "trailing characters at line 1 column 10"},
      {R"(["a","b",])", "trailing comma at line 1 column 10"},
      {R"(["a","b",)", "trailing characters at line 1 column 9"},
      {R"(["a","b")", "EOF while parsing a list at line 1 column 8"},
      {"[]", "invalid length 0, expected struct Snat with 2 elements at line 1 column 2"},
      {"{\r\n}", "missing field `type` at line 2 column 1"},
      {"{\n\"type\": 5\n}", "invalid type: integer `5`, expected a string at line 2 column 9"},
  });
}

TEST(JsonText, Strings) {
  expect_cases(&read_record_json<Snat>, {
      {"[\"a\tb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {"[\"a\nb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {R"(["\ud83d"])", "unexpected end of hex escape at line 1 column 9"},
      {R"(["\ud83dx"])", "unexpected end of hex escape at line 1 column 9"},
      {R"(["\ud83d\x"])", "unexpected end of hex escape at line 1 column 10"},
      {R"(["\ude00"])", "lone leading surrogate in hex escape at line 1 column 8"},
      {R"(["\ud83d\u0041"])", "lone leading surrogate in hex escape at line 1 column 14"},
      {R"(["\u12"])", "invalid escape at line 1 column 7"},
      {R"(["\u1)", "EOF while parsing a string at line 1 column 5"},
      {R"(["\q"])", "invalid escape at line 1 column 4"},
      {R"(["abc)", "EOF while parsing a string at line 1 column 5"},
      {R"(["\)", "EOF while parsing a string at line 1 column 3"},
      // Columns count bytes: the two-byte letter moves the position one further.
      {R"(["e",5])", "invalid type: integer `5`, expected a string at line 1 column 6"},
      {"[\"\xC3\xA9\",5]", "invalid type: integer `5`, expected a string at line 1 column 7"},
      {R"([null])", "invalid type: null, expected a string at line 1 column 5"},
      {R"([nul])", "expected ident at line 1 column 5"},
      {R"([nul)", "EOF while parsing a value at line 1 column 4"},
      {R"([tru])", "expected ident at line 1 column 5"},
  });

  const std::vector<std::pair<std::string, std::string>> decoded{
      {R"(["a\tb"])", "a\tb"},
      {R"(["\"\\\/\b\f\n\r\t"])", "\"\\/\b\f\n\r\t"},
      {R"(["\u00e9\u20AC"])", "\xC3\xA9\xE2\x82\xAC"},
      {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
      {R"(["x\u0000y"])", std::string("x\0y", 3)},
      {"[\"\xE2\x82\xAC plain\"]", "\xE2\x82\xAC plain"},
  };
  // The first array element is the Snat's type, so the decoded text is compared against that
  // field.
  for (const auto& [text, type] : decoded) {
    auto snat = read_record_json<Snat>(text);
    ASSERT_TRUE(snat) << text << ": " << snat.error().message;
    EXPECT_EQ(snat->type, type) << text;
  }
}

TEST(JsonText, StringDescriptionsQuoteTheDecodedText) {
  expect_cases(&read_record_json<Ltm>, {
      {R"("a\"b\\c")", "invalid type: string \"a\\\"b\\\\c\", expected struct LTM at line 1 column 9"},
      {R"("\t\n\u0001'")", "invalid type: string \"\\t\\n\\u{1}'\", expected struct LTM at line 1 column 13"},
      {"\"e\xCC\x81\"", "invalid type: string \"e\\u{301}\", expected struct LTM at line 1 column 5"},
  });
}

TEST(JsonText, NumbersInA16BitField) {
  // Partition's second element is an unsigned 16-bit number. Integers outside 0..65535 are invalid
  // values. Anything written with a fraction or exponent, and -0, is a floating point of the wrong
  // type, as are integers past the 64-bit ranges. An exponent too large is out of range, while one
  // too small gives 0.0. The texts show the float printing: 1e15 in full with .0 but 1e16 with an
  // exponent, and 0.00001 in full but 1e-6 with an exponent.
  expect_cases(&read_record_json<Partition>, {
      {R"(["p",65535])", "(read)"},
      {R"(["p",0])", "(read)"},
      {R"(["p",65536])", "invalid value: integer `65536`, expected u16 at line 1 column 10"},
      {R"(["p",-1])", "invalid value: integer `-1`, expected u16 at line 1 column 7"},
      {R"(["p",1.0])", "invalid type: floating point `1.0`, expected u16 at line 1 column 8"},
      {R"(["p",1e2])", "invalid type: floating point `100.0`, expected u16 at line 1 column 8"},
      {R"(["p",-0])", "invalid type: floating point `-0.0`, expected u16 at line 1 column 7"},
      {R"(["p","5"])", "invalid type: string \"5\", expected u16 at line 1 column 8"},
      {R"(["p",true])", "invalid type: boolean `true`, expected u16 at line 1 column 9"},
      {R"(["p",[1]])", "invalid type: sequence, expected u16 at line 1 column 5"},
      {R"(["p", {}])", "invalid type: map, expected u16 at line 1 column 6"},
      {R"(["p",18446744073709551615])",
       "invalid value: integer `18446744073709551615`, expected u16 at line 1 column 25"},
      {R"(["p",18446744073709551616])",
       "invalid type: floating point `1.8446744073709552e19`, expected u16 at line 1 column 25"},
      {R"(["p",-9223372036854775808])",
       "invalid value: integer `-9223372036854775808`, expected u16 at line 1 column 25"},
      {R"(["p",-9223372036854775809])",
       "invalid type: floating point `-9.223372036854776e18`, expected u16 at line 1 column 25"},
      {R"(["p",1.5])", "invalid type: floating point `1.5`, expected u16 at line 1 column 8"},
      {R"(["p",0.0001])", "invalid type: floating point `0.0001`, expected u16 at line 1 column 11"},
      {R"(["p",1e-5])", "invalid type: floating point `0.00001`, expected u16 at line 1 column 9"},
      {R"(["p",1e-6])", "invalid type: floating point `1e-6`, expected u16 at line 1 column 9"},
      {R"(["p",15e-8])", "invalid type: floating point `1.5e-7`, expected u16 at line 1 column 10"},
      {R"(["p",1e15])", "invalid type: floating point `1000000000000000.0`, expected u16 at line 1 column 9"},
      {R"(["p",1e16])", "invalid type: floating point `1e16`, expected u16 at line 1 column 9"},
      {R"(["p",-12.5E+1])", "invalid type: floating point `-125.0`, expected u16 at line 1 column 13"},
      {R"(["p",0e400])", "invalid type: floating point `0.0`, expected u16 at line 1 column 10"},
      {R"(["p",1e-400])", "invalid type: floating point `0.0`, expected u16 at line 1 column 11"},
      {R"(["p",1e400])", "number out of range at line 1 column 10"},
      {R"(["p",1e99999999999])", "number out of range at line 1 column 17"},
      {R"(["p",123456789012345678901234567890e-10])",
       "invalid type: floating point `1.2345678901234567e19`, expected u16 at line 1 column 39"},
      {R"(["p",01])", "invalid number at line 1 column 7"},
      {R"(["p",-x])", "invalid number at line 1 column 7"},
      {R"(["p",-)", "EOF while parsing a value at line 1 column 6"},
      {R"(["p",1.])", "invalid number at line 1 column 8"},
      {R"(["p",1.)", "EOF while parsing a value at line 1 column 7"},
      {R"(["p",1e])", "invalid number at line 1 column 8"},
      {R"(["p",1e)", "EOF while parsing a value at line 1 column 7"},
      {R"(["p",.5])", "expected value at line 1 column 6"},
  });
}

TEST(JsonText, NullAndOptionalValues) {
  // A null context leaves the optional empty, while an empty string is a present value. A repeated
  // key is refused even when both values are null, and null is refused for a plain string.
  auto profile = read_record_json<Profile>(R"({"name":"p","context":null})");
  ASSERT_TRUE(profile);
  EXPECT_FALSE(profile->context.has_value());
  auto given = read_record_json<Profile>(R"(["p",""])");
  ASSERT_TRUE(given);
  EXPECT_EQ(given->context, std::optional<std::string>(""));
  expect_cases(&read_record_json<Profile>, {
      {R"({"name":"p","context":nul})", "expected ident at line 1 column 26"},
      {R"({"name":"p","context":null,"context":null})", "duplicate field `context` at line 1 column 36"},
      {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
  });
}

// Four of Virtual's fields, with the object left open so that each case appends its own keys and
// the closing brace.
const std::string kVirtualHead = R"({"name":"v","destination":"d","ip-protocol":"tcp","mask":"m")";

TEST(JsonText, VirtualNestedValuesAndPositions) {
  auto with = [](std::string_view tail) { return kVirtualHead + std::string(tail) + "}"; };
  // Gives the expected position for an error reported at the last byte of mark. The mark's first
  // occurrence plus its length is the number of bytes read, which is the column; for { } that is
  // the closing brace.
  auto column_after = [](const std::string& text, std::string_view mark) {
    return " at line 1 column " + std::to_string(text.find(mark) + mark.size());
  };
  {
    const std::string text = with(R"(,"source-address-translation":{ },"pool":"p")");
    // The missing type is placed at the end of the snat object, not of the record, and the pool
    // given inside does not stand in for it.
    EXPECT_EQ(message_of(&read_record_json<Virtual>, text), "missing field `type`" + column_after(text, "{ }"));
  }
  {
    const std::string text = with(R"(,"source-address-translation":null)");
    EXPECT_EQ(message_of(&read_record_json<Virtual>, text),
              "invalid type: null, expected struct Snat" + column_after(text, "null"));
  }
  {
    // The blank before the outer bracket shows that the position is the inner list's closing
    // bracket.
    const std::string text = with(R"(,"policies":[["p"] ])");
    EXPECT_EQ(message_of(&read_record_json<Virtual>, text),
              "invalid length 1, expected a tuple of size 2" + column_after(text, R"(["p"])"));
  }
  {
    const std::string text = with(R"(,"policies":[["p",[],"x"]])");
    EXPECT_EQ(message_of(&read_record_json<Virtual>, text),
              "trailing characters" + column_after(text, R"(["p",[],")"));
  }
  {
    // The wrong type is reported at the bracket that opens the policy list, before the brace is
    // read.
    const std::string text = with(R"(,"policies":[{}])");
    EXPECT_EQ(message_of(&read_record_json<Virtual>, text),
              "invalid type: map, expected a tuple of size 2" + column_after(text, R"("policies":[)"));
  }
  {
    const std::string text = with(R"(,"persist":{"default":"x"})");
    EXPECT_EQ(message_of(&read_record_json<Virtual>, text),
              "missing field `name`" + column_after(text, R"({"default":"x"})"));
  }
  // A positional Virtual needs all 23 values, so reading stops at the closing bracket after the
  // first one.
  EXPECT_EQ(message_of(&read_record_json<Virtual>, R"(["a"])"),
            "invalid length 1, expected struct Virtual with 23 elements at line 1 column 5");

  // One object with every kind of value: a trailing blank kept in the description, a null
  // optional, and profiles in both object and array form. It also has an unknown key whose nested
  // value, with 1e999 inside, is skipped.
  const std::string full_object = with(
      R"(,"description":"d ","creation-time":null,"profiles":[{"name":"http","context":"all"},["tcp"]],)"
      R"("persist":{"name":"cookie"},"pool":"/Common/p","source-address-translation":{"type":"automap"},)"
      R"("vlans":["a","b"],"vlans_enabled":true,"disabled":false,"policies":[["p1",["x","y"]],["p2",[]]],)"
      R"("Unknown":{"deep":[[[{"a":[1e999,-0.5,true,null]}]]]},"fw_enforced_policy":"fw")");
  auto read = read_record_json<Virtual>(full_object);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->description, "d ");
  EXPECT_EQ(read->profiles, (std::vector<Profile>{{"http", "all"}, {"tcp", std::nullopt}}));
  EXPECT_EQ(read->persist, (std::optional<Persistence>(Persistence{"cookie", std::nullopt})));
  EXPECT_EQ(read->snat, (Snat{"automap", ""}));
  EXPECT_EQ(read->policies, (std::vector<PolicyPair>{{"p1", {"x", "y"}}, {"p2", {}}}));
  EXPECT_TRUE(read->vlans_enabled);
  EXPECT_EQ(read->fw_enforced_policy, std::optional<std::string>("fw"));

  // The same record as an array of its 23 values in key order.
  const std::string full_array =
      R"(["v","d","d ","","tcp",null,null,[{"name":"http","context":"all"},["tcp"]],{"name":"cookie"},)"
      R"(null,"m","/Common/p",["automap"],"","",["a","b"],true,"",false,[],[["p1",["x","y"]],["p2",[]]],)"
      R"("fw",[]])";
  // Both forms must give the same record, field for field.
  auto positional = read_record_json<Virtual>(full_array);
  ASSERT_TRUE(positional) << positional.error().message;
  EXPECT_EQ(*positional, *read);
  // Worked: dropping the final bracket and appending ,[]] adds a 24th value. Its first byte sits
  // at full_array.size() + 1, where trailing characters is reported.
  EXPECT_EQ(message_of(&read_record_json<Virtual>, full_array.substr(0, full_array.size() - 1) + ",[]]"),
            "trailing characters at line 1 column " + std::to_string(full_array.size() + 1));
}

TEST(JsonText, RecordsOfEveryClass) {
  // Keys match by case, so Ratio is skipped and ratio keeps its default of 1. fqdn then defaults
  // to disabled and none, but an explicit null is refused.
  auto member = read_record_json<PoolMember>(R"({"name":"m1","Ratio":5})");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->ratio, 1);
  EXPECT_EQ(member->fqdn, (MemberFqdn{"disabled", "none"}));
  EXPECT_EQ(message_of(&read_record_json<PoolMember>, R"({"name":"m","fqdn":null})"),
            "invalid type: null, expected struct MemberFqdn at line 1 column 23");
  // Unlike Snat, an empty array reads as a MemberFqdn with both fields empty.
  auto fqdn = read_record_json<MemberFqdn>("[]");
  ASSERT_TRUE(fqdn);
  EXPECT_EQ(*fqdn, (MemberFqdn{"", ""}));

  // Members may mix the array and object forms. The name keeps its blanks, and lb_mode and
  // partition fall back to round-robin and Common.
  auto pool = read_record_json<Pool>(R"({"name":" p ","members":[["m1"],{"name":"m2","ratio":3}]})");
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->name.text, " p ");
  ASSERT_EQ(pool->members.size(), 2u);
  EXPECT_EQ(pool->members[1].ratio, 3);
  EXPECT_EQ(pool->lb_mode, "round-robin");
  EXPECT_EQ(pool->partition, "Common");
  // The second member object lacks its name, which is reported at that object's closing brace,
  // column 38.
  EXPECT_EQ(message_of(&read_record_json<Pool>, R"({"name":"p","members":[{"name":"a"},{}]})"),
            "missing field `name` at line 1 column 38");

  // Repeated keys inside a records map are accepted, unlike repeated fields: the later value for a
  // replaces the earlier one, leaving one entry per key.
  auto group = read_record_json<DataGroup>(R"({"records":{"a":"1","b":"x","a":"2"},"type":"t"})");
  ASSERT_TRUE(group);
  std::vector<TextMap::Entry> entries(group->records.begin(), group->records.end());
  EXPECT_EQ(entries, (std::vector<TextMap::Entry>{{"a", "2"}, {"b", "x"}}));
  // A positional DataGroup needs all four values, and records must be a map whose values are
  // strings.
  expect_cases(&read_record_json<DataGroup>, {
      {R"(["dg",{},"d"])", "invalid length 3, expected struct DataGroup with 4 elements at line 1 column 13"},
      {R"(["dg",{"a":"1"},"d","string"])", "(read)"},
      {R"({"records":{"a":1},"type":"t"})", "invalid type: integer `1`, expected a string at line 1 column 17"},
      {R"({"records":["a"],"type":"t"})", "invalid type: sequence, expected a map at line 1 column 11"},
      {R"({"records":{"a":"1",},"type":"t"})", "trailing comma at line 1 column 21"},
  });

  // The name keeps its blanks, the members keep repeats and empties, and the third field defaults
  // to empty.
  auto snat_pool = read_record_json<SnatPool>(R"({"name":" /Common/sp ","members":["a","a",""]})");
  ASSERT_TRUE(snat_pool);
  EXPECT_EQ(*snat_pool, (SnatPool{LtmPath{" /Common/sp "}, {"a", "a", ""}, ""}));
  // A partition given only its name gets route domain 0 and an empty description.
  auto partition = read_record_json<Partition>(R"({"name":"Common"})");
  ASSERT_TRUE(partition);
  EXPECT_EQ(*partition, (Partition{"Common", 0, ""}));
}

TEST(JsonSkip, ValuesOfAnyDepthAndTheirSyntaxMessages) {
  // Values under an unknown key are skipped whatever their depth: 100000 nested lists here and
  // 50000 nested objects below both read.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(message_of(&read_record_json<Snat>, under_unknown_key(deep)), "(read)");
  const std::string deep_objects = [] {
    std::string text;
    for (int i = 0; i < 50000; ++i) text += R"({"a":)";
    text += "1";
    for (int i = 0; i < 50000; ++i) text += "}";
    return text;
  }();
  EXPECT_EQ(message_of(&read_record_json<Snat>, under_unknown_key(deep_objects)), "(read)");

  expect_cases(&read_record_json<Snat>, {
      {under_unknown_key("1e999"), "(read)"},
      {under_unknown_key(R"("\ud800")"), "(read)"},
      {under_unknown_key(R"( [ 1 , { "a" : [ ] , "b" : { } } , "c" , -0.5e+3 , null ] )"), "(read)"},
      {under_unknown_key("[1,]"), "expected value at line 1 column 20"},
      {under_unknown_key(R"({"a":1,})"), "key must be a string at line 1 column 24"},
      {under_unknown_key("[1 2]"), "expected `,` or `]` at line 1 column 20"},
      {under_unknown_key(R"({"a" 1})"), "expected `:` at line 1 column 22"},
      {under_unknown_key("{1:2}"), "key must be a string at line 1 column 18"},
      {under_unknown_key(R"({"a":1 "b":2})"), "expected `,` or `}` at line 1 column 24"},
      {under_unknown_key("[1}"), "expected `,` or `]` at line 1 column 19"},
      {under_unknown_key("tru"), "expected ident at line 1 column 20"},
      {under_unknown_key("\"a\tb\""), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 18"},
      {under_unknown_key(R"("\q")"), "invalid escape at line 1 column 19"},
      {under_unknown_key(R"("\u12x4")"), "invalid escape at line 1 column 22"},
      {under_unknown_key("01"), "invalid number at line 1 column 18"},
      {under_unknown_key("-x"), "invalid number at line 1 column 18"},
      {under_unknown_key("1.x"), "invalid number at line 1 column 19"},
      {under_unknown_key("1ex"), "invalid number at line 1 column 19"},
      {under_unknown_key(""), "expected value at line 1 column 17"},
      {R"({"type":"a","x":1.)", "invalid number at line 1 column 18"},
      {R"({"type":"a","x":1e)", "invalid number at line 1 column 18"},
      {R"({"type":"a","x":1e+)", "invalid number at line 1 column 19"},
      {R"({"type":"a","x":-)", "EOF while parsing a value at line 1 column 17"},
      {R"({"type":"a","x":)", "EOF while parsing a value at line 1 column 16"},
      {R"({"type":"a","x":[)", "EOF while parsing a list at line 1 column 17"},
      {R"({"type":"a","x":[1,)", "EOF while parsing a value at line 1 column 19"},
      {R"({"type":"a","x":{)", "EOF while parsing an object at line 1 column 17"},
      {R"({"type":"a","x":{"a":1)", "EOF while parsing an object at line 1 column 22"},
      {R"({"type":"a","x":{"a":1,)", "EOF while parsing a value at line 1 column 23"},
      {R"({"type":"a","x":"ab)", "EOF while parsing a string at line 1 column 19"},
      {R"({"type":"a","x" 5})", "expected `:` at line 1 column 17"},
      // A malformed value under an unknown key is reported ahead of a missing key.
      {R"({"x":[,],"pool":"p"})", "expected value at line 1 column 7"},
  });
}

// Every case of the JSON conformance suite, embedded as the value of a key that Snat does
// not have: the accepted ones are skipped, the refused ones fail with a message of the reader.
TEST(JsonConformance, SkippingOfUnknownValues) {
  // QARN_SOURCE_DIR is pasted as a string literal before the relative path, so the suite is found
  // in the source tree whatever the working directory.
  const std::filesystem::path dir(QARN_SOURCE_DIR "/qarn/tests/data/conformance/test_parsing");
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the conformance suite is not at " << dir;
  // The reader's syntax messages with their position suffix removed; every refused case must fail
  // with one of these.
  const std::vector<std::string_view> messages{
      "EOF while parsing a list", "EOF while parsing an object", "EOF while parsing a string",
      "EOF while parsing a value", "expected `:`", "expected `,` or `]`", "expected `,` or `}`",
      "expected ident", "expected value", "invalid escape", "invalid number",
      "number out of range", "control character (\\u0000-\\u001F) found while parsing a string",
      "key must be a string", "lone leading surrogate in hex escape", "trailing comma",
      "trailing characters", "unexpected end of hex escape"};
  int accepted = 0;
  int refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;  // the suite's LICENSE
    std::ifstream file(entry.path(), std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << entry.path();
    // Read as raw bytes, so the suite's encodings and line ends reach the reader unchanged.
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each case becomes the value of x and so passes through the skipping of unknown values. A
    // case counts as accepted only if the whole wrapper reads.
    auto result = read_record_json<Snat>(under_unknown_key(content));
    // Files named y_ must read and files named n_ must fail. Any other prefix is read, but its
    // result is neither checked nor counted.
    if (name.starts_with("y_")) {
      EXPECT_TRUE(result) << name << ": " << result.error().message;
      ++accepted;
    } else if (name.starts_with("n_")) {
      ++refused;
      if (result) {
        ADD_FAILURE() << name << " was accepted";
        continue;
      }
      const std::string& message = result.error().message;
      // rfind takes the last suffix, so the bare message stays whole.
      const std::size_t suffix = message.rfind(" at line ");
      ASSERT_NE(suffix, std::string::npos) << name << ": " << message;
      const std::string_view bare = std::string_view(message).substr(0, suffix);
      EXPECT_NE(std::find(messages.begin(), messages.end(), bare), messages.end())
          << name << ": " << message;
    }
  }
  // Every case of the copy is run: a file lost from it fails here.
  EXPECT_EQ(accepted, 95);
  EXPECT_EQ(refused, 188);
}

}  // namespace
}  // namespace qarn
