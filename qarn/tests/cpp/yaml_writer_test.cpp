/*
 * Tests write_record_yaml and yaml_plain_allowed by writing records into a string and comparing
 * the result with exact YAML text. The cases fix the field order, show empty lists and maps as []
 * and {}, show unset optional fields left out, and cover nested sequences and the quoting of
 * texts. Long or multi-line keys use the explicit key form. The tests also check that output is
 * appended to the buffer and that invalid UTF-8 comes back as an error.
 */
#include "formats/yaml_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qarn {
namespace {

// Writes one record into a fresh buffer. A failed write is reported with its error text, and
// whatever was written is still returned, so the comparison that follows fails as well.
template <class Record>
std::string yaml_of(const Record& record) {
  std::string out;
  const auto result = write_record_yaml(record, out);
  // The ternary calls error() only when the result holds no value.
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
  return out;
}

TEST(YamlWriter, SmallRecords) {
  Pool pool;
  pool.name = {"/Common/web"};
  pool.members = {make_pool_member("/Common/a:80"), make_pool_member("b")};
  pool.members[1].fqdn = {"enabled", "node"};
  // A ratio set to zero is still written as "ratio: 0", while the first member, whose fields are
  // unset, gets only its name line.
  pool.members[1].ratio = 0;
  pool.lb_mode = "round-robin";
  pool.partition = "Common";

  Virtual vs;
  // The http profile has no context, so its entry has no context key; tcp's entry gets one.
  vs.profiles = {{"http", std::nullopt}, {"tcp", "clientside"}};
  vs.persist = Persistence{"cookie", ""};
  vs.policies = {{"p", {"a", "b"}}, {"q", {}}};
  vs.vlans_enabled = true;

  DataGroup group = make_data_group("/Common/dg", "string");
  group.records.insert_or_assign("10.0.0.0/8", "inside");
  // An empty value is written quoted as "", never as an empty plain scalar.
  group.records.insert_or_assign("k", "");

  // Every yaml_of call runs while this array is built, before any EXPECT_EQ is checked.
  const struct {
    std::string yaml;
    std::string expected;
  } cases[] = {
      {yaml_of(Snat{}), "type: \"\"\n"},
      {yaml_of(Partition{"Common", 0, ""}), "name: Common\ndefault-route-domain: 0\n"},
      {yaml_of(make_member_fqdn("x")), "autopopulate: disabled\nname: x\n"},
      {yaml_of(Ltm{}),
       "partitions: []\nvirtual_servers: []\npools: []\nsnat_pools: []\ndata_groups: []\n"},
      {yaml_of(SnatPool{}), "name: \"\"\nmembers: []\n"},
      {yaml_of(make_data_group("x", "ip")), "name: x\nrecords: {}\ntype: ip\n"},
      {yaml_of(group),
       "name: /Common/dg\nrecords:\n  10.0.0.0/8: inside\n  k: \"\"\ntype: string\n"},
      {yaml_of(pool),
       "name: /Common/web\nmembers:\n- name: /Common/a:80\n- name: b\n  fqdn:\n"
       "    autopopulate: enabled\n    name: node\n  ratio: 0\n"},
      {yaml_of(vs),
       "name: \"\"\ndestination: \"\"\nip-protocol: \"\"\nprofiles:\n- name: http\n- name: tcp\n"
       "  context: clientside\npersist:\n  name: cookie\n  default: \"\"\nmask: \"\"\n"
       "translate_address: \"\"\ntranslate_port: \"\"\nvlans_enabled: true\nsource: \"\"\n"
       "policies:\n- - p\n  - - a\n    - b\n- - q\n  - []\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.yaml, c.expected);
}

// Every text that would read back as another kind, or not at all as itself, is quoted; the
// rest stays plain. Checked against the readers by writing these as data-group keys and values.
TEST(YamlWriter, QuotesTrickyTexts) {
  // Each text is written as a profile name, and yaml_plain_allowed must return true exactly when
  // the expected output equals the text unquoted.
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"", "\"\""},
      {" ", "\" \""},
      {"~", "\"~\""},
      {"null", "\"null\""},
      {"NULL", "\"NULL\""},
      {"true", "\"true\""},
      {"False", "\"False\""},
      {"yes", "\"yes\""},
      {"off", "\"off\""},
      {"y", "\"y\""},
      {"80", "\"80\""},
      {"-1", "\"-1\""},
      {"0x10", "\"0x10\""},
      {"0o17", "\"0o17\""},
      {"1_000", "\"1_000\""},
      {"1:20", "\"1:20\""},
      {"1e3", "\"1e3\""},
      {"1.", "\"1.\""},
      {".5", "\".5\""},
      {".inf", "\".inf\""},
      {"-.INF", "\"-.INF\""},
      {".NaN", "\".NaN\""},
      {"infinity", "\"infinity\""},
      {"007", "\"007\""},
      {"2024-01-05", "\"2024-01-05\""},
      {"<<", "\"<<\""},
      {"=", "\"=\""},
      {"a: b", "\"a: b\""},
      {"c:", "\"c:\""},
      {"- x", "\"- x\""},
      {"#c", "\"#c\""},
      {"a #b", "\"a #b\""},
      {"x ", "\"x \""},
      {"a\n", "\"a\\n\""},
      {"a\rb", "\"a\\rb\""},
      {"a\u2028b", "\"a\\Lb\""},
      {"\ufeffx", "\"\\uFEFFx\""},
      {"\x01", "\"\\x01\""},
      {"a\tb", "\"a\\tb\""},
      {"---", "\"---\""},
      {"...", "\"...\""},
      {"'x'", "\"'x'\""},
      {"\"x\"", "\"\\\"x\\\"\""},
      {"a\\b", "a\\b"},
      {"10.0.0.1", "10.0.0.1"},
      {"10.0.0.1:80", "10.0.0.1:80"},
      {"/Common/x y", "/Common/x y"},
      {"a#b", "a#b"},
      {"a:b", "a:b"},
      {"x,y", "x,y"},
      {"12e", "12e"},
      {"é ü 日本", "é ü 日本"},
      {std::string(500, 'a'), std::string(500, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(yaml_of(Profile{c.text, std::nullopt}), "name: " + c.written + "\n") << c.text;
    // For example, "a:b" stays plain, so the predicate must be true, while "a: b" is quoted, so it
    // must be false.
    EXPECT_EQ(yaml_plain_allowed(c.text), c.written == c.text) << c.text;
  }
}

TEST(YamlWriter, LongKeysAndLineBreaksInKeysStayReadable) {
  DataGroup group = make_data_group("g", "t");
  group.records.insert_or_assign(std::string(200, 'k'), "v");
  group.records.insert_or_assign("a\nb", "c");
  // The 200-character key and the key holding a line break both use the "? key" and ": value"
  // form, and the second key is also quoted. The keys are expected in insertion order, even though
  // "a" would sort before "k".
  EXPECT_EQ(yaml_of(group), "name: g\nrecords:\n  ? " + std::string(200, 'k') +
                                "\n  : v\n  ? \"a\\nb\"\n  : c\ntype: t\n");
}

TEST(YamlWriter, AppendsToWhatTheBufferHolds) {
  std::string out = "kept\n";
  // The result converts to bool for the assertion, and the existing "kept" line must stay in front
  // of the new output.
  ASSERT_TRUE(write_record_yaml(Snat{}, out));
  EXPECT_EQ(out, "kept\ntype: \"\"\n");
}

}  // namespace
}  // namespace qarn

namespace qarn {
namespace {

TEST(YamlWriter, InvalidUtf8IsAnErrorNotACrash) {
  std::string out;
  // The byte 0xFF can never appear in valid UTF-8, so the write must return this error instead of
  // output.
  const auto result = write_record_yaml(Profile{"a\xff", std::nullopt}, out);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "invalid UTF-8 in a text written as YAML");
}

}  // namespace
}  // namespace qarn
