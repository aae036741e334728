// Reading records from TOML documents: which items feed which form and kind, how an
// unexpected item is described, where each failure points, and the whole rendered text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "formats/toml_reader.hpp"
#include "formats/toml_writer.hpp"
#include "reader_test_support.hpp"

namespace qarn {
namespace {

using testing::Case;
using testing::expect_cases;
using testing::message_of;

// The rendered failure for a one-line excerpt: line L, column C, the line, C-1 blanks and
// the carets, the message.
std::string rendered(int line, int column, std::string_view shown, int carets, std::string_view message) {
  const std::string number = std::to_string(line);
  const std::string gutter(number.size() + 1, ' ');
  std::string out = "TOML parse error at line " + number + ", column " + std::to_string(column) + "\n";
  out += gutter + "|\n";
  out += number + " | " + std::string(shown) + "\n";
  // The caret row has the column count in blanks after the bar, one of which matches the blank in
  // " | ". For column 1 that gives "  | ^", so the first caret sits under the first character of
  // the shown line.
  out += gutter + "|" + std::string(static_cast<std::size_t>(column), ' ') +
         std::string(static_cast<std::size_t>(carets), '^') + "\n";
  out += std::string(message) + "\n";
  return out;
}

constexpr std::string_view kVirtualKeys =
    "name = 'v'\ndestination = 'd'\nip-protocol = 'tcp'\nmask = 'm'\n";

TEST(TomlText, EmptyAndUnknownKeysFailAtTheRoot) {
  EXPECT_EQ(message_of(&read_record_toml<Virtual>, ""),
            "TOML parse error at line 1, column 1\n"
            "  |\n"
            "1 | \n"
            "  | ^\n"
            "missing field `name`\n");
  // The carets cover all 12 bytes of "name = 'vs1'", the only root value.
  EXPECT_EQ(message_of(&read_record_toml<Virtual>, "name = 'vs1'\n"),
            "TOML parse error at line 1, column 1\n"
            "  |\n"
            "1 | name = 'vs1'\n"
            "  | ^^^^^^^^^^^^\n"
            "missing field `destination`\n");
  expect_cases(&read_record_toml<Virtual>, {
      // The carets stop at the end of the last root value, or at the end of the first line.
      {"Name = 'v'  # a comment\n", rendered(1, 1, "Name = 'v'  # a comment", 10, "missing field `name`")},
      {"x = 1\ny = [1,\n 2]\n", rendered(1, 1, "x = 1", 5, "missing field `name`")},
      // Values under headers are not the root's: the root ends before the first header.
      {"x = 1\n[t]\nname = 'v'\n", rendered(1, 1, "x = 1", 5, "missing field `name`")},
      {"[t]\nname = 'v'\n", rendered(1, 1, "[t]", 1, "missing field `name`")},
      {"\xEF\xBB\xBFx = 1\n", rendered(1, 1, "\xEF\xBB\xBFx = 1", 8, "missing field `name`")},
  });
  // MemberFqdn needs no field, so even an empty document reads, leaving both strings empty.
  auto fqdn = read_record_toml<MemberFqdn>("");
  ASSERT_TRUE(fqdn);
  EXPECT_EQ(fqdn->autopopulate, "");
  EXPECT_EQ(fqdn->name, "");
  // Without a final newline the carets still cover the five bytes of "a = 1".
  EXPECT_EQ(message_of(&read_record_toml<Ltm>, "a = 1"), rendered(1, 1, "a = 1", 5, "missing field `partitions`"));
}

// When a document both breaks TOML syntax and lacks required keys, only the syntax fault is
// reported.
TEST(TomlText, ParseErrorsComeFirst) {
  // Both a syntax fault and missing keys: the syntax fault is reported.
  EXPECT_EQ(message_of(&read_record_toml<Virtual>, "name = 'v'\nname = 'w'\n"),
            rendered(2, 1, "name = 'w'", 1, "duplicate key `name` in document root"));
  // Column 5 is the bare word y: it is not a value, so the reader asks for a quote there.
  EXPECT_EQ(message_of(&read_record_toml<Virtual>, "x = y\n"),
            rendered(1, 5, "x = y", 1, "invalid string\nexpected `\"`, `'`"));
}

// The ratio of a PoolMember is a u16. Every TOML integer notation that lands in 0..65535 is
// accepted, and every other kind of value or number is refused.
TEST(TomlText, IntegersInA16BitField) {
  const auto member = [](std::string_view value) {
    return "name = 'm'\nratio = " + std::string(value) + "\n";
  };
  // A failed read yields -1, which no u16 can hold, so a failure can never pass one of the
  // equalities below by accident.
  const auto ratio_of = [&](std::string_view value) -> int {
    auto read = read_record_toml<PoolMember>(member(value));
    EXPECT_TRUE(read) << value << (read ? "" : read.error().message);
    return read ? read->ratio : -1;
  };
  EXPECT_EQ(ratio_of("0"), 0);
  EXPECT_EQ(ratio_of("+7"), 7);
  // A negative sign on zero is accepted, because only the resulting value is range-checked. "-1"
  // is refused further down.
  EXPECT_EQ(ratio_of("-0"), 0);
  EXPECT_EQ(ratio_of("65_535"), 65535);
  EXPECT_EQ(ratio_of("0x10"), 16);
  // Hex digits may be in either case and may be split by underscores: 0xffff is 65535.
  EXPECT_EQ(ratio_of("0xfF_fF"), 65535);
  EXPECT_EQ(ratio_of("0o17"), 15);
  EXPECT_EQ(ratio_of("0b1_0000"), 16);
  // The value starts at column 9, after the 8 bytes of "ratio = ", and one caret is drawn per byte
  // of the value. For "'5'" that is 3 carets, including the quotes.
  const auto fails = [&](std::string_view value, std::string_view message) {
    const std::string line = "ratio = " + std::string(value);
    return Case{member(value), rendered(2, 9, line, static_cast<int>(value.size()), message)};
  };
  // The message shows the value as parsed, not as written. For example, 0x1_0000 appears as the
  // decimal 65536, floats are spelled out in full without an exponent, and a bare time is reported
  // as a map.
  expect_cases(&read_record_toml<PoolMember>, {
      fails("-1", "invalid value: integer `-1`, expected u16"),
      fails("70000", "invalid value: integer `70000`, expected u16"),
      fails("65536", "invalid value: integer `65536`, expected u16"),
      fails("0x1_0000", "invalid value: integer `65536`, expected u16"),
      fails("-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u16"),
      fails("9223372036854775807", "invalid value: integer `9223372036854775807`, expected u16"),
      fails("1.0", "invalid type: floating point `1.0`, expected u16"),
      fails("5e0", "invalid type: floating point `5.0`, expected u16"),
      fails("1e22", "invalid type: floating point `10000000000000000000000.0`, expected u16"),
      fails("1e23", "invalid type: floating point `100000000000000000000000.0`, expected u16"),
      fails("-1.5e300", "invalid type: floating point `-15" + std::string(299, '0') + ".0`, expected u16"),
      fails("1e-7", "invalid type: floating point `0.0000001`, expected u16"),
      fails("-2.5E-3", "invalid type: floating point `-0.0025`, expected u16"),
      fails("0.1", "invalid type: floating point `0.1`, expected u16"),
      fails("-0.0", "invalid type: floating point `-0.0`, expected u16"),
      fails("inf", "invalid type: floating point `inf`, expected u16"),
      fails("-inf", "invalid type: floating point `-inf`, expected u16"),
      fails("-nan", "invalid type: floating point `NaN`, expected u16"),
      fails("true", "invalid type: boolean `true`, expected u16"),
      fails("'5'", "invalid type: string \"5\", expected u16"),
      fails("[]", "invalid type: sequence, expected u16"),
      fails("{}", "invalid type: map, expected u16"),
      fails("07:32:00", "invalid type: map, expected u16"),
  });
  // Beyond 64 bits the parse itself fails, before any record rule.
  EXPECT_EQ(message_of(&read_record_toml<PoolMember>, member("9223372036854775808")),
            rendered(2, 9, "ratio = 9223372036854775808", 1,
                     "invalid integer\nnumber too large to fit in target type"));
}

// Each kind of TOML value is checked against fields of each shape. The message names the kind
// found and the kind expected, and the carets cover the offending value.
TEST(TomlText, ValueKindsAndTheirDescriptions) {
  const std::string keys(kVirtualKeys);
  // Worked example: "description = 1.5" has its value at column 15, after 14 bytes, with 3 carets
  // for "1.5".
  const auto at_line5 = [&](std::string_view line, int column, int carets, std::string_view message) {
    return Case{keys + std::string(line) + "\n", rendered(5, column, line, carets, message)};
  };
  // A Profile or Snat may be given as a table or as a positional array. Because of this, an array
  // of the wrong length is reported with the element count the struct takes. A policy must be a
  // two-element tuple whose second element is a sequence.
  expect_cases(&read_record_toml<Virtual>, {
      {"name = 5\n", rendered(1, 8, "name = 5", 1, "invalid type: integer `5`, expected a string")},
      at_line5("description = 1.5", 15, 3, "invalid type: floating point `1.5`, expected a string"),
      at_line5("description = false", 15, 5, "invalid type: boolean `false`, expected a string"),
      at_line5("description = ['a']", 15, 5, "invalid type: sequence, expected a string"),
      at_line5("description = {a = 'b'}", 15, 9, "invalid type: map, expected a string"),
      at_line5("creation-time = 1979-05-27T07:32:00Z", 17, 20, "invalid type: map, expected a string"),
      at_line5("fw_enforced_policy = 3", 22, 1, "invalid type: integer `3`, expected a string"),
      at_line5("disabled = 'yes'", 12, 5, "invalid type: string \"yes\", expected a boolean"),
      at_line5("vlans = 'v'", 9, 3, "invalid type: string \"v\", expected a sequence"),
      at_line5("vlans = ['a', 2]", 15, 1, "invalid type: integer `2`, expected a string"),
      at_line5("profiles = {name = 'p'}", 12, 12, "invalid type: map, expected a sequence"),
      at_line5("profiles = [5]", 13, 1, "invalid type: integer `5`, expected struct Profile"),
      at_line5("profiles = [[]]", 13, 2, "invalid length 0, expected struct Profile with 2 elements"),
      at_line5("profiles = [{context = 'c'}]", 13, 15, "missing field `name`"),
      at_line5("persist = 'p'", 11, 3, "invalid type: string \"p\", expected struct Persistence"),
      at_line5("policies = 'p'", 12, 3, "invalid type: string \"p\", expected a sequence"),
      at_line5("policies = ['p']", 13, 3, "invalid type: string \"p\", expected a tuple of size 2"),
      at_line5("policies = [['p']]", 13, 5, "invalid length 1, expected a tuple of size 2"),
      at_line5("policies = [[]]", 13, 2, "invalid length 0, expected a tuple of size 2"),
      at_line5("policies = [['p', 'q']]", 19, 3, "invalid type: string \"q\", expected a sequence"),
      // String contents are shown with escapes for what cannot be shown plainly.
      at_line5(R"(disabled = "a\"b\\c\n\t\u0000\u0007\u0301é")", 12, 33,
               R"(invalid type: string "a\"b\\c\n\t\0\u{7}\u{301}é", expected a boolean)"),
  });

  // A single document mixes forms: one profile as a table and one as a two-element array. The
  // second policy carries a third element after the pair, and the read still succeeds.
  auto read = read_record_toml<Virtual>(keys +
                                "creation-time = '2020'\nfallback-persistence = ''\n"
                                "profiles = [{name = 'p'}, ['q', 'c']]\npersist = {name = 'x'}\n"
                                "vlans = []\nvlans_enabled = true\n"
                                "policies = [['p', ['a', 'b']], ['q', [], 'extra']]\n");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->creation_time, "2020");
  // The key fallback-persistence fills this field; an empty string is kept as given.
  EXPECT_EQ(read->fallback_persistance, "");
  // The document has no key for this optional, so it stays empty.
  EXPECT_FALSE(read->last_modified_time);
  ASSERT_EQ(read->profiles.size(), 2u);
  EXPECT_EQ(read->profiles[1].name, "q");
  // The second element of the positional profile becomes the context.
  EXPECT_EQ(read->profiles[1].context, "c");
  ASSERT_TRUE(read->persist);
  EXPECT_EQ(read->persist->name, "x");
  EXPECT_TRUE(read->vlans_enabled);
  ASSERT_EQ(read->policies.size(), 2u);
  EXPECT_EQ(read->policies[0], (PolicyPair{"p", {"a", "b"}}));
  // The trailing 'extra' was dropped, and the empty array read as an empty list.
  EXPECT_EQ(read->policies[1], (PolicyPair{"q", {}}));
}

// String fields receive the decoded content, not the source text.
TEST(TomlText, StringsAreStoredAsTheirContent) {
  // In the basic multi-line string, a backslash at the end of a line removes the newline and the
  // blanks after it, giving "lineone". The literal string drops the newline right after its
  // opening quotes. The unknown key x may hold any nesting, even a date.
  auto read = read_record_toml<Snat>(
      "type = \"\"\"\nline\\\n   one\"\"\"\npool = ''' p\r\n'''\nx = [[[{a = 1979-05-27}]]]\n");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->type, "lineone");
  EXPECT_EQ(read->pool, " p\n");  // the reader ends every line of a multi-line string with LF
  // A quoted key is the same key as the bare one.
  auto quoted = read_record_toml<Snat>("\"type\" = 'a'\n'pool' = 'b'\n");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->type, "a");
  EXPECT_EQ(quoted->pool, "b");
  // Neither "Type" nor "type " matches the field: keys match exactly, in case and in spacing. The
  // root carets again stop at the end of the first line, after 10 bytes.
  EXPECT_EQ(message_of(&read_record_toml<Snat>, "Type = 'a'\n\"type \" = 'b'\n"),
            rendered(1, 1, "Type = 'a'", 10, "missing field `type`"));
}

// A TOML date-time reaches the record as a one-key table. A record therefore sees it as a table
// missing its fields, while a map sees one entry.
TEST(TomlText, DateTimesAsTextsRecordsAndMaps) {
  const std::string keys(kVirtualKeys);
  // Where a record is wanted, a date-time is a table whose one key no record has.
  EXPECT_EQ(message_of(&read_record_toml<Virtual>, keys + "source-address-translation = 1979-05-27\n"),
            rendered(5, 30, "source-address-translation = 1979-05-27", 10, "missing field `type`"));
  // MemberFqdn needs no field, and the date-time's lone key is not one of its fields, so the read
  // succeeds with both strings empty.
  auto member = read_record_toml<PoolMember>("name = 'm'\nfqdn = 1979-05-27T07:32:00Z\n");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->fqdn.autopopulate, "");
  EXPECT_EQ(member->fqdn.name, "");
  // A time inside an array of members becomes a table without name. The carets cover its 8 bytes,
  // starting at column 12.
  EXPECT_EQ(message_of(&read_record_toml<Pool>, "name = 'p'\nmembers = [07:32:00]\n"),
            rendered(2, 12, "members = [07:32:00]", 8, "missing field `name`"));

  // Where a map is wanted, the date-time is its one value, written as text.
  const std::vector<std::pair<std::string, std::string>> dates = {
      {"1979-05-27", "1979-05-27"},
      {"07:32:00", "07:32:00"},
      {"1979-05-27 07:32:00.999000", "1979-05-27T07:32:00.999"},
      {"1979-05-27T07:32:00.000", "1979-05-27T07:32:00"},
      {"1979-05-27t00:32:00-07:00", "1979-05-27T00:32:00-07:00"},
      {"1979-05-27T07:32:00z", "1979-05-27T07:32:00Z"},
      {"1979-05-27T07:32:00+00:00", "1979-05-27T07:32:00+00:00"},
  };
  // Each date must yield exactly one entry, under the same private key.
  for (const auto& [written, text] : dates) {
    auto group = read_record_toml<DataGroup>("type = 't'\nrecords = " + written + "\n");
    ASSERT_TRUE(group) << written;
    ASSERT_EQ(group->records.size(), 1u) << written;
    EXPECT_EQ(group->records.begin()->first, "$__toml_private_datetime");
    EXPECT_EQ(group->records.begin()->second, text);
  }
}

// A dotted key, an inline table, a section and a positional array all fill the same Snat. Failures
// inside them point at different places.
TEST(TomlText, DottedKeysSectionsAndInlineTablesAreOneTable) {
  const std::string keys(kVirtualKeys);
  for (const std::string& snat : {
           // In the positional form only the first two elements are read. 'ignored' and 4 are
           // never checked, so a wrong kind there still reads.
           std::string("source-address-translation.type = 'a'\nsource-address-translation.pool = 'p'\n"),
           std::string("source-address-translation = {type = 'a', pool = 'p'}\n"),
           std::string("source-address-translation = ['a', 'p', 'ignored', 4]\n"),
           std::string("[source-address-translation]\ntype = 'a'\npool = 'p'\n"),
       }) {
    auto read = read_record_toml<Virtual>(keys + snat);
    ASSERT_TRUE(read) << snat << read.error().message;
    EXPECT_EQ(read->snat, (Snat{"a", "p"})) << snat;
  }
  expect_cases(&read_record_toml<Virtual>, {
      // A section without the key points at its header.
      {keys + "[source-address-translation]\npool = 'p'\n",
       rendered(5, 1, "[source-address-translation]", 28, "missing field `type`")},
      {keys + "[source-address-translation]\npool = 'p'\n[source-address-translation.type]\nx = 1\n",
       rendered(7, 1, "[source-address-translation.type]", 33, "invalid type: map, expected a string")},
      {keys + "\n[source-address-translation]\n",
       rendered(6, 1, "[source-address-translation]", 28, "missing field `type`")},
      // A table made by dotted keys alone has no span: its key is shown.
      {keys + "source-address-translation.pool = 'p'\n",
       rendered(5, 1, "source-address-translation.pool = 'p'", 26, "missing field `type`")},
      {keys + "[source-address-translation.x]\n",
       rendered(5, 2, "[source-address-translation.x]", 26, "missing field `type`")},
      {keys + "\"name\".x = 1\n",
       rendered(5, 1, "\"name\".x = 1", 1, "dotted key `name` attempted to extend non-table type (string)")},
      {"name.x = 1\n", rendered(1, 1, "name.x = 1", 4, "invalid type: map, expected a string")},
      {keys + "source-address-translation = {pool = 'p'}\n",
       rendered(5, 30, "source-address-translation = {pool = 'p'}", 12, "missing field `type`")},
      {keys + "source-address-translation = []\n",
       rendered(5, 30, "source-address-translation = []", 2,
                "invalid length 0, expected struct Snat with 2 elements")},
      {keys + "source-address-translation = {type = {}}\n",
       rendered(5, 38, "source-address-translation = {type = {}}", 2, "invalid type: map, expected a string")},
  });
}

// Each [[virtual_servers]] header starts a new element. Its [virtual_servers.…] and
// [[virtual_servers.profiles]] headers that follow attach to that latest element.
TEST(TomlText, ArraysOfTablesAndLongArrays) {
  const std::string ltm_lists =
      "partitions = []\npools = []\nsnat_pools = []\ndata_groups = []\n";
  // The first server has a section-form snat and two profiles. The second has neither, so its
  // profiles stay empty.
  auto read = read_record_toml<Ltm>(ltm_lists +
                            "[[virtual_servers]]\nname = 'a'\ndestination = 'd'\nip-protocol = 't'\n"
                            "mask = 'm'\n[virtual_servers.source-address-translation]\ntype = 's'\n"
                            "[[virtual_servers.profiles]]\nname = 'p1'\n[[virtual_servers.profiles]]\n"
                            "name = 'p2'\ncontext = 'c'\n"
                            "[[virtual_servers]]\nname = 'b'\ndestination = 'd'\nip-protocol = 't'\n"
                            "mask = 'm'\n");
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->virtual_servers.size(), 2u);
  EXPECT_EQ(read->virtual_servers[0].snat.type, "s");
  ASSERT_EQ(read->virtual_servers[0].profiles.size(), 2u);
  EXPECT_EQ(read->virtual_servers[0].profiles[1].context, "c");
  EXPECT_EQ(read->virtual_servers[1].name.text, "b");
  EXPECT_TRUE(read->virtual_servers[1].profiles.empty());

  // Positional elements: 23 values read and the rest ignored, or too few.
  std::string long_array = "virtual_servers = [['n', 'd', '', '', 'tcp', 'c', 'l', [], {name = 'p'}, "
                           "'f', 'm', 'pool', ['snat'], 'ta', 'tp', ['v'], true, 's', false, [], [], "
                           "'fw', [], {x = 1}, 'never looked at', 5, 6, 7]]\n";
  auto positional = read_record_toml<Ltm>(ltm_lists + long_array);
  ASSERT_TRUE(positional) << positional.error().message;
  const Virtual& vs = positional->virtual_servers.at(0);
  EXPECT_EQ(vs.ip_protocol, "tcp");
  EXPECT_EQ(vs.creation_time, "c");
  EXPECT_EQ(vs.persist->name, "p");
  EXPECT_EQ(vs.snat.type, "snat");
  EXPECT_EQ(vs.fw_enforced_policy, "fw");
  // The seventeenth element, true, becomes vlans_enabled.
  EXPECT_TRUE(vs.vlans_enabled);

  // The first case points at the inner array from column 20, with 10 carets for "['a', 'b']". A
  // failure inside the second member of the nested array of tables points at its own line, 12.
  expect_cases(&read_record_toml<Ltm>, {
      {ltm_lists + "virtual_servers = [['a', 'b']]\n",
       rendered(5, 20, "virtual_servers = [['a', 'b']]", 10,
                "invalid length 4, expected struct Virtual with 23 elements")},
      {ltm_lists + "virtual_servers = 5\n",
       rendered(5, 19, "virtual_servers = 5", 1, "invalid type: integer `5`, expected a sequence")},
      // An element of an array of tables that fails points at its header.
      {ltm_lists + "[[virtual_servers]]\nname = 'a'\n",
       rendered(5, 1, "[[virtual_servers]]", 19, "missing field `destination`")},
      {"partitions = []\nvirtual_servers = []\nsnat_pools = []\ndata_groups = []\n"
       "[[pools]]\nname = 'p'\n[[pools.members]]\nname = 'm'\nratio = 1\n"
       "[[pools.members]]\nname = 'n'\nfqdn = {name = 3}\n",
       rendered(12, 16, "fqdn = {name = 3}", 1, "invalid type: integer `3`, expected a string")},
      {"partitions = [[]]\n", rendered(1, 15, "partitions = [[]]", 2,
                                       "invalid length 0, expected struct Partition with 3 elements")},
  });

  // An array of tables where a single record is wanted: the positional form.
  EXPECT_EQ(message_of(&read_record_toml<PoolMember>, "name = 'm'\n[[fqdn]]\nname = 'x'\n"),
            rendered(2, 1, "[[fqdn]]", 8, "invalid type: map, expected a string"));

  // Positional members may stop early: the first gives only name, a second string and priority
  // group 5, and takes defaults for the rest. The second gives nine elements; its sixth is a
  // positional fqdn and its eighth the ratio, 7.
  auto pool = read_record_toml<Pool>("name = 'p'\nmembers = [['m', 'd', 5], ['n', 'e', 1, 's', 'st', ['auto', 'f'], "
                             "'mon', 7, 'ninth']]\n");
  ASSERT_TRUE(pool) << pool.error().message;
  ASSERT_EQ(pool->members.size(), 2u);
  EXPECT_EQ(pool->members[0].priority_group, 5);
  EXPECT_EQ(pool->members[0].ratio, 1);
  // Defaults filled in for the elements not given: ratio 1, monitor "default", fqdn {"disabled",
  // "none"}.
  EXPECT_EQ(pool->members[0].monitor, "default");
  EXPECT_EQ(pool->members[0].fqdn, (MemberFqdn{"disabled", "none"}));
  EXPECT_EQ(pool->members[1].fqdn, (MemberFqdn{"auto", "f"}));
  EXPECT_EQ(pool->members[1].ratio, 7);
}

TEST(TomlText, RecordsOfEveryClass) {
  // default-route-domain fills rd, and hex 0x10 gives 16. Blanks inside the description are kept.
  auto partition = read_record_toml<Partition>("name = 'Common'\ndefault-route-domain = 0x10\ndescription = ' d '\n");
  ASSERT_TRUE(partition);
  EXPECT_EQ(partition->rd, 16);
  EXPECT_EQ(partition->description, " d ");

  auto profile = read_record_toml<Profile>("name = 'p'\n");
  ASSERT_TRUE(profile);
  // Without a context key the optional stays empty.
  EXPECT_FALSE(profile->context);

  auto snat_pool = read_record_toml<SnatPool>("name = ' /C/s '\nmembers = ['a', 'b']\n");
  ASSERT_TRUE(snat_pool);
  EXPECT_EQ(snat_pool->name.text, " /C/s ");
  EXPECT_EQ(snat_pool->members, (std::vector<std::string>{"a", "b"}));
  // No partition key was written, so partition stays an empty string, unlike Pool below, which
  // defaults to "Common".
  EXPECT_EQ(snat_pool->partition, "");

  // The records keep the order of the document.
  auto group = read_record_toml<DataGroup>(
      "name = 'g'\ntype = 'string'\n[records]\nzeta = 'z'\n\"10.0.0.1\" = ''\nalpha = 'a'\n");
  ASSERT_TRUE(group) << group.error().message;
  std::vector<std::string> keys;
  for (const auto& entry : group->records) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "10.0.0.1", "alpha"}));

  auto pool = read_record_toml<Pool>("name = 'p'\n");
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->lb_mode, "round-robin");
  EXPECT_EQ(pool->partition, "Common");

  expect_cases(&read_record_toml<DataGroup>, {
      {"name = 'g'\n", rendered(1, 1, "name = 'g'", 10, "missing field `type`")},
      {"type = 't'\nrecords = ['a']\n",
       rendered(2, 11, "records = ['a']", 5, "invalid type: sequence, expected a map")},
      {"type = 't'\n[records]\n10.0.0.1 = 'x'\n",
       rendered(3, 1, "10.0.0.1 = 'x'", 2, "invalid type: map, expected a string")},
      {"type = 't'\nrecords = {a = 1}\n",
       rendered(2, 16, "records = {a = 1}", 1, "invalid type: integer `1`, expected a string")},
  });
  expect_cases(&read_record_toml<Partition>, {
      {"name = 'p'\ndefault-route-domain = -1\n",
       rendered(2, 24, "default-route-domain = -1", 2, "invalid value: integer `-1`, expected u16")},
  });
  expect_cases(&read_record_toml<SnatPool>, {
      {"members = 'a'\n", rendered(1, 11, "members = 'a'", 3, "invalid type: string \"a\", expected a sequence")},
  });
}

// Columns count characters, while carets count bytes. A shown line ends at its LF, so a CR before
// it stays visible.
TEST(TomlText, LinesColumnsAndCarets) {
  const std::string keys(kVirtualKeys);
  expect_cases(&read_record_toml<Virtual>, {
      // CRLF: the carriage return stays part of the shown line.
      {"name = 'v'\r\ndestination = 'd'\r\nip-protocol = 'tcp'\r\nmask = 5\r\n",
       rendered(4, 8, "mask = 5\r", 1, "invalid type: integer `5`, expected a string")},
      {"a = 1\r\n", rendered(1, 1, "a = 1\r", 5, "missing field `name`")},
      // Columns count characters, not bytes.
      {keys + "vlans = [\"é\", 5]\n",
       rendered(5, 15, "vlans = [\"é\", 5]", 1, "invalid type: integer `5`, expected a string")},
      {keys + "vlans = 'ü'\n",
       rendered(5, 9, "vlans = 'ü'", 4, "invalid type: string \"ü\", expected a sequence")},
      // A span over several lines: carets to its end, but no more than the shown line has
      // bytes, even where they run past the line's end.
      {keys + "vlans = '''\nab'''\n",
       rendered(5, 9, "vlans = '''", 9, "invalid type: string \"ab\", expected a sequence")},
      {keys + "disabled = [\n 1, 2 ]\n",
       rendered(5, 12, "disabled = [", 9, "invalid type: sequence, expected a boolean")},
  });
  // A line number of two digits widens the gutter.
  std::string many = keys;
  for (int i = 0; i < 6; ++i) many.append("x").append(std::to_string(i)).append(" = 0\n");
  many += "disabled = 0\n";
  EXPECT_EQ(message_of(&read_record_toml<Virtual>, many),
            "TOML parse error at line 11, column 12\n"
            "   |\n"
            "11 | disabled = 0\n"
            "   |            ^\n"
            "invalid type: integer `0`, expected a boolean\n");
}

// Random LTM documents in the writer's layout, each line now and then replaced by a form that
// only the document reads (comments, dotted keys, inline tables, other notations of numbers
// and strings), by a value that its kind refuses, or moved, repeated or dropped. Where the
// streaming way reads a record, the loading way reads the same one; where it declines, the
// entry point gives exactly what the loading way gives.
class DocumentMaker {
 public:
  // A fixed seed gives the same run of documents every time.
  explicit DocumentMaker(unsigned seed) : random_(seed) {}

  // Each call builds a fresh list of lines, mutates it and joins it into one text.
  std::string ltm() {
    lines_.clear();
    // In 5% of documents, an unknown root key with a stray value opens the document.
    if (chance(5)) lines_.push_back("unknown = " + stray());
    // An empty list is written inline, before the first section.
    int counts[5];
    const char* keys[5] = {"partitions", "virtual_servers", "pools", "snat_pools", "data_groups"};
    for (int i = 0; i < 5; ++i) {
      // Each list gets 0 to 2 elements. An empty list is usually written inline, sometimes split
      // over two lines; 5% of the time it is left out, so its required key goes missing.
      counts[i] = count(2);
      if (counts[i] == 0 && !chance(5)) lines_.push_back(std::string(keys[i]) + (chance(10) ? " = [\n]" : " = []"));
    }
    // The sections follow in the order of the keys above.
    for (int i = 0; i < counts[0]; ++i) partition();
    for (int i = 0; i < counts[1]; ++i) virtual_server();
    for (int i = 0; i < counts[2]; ++i) pool();
    for (int i = 0; i < counts[3]; ++i) snat_pool();
    for (int i = 0; i < counts[4]; ++i) data_group();
    // Lines moved, repeated or dropped: sections out of order, keys given twice, sections
    // without their required keys.
    for (int i = 0, n = chance(15) ? count(2) + 1 : 0; i < n && !lines_.empty(); ++i) {
      const std::size_t a = random_() % lines_.size();
      const std::size_t b = random_() % lines_.size();
      switch (random_() % 3) {
        case 0: std::swap(lines_[a], lines_[b]); break;
        // The copy of lines_[a] is inserted at b, so a heading or key can appear twice.
        case 1: lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(b), lines_[a]); break;
        default: lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(a)); break;
      }
    }
    // 5% of documents end their lines with CRLF.
    const std::string end = chance(5) ? "\r\n" : "\n";
    std::string text = chance(1) ? "\xEF\xBB\xBF" : "";
    // Each line independently may get two leading blanks (2%) or a trailing blank (1%).
    for (const std::string& line : lines_) text += (chance(2) ? "  " : "") + line + (chance(1) ? " " : "") + end;
    // This drops the final byte. With CRLF endings a bare CR is left at the end.
    if (chance(5) && !text.empty()) text.pop_back();
    return text;
  }

 private:
  // A roll out of 100: chance(5) is true for draws 0..4 and false otherwise.
  bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
  // The result runs from 0 to most inclusive, so count(2) yields 0, 1 or 2.
  int count(int most) { return static_cast<int>(random_() % static_cast<unsigned>(most + 1)); }
  std::string pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + random_() % choices.size());
  }
  // The stray values include well-formed TOML of the wrong kind for most fields, as well as text
  // that is not valid TOML.
  std::string stray() {
    return pick({"1.5", "0x10", "+7", "1_0", "00", "-1", "70000", "1979-05-27", "07:32:00", "inf",
                 "x", "", "{}", "{name = 'n', type = 't'}", "[1, [2, 'a']]", "['a',]", "[ # c\n'a']",
                 "'''m'''", "\"\"\"m\n\"\"\"", "\"a\\q\"", "\"\\uD800\"", "true # c", "truex", "[",
                 "\"unclosed", "'a' 'b'", "[[]]", "[{x = 1}]", "['a', ['b'], 'c']"});
  }
  // 1% of values and 1% of keys are swapped for stray ones. Some replacement keys are quoted
  // spellings of name, which the reader treats as the same key.
  std::string line(std::string key, std::string value) {
    if (chance(1)) value = stray();
    if (chance(1)) key = pick({"Name", "\"name\"", "\"n\\u0061me\"", "'name'", "x.y", "a b", "\"\"", "x"});
    return key + pick({" = ", "=", " =\t"}) + value;
  }
  void add(std::string key, std::string value) {
    // 2% of lines are dropped, leaving required keys missing.
    if (!chance(2)) lines_.push_back(line(std::move(key), std::move(value)));
  }
  void add_stray_line() {
    // The stray lines add comments and headers that reopen or nest tables already in use, or that
    // break the syntax.
    if (chance(2))
      lines_.push_back(pick({"# a comment", "[x]", "[[x]]", "[ virtual_servers ]", "x.y = 1",
                             "[virtual_servers.persist]", "[pools.members.fqdn]", "[data_groups.records]",
                             "name = 'again'", "[[pools.members]]", "[a.b.c.d.e.f.g.h.i]", "\r", "= 1"}));
  }
  std::string text() {
    return pick({"'a'", "\"b c\"", "\"\\\"q\\\" \\t\\u00e9\"", "'C:\\x'", "\"/Common/x\"", "\"\"",
                 "\"\xC3\xA9\"", "\"\\U0001F600\""});
  }
  // 65536 is one past the u16 range, so it is a value the record refuses.
  std::string u16() { return pick({"0", "80", "65535", "65536", "7"}); }
  std::string flag() { return pick({"true", "false"}); }
  std::string texts() {
    std::string out = "[";
    // Every item is followed by a comma, and a trailing comma before ] is valid TOML.
    for (int i = 0, n = count(3); i < n; ++i) out += (chance(20) ? "\n    " : " ") + text() + ",";
    // The size check keeps the opening bracket; only a real trailing comma is removed, half the
    // time.
    if (out.size() > 1 && chance(50)) out.pop_back();
    return out + (chance(20) ? "\n]" : "]");
  }
  void partition() {
    lines_.push_back("[[partitions]]");
    add("name", text());
    add("default-route-domain", u16());
    add("description", text());
    add_stray_line();
  }
  void virtual_server() {
    lines_.push_back("[[virtual_servers]]");
    add("name", text());
    add("destination", text());
    add("ip-protocol", text());
    add("mask", text());
    add("creation-time", text());
    add("vlans", texts());
    add("vlans_enabled", flag());
    std::string policies = "[";
    // Each policy is 0 to 2 arrays. 90% of them have the pair's list and 10% have an extra 'x', so
    // they may have one, two or three elements.
    for (int i = 0, n = count(2); i < n; ++i) {
      policies += '[';
      policies += text();
      if (chance(90)) policies.append(", ").append(texts());
      if (chance(10)) policies += ", 'x'";
      policies += "], ";
    }
    add("policies", policies + "]");
    add_stray_line();
    // These headers follow the server's keys, so they attach to the server just opened.
    for (int i = 0, n = count(2); i < n; ++i) {
      lines_.push_back("[[virtual_servers.profiles]]");
      add("name", text());
      if (chance(50)) add("context", text());
    }
    if (chance(50)) {
      lines_.push_back("[virtual_servers.persist]");
      add("name", text());
      add("default", text());
    }
    if (chance(50)) {
      lines_.push_back("[virtual_servers.source-address-translation]");
      add("type", text());
      add("pool", text());
    }
  }
  void pool() {
    lines_.push_back("[[pools]]");
    add("name", text());
    add("min-active-members", u16());
    add("load-balancing-mode", text());
    add_stray_line();
    for (int i = 0, n = count(2); i < n; ++i) {
      lines_.push_back("[[pools.members]]");
      add("name", text());
      add("priority-group", u16());
      add("ratio", u16());
      if (chance(50)) {
        // A single-table header under the latest member, as the writer lays it out.
        lines_.push_back("[pools.members.fqdn]");
        add("autopopulate", text());
        add("name", text());
      }
    }
  }
  void snat_pool() {
    lines_.push_back("[[snat_pools]]");
    add("name", text());
    add("members", texts());
  }
  void data_group() {
    lines_.push_back("[[data_groups]]");
    add("name", text());
    add("type", text());
    if (chance(70)) {
      lines_.push_back("[data_groups.records]");
      for (int i = 0, n = count(3); i < n; ++i)
        add(pick({"k", "\"10.0.0.1\"", "\"k\"", "\"\\u006b\"", "'l'", "\"\""}), text());
    }
  }

  std::mt19937 random_;
  // This holds the lines of the document being built; it is reset at the start of every call.
  std::vector<std::string> lines_;
};

// Every random document is read by both ways and by the entry point, and the agreement is checked
// by expect_ways_agree. The counts record how often each way succeeded.
TEST(TomlWays, TheStreamingWayReadsWhatTheLoadingWayReads) {
  DocumentMaker maker(20240601);
  int streamed = 0;
  int loaded = 0;
  constexpr int kDocuments = 6000;
  for (int i = 0; i < kDocuments; ++i) {
    const auto outcome = testing::expect_ways_agree<Ltm>(&toml_ways::read_streaming<Ltm>,
                                                        &toml_ways::read_loaded<Ltm>,
                                                        &read_record_toml<Ltm>, maker.ltm());
    streamed += outcome.streamed;
    loaded += outcome.loaded;
  }
  // Each outcome is common enough for the comparison to mean something.
  EXPECT_GT(streamed, kDocuments / 10);
  EXPECT_GT(loaded - streamed, kDocuments / 40);
  EXPECT_GT(kDocuments - loaded, kDocuments / 10) << streamed << " " << loaded;
}

// What the writer makes is what the streaming way is for: every record written reads back
// through it, but for multi-line strings.
TEST(TomlWays, TheWritersTextIsReadByTheStreamingWay) {
  // Each string exercises quoting: empty, blanks, quotes and backslashes, a tab, a newline, triple
  // single quotes, non-ASCII and a control byte, and a dotted-looking text.
  for (const std::string t : {"", " ", "a\"b\\c", "tab\there", "line\nfeed", "'''", "\xC3\xA9\x01", "10.0.0.1"}) {
    SCOPED_TRACE(t);
    Virtual vs;
    vs.name.text = vs.destination.text = vs.pool.text = vs.description = vs.mask = t;
    vs.creation_time = vs.fw_enforced_policy = t;
    vs.profiles = {{t, t}, {t, std::nullopt}};
    vs.persist = Persistence{t, t};
    // The snat type takes "x" instead of an empty t.
    vs.snat = {t.empty() ? "x" : t, t};
    vs.vlans = vs.rules = {t, t};
    vs.vlans_enabled = true;
    vs.policies = {{t, {t, t}}, {t, {}}};
    PoolMember member{{t}, t, 7, t, t, {"enabled", t}, t, 3};
    DataGroup group{{t}, {}, t, t};
    group.records.insert_or_assign(t, t);
    group.records.insert_or_assign("k", t);
    // The second Virtual is default-constructed, so the writer's empty and default fields are
    // covered too.
    const Ltm ltm{{{t, 1, t}}, {vs, Virtual{}}, {Pool{{t}, {member, member}, t, t, 3, t, t}}, {{{t}, {t, t}, t}}, {group}};
    std::string text;
    ASSERT_TRUE(write_record_toml(ltm, text));
    const auto fast = toml_ways::read_streaming<Ltm>(text);
    // Streaming must succeed exactly when t contains no newline, which is the case the writer
    // turns into a multi-line string.
    ASSERT_EQ(fast.has_value(), t.find('\n') == std::string::npos) << text;
    const auto plain = toml_ways::read_loaded<Ltm>(text);
    ASSERT_TRUE(plain) << text << plain.error().message;
    if (fast) {
      // When both ways read the document, the records must be equal.
      EXPECT_EQ(*fast, *plain) << text;
    }
  }
}

// Each of these texts is valid input that the streaming way declines, leaving it to the document.
// They include duplicate keys, comments, dotted keys, multi-line strings, hex, out-of-range and
// float integers, an unknown section, a missing name, a bare CR, a BOM and a run of nine unknown
// keys.
TEST(TomlWays, WhatTheStreamingWayLeavesToTheDocument) {
  for (const std::string text : {
           "name = 'p'\nname = 'q'\n", "name = 'p'\nx = 1\nx = 2\n", "name = 'p' # c\n", "# c\nname = 'p'\n",
           "name.x = 'p'\n", "name = 'p'\nrd = 1\n\"rd\" = 2\n", "name = \"\"\"p\"\"\"\n",
           "name = 'p'\ndefault-route-domain = 0x1\n", "name = 'p'\ndefault-route-domain = 70000\n",
           "name = 'p'\ndefault-route-domain = 1.0\n", "name = 'p'\n[x]\n", "description = 'd'\n",
           "name = 'p'\r", "\xEF\xBB\xBFname = 'p'\n",
           "name = 'p'\na = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nh = 8\ni = 9\n",
       })
    EXPECT_FALSE(toml_ways::read_streaming<Partition>(text)) << text;
  EXPECT_TRUE(toml_ways::read_streaming<Partition>("name = \"p\\u00e9\"\n\n  x = [1, ['a', [true]],\n]\r\ndescription='d'"));
  // A key that only begins like one of the record's is another key.
  const auto longer = toml_ways::read_streaming<Partition>("namex = 'q'\ndescription-x = 'e'\n\"name\" = 'p'\n");
  ASSERT_TRUE(longer);
  // rd and description were never given, so they keep 0 and an empty string.
  EXPECT_EQ(*longer, (Partition{"p", 0, ""}));
  // Two members, each with its fqdn section, all in the writer's order.
  const std::string pools =
      "partitions = []\nvirtual_servers = []\nsnat_pools = []\ndata_groups = []\n"
      "[[pools]]\nname = 'p'\n[[pools.members]]\nname = 'm'\n[pools.members.fqdn]\nname = 'f'\n"
      "[[pools.members]]\nname = 'n'\n[pools.members.fqdn]\nname = 'g'\n";
  EXPECT_TRUE(toml_ways::read_streaming<Ltm>(pools));
  // Valid TOML, but the table named is not open here.
  EXPECT_FALSE(toml_ways::read_streaming<Ltm>(pools + "[pools.x]\n"));
  // [pools.members] opens before any [[pools]] exists, so streaming declines it.
  EXPECT_FALSE(toml_ways::read_streaming<Ltm>("[pools.members]\n" + pools));
}

// The streaming way reads a decimal integer through the parser's own digit and magnitude steps:
// it takes the integer exactly where the document would hold it (and the record take it), as
// the same number, and leaves every other form to the document.
TEST(TomlWays, IntegersAreReadByTheParsersSteps) {
  struct IntegerCase {
    std::string value;
    bool streamed;
  };
  // Underscores are allowed only between digits, and leading zeros are refused, so 00, 01, 1__0
  // and 1_ are invalid TOML. 65536 is valid but outside u16. Hex, sign and float forms are left to
  // the document.
  const std::vector<IntegerCase> cases = {
      {"0", true},        {"65535", true},  {"6_5535", true}, {"1_0_0", true},
      {"65536", false},   {"00", false},    {"01", false},    {"1__0", false},
      {"1_", false},      {"0x10", false},  {"+1", false},    {"1.0", false},
  };
  for (const IntegerCase& c : cases) {
    const std::string text = "name = 'p'\ndefault-route-domain = " + c.value + "\n";
    const auto fast = toml_ways::read_streaming<Partition>(text);
    EXPECT_EQ(fast.has_value(), c.streamed) << text;
    const auto plain = toml_ways::read_loaded<Partition>(text);
    // Only a streamed result is compared; a declined one has nothing to match.
    if (fast) {
      ASSERT_TRUE(plain) << text << plain.error().message;
      EXPECT_EQ(*fast, *plain) << text;
    }
  }
  // Under a key the record does not have, any integer the document holds; none beyond.
  for (const IntegerCase& c : std::vector<IntegerCase>{{"9223372036854775807", true},
                                                       {"9_223_372_036_854_775_807", true},
                                                       {"9223372036854775808", false},
                                                       {"99999999999999999999", false}}) {
    const std::string text = "name = 'p'\nx = " + c.value + "\n";
    EXPECT_EQ(toml_ways::read_streaming<Partition>(text).has_value(), c.streamed) << text;
    EXPECT_EQ(toml_ways::read_loaded<Partition>(text).has_value(), c.streamed) << text;
  }
}

}  // namespace
}  // namespace qarn
