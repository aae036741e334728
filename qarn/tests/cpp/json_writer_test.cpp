/*
 * Checks that write_record_json turns each record class into compact JSON and appends it to a
 * caller's string. One table compares records from empty to fully set against their expected text.
 * Another shows the writer dropping a field whose value, once Unicode blanks are trimmed and only
 * ASCII letters are case-folded, equals its default or is blank. The last two cover string
 * escaping in values and map keys, and that a write appends rather than replaces. json_of wraps
 * each write for the tables.
 */
#include "formats/json_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qarn {
namespace {

// Writes into a fresh string; a failed write fails the test but still returns what was appended,
// so the table comparison also shows the damage.
template <class Record>
std::string json_of(const Record& record) {
  std::string out;
  EXPECT_TRUE(write_record_json(record, out).has_value());
  return out;
}

// A virtual server that writes every key.
Virtual full_virtual() {
  Virtual vs;
  vs.name = {"/Common/vs"};
  vs.destination = {"/Common/10.0.0.1:80"};
  vs.description = "d";
  vs.partition = "Common";
  vs.ip_protocol = "tcp";
  vs.creation_time = "c";
  // The empty text is still written as "last-modified-time":"", while Virtual{} leaves the key
  // out, so emptiness alone does not drop this field.
  vs.last_modified_time = "";
  // The profile without a context is written with its name only; the other gains a "context" key.
  vs.profiles = {{"http", std::nullopt}, {"tcp", "clientside"}};
  vs.persist = Persistence{"cookie", "src"};
  vs.fallback_persistance = "f";
  vs.mask = "255.255.255.255";
  vs.pool = {"/Common/web"};
  // The empty pool is dropped, so source-address-translation becomes {"type":"automap"}.
  vs.snat = {"automap", ""};
  vs.translate_address = "enabled";
  vs.translate_port = "disabled";
  vs.vlans = {"v1"};
  vs.vlans_enabled = true;
  vs.source = "0.0.0.0/0";
  vs.disabled = true;
  vs.rules = {"r1", "r2"};
  // Each policy is written as a two-element array of its name and its list, the empty list
  // included.
  vs.policies = {{"p1", {"a", "b"}}, {"p2", {}}};
  vs.fw_enforced_policy = "fw";
  vs.security_log_profiles = {"log"};
  return vs;
}

TEST(JsonWriter, RecordsOfEveryClass) {
  Pool pool;
  pool.name = {"/Common/web"};
  // The first member, from make_pool_member, writes only its name; the second starts default and
  // then gets the fields below.
  pool.members = {make_pool_member("/Common/a:80"), PoolMember{}};
  pool.members[1].fqdn = {"enabled", "node"};
  pool.members[1].priority_group = 2;
  // 65535 is the top of the u16 range and is written unchanged.
  pool.members[1].ratio = 65535;
  // lb_mode and partition hold their default words, so neither appears in the expected pool text.
  pool.lb_mode = "round-robin";
  pool.partition = "Common";
  pool.min_active_members = 3;

  DataGroup group = make_data_group("/Common/dg", "ip");
  group.records.insert_or_assign("10.0.0.0/8", "inside");
  // An empty map value is still written, as "k":"".
  group.records.insert_or_assign("k", "");

  Ltm ltm;
  // A route domain of 0 is written, while the empty description is not.
  ltm.partitions = {{"Common", 0, ""}};
  ltm.snat_pools = {SnatPool{{"/Common/sp"}, {"a"}, "Common"}};
  ltm.data_groups = {make_data_group("g", "string")};

  const struct {
    std::string json;
    std::string expected;
  } cases[] = {
      {json_of(Ltm{}),
       R"({"partitions":[],"virtual_servers":[],"pools":[],"snat_pools":[],"data_groups":[]})"},
      {json_of(ltm),
       R"({"partitions":[{"name":"Common","default-route-domain":0}],"virtual_servers":[],)"
       R"("pools":[],"snat_pools":[{"name":"/Common/sp","members":["a"],"partition":"Common"}],)"
       R"("data_groups":[{"name":"g","records":{},"type":"string"}]})"},
      {json_of(Partition{"T", 10, "x"}),
       R"({"name":"T","default-route-domain":10,"description":"x"})"},
      {json_of(Virtual{}),
       R"({"name":"","destination":"","ip-protocol":"","mask":"","translate_address":"",)"
       R"("translate_port":"","source":""})"},
      {json_of(full_virtual()),
       R"({"name":"/Common/vs","destination":"/Common/10.0.0.1:80","description":"d",)"
       R"("partition":"Common","ip-protocol":"tcp","creation-time":"c","last-modified-time":"",)"
       R"("profiles":[{"name":"http"},{"name":"tcp","context":"clientside"}],)"
       R"("persist":{"name":"cookie","default":"src"},"fallback-persistence":"f",)"
       R"("mask":"255.255.255.255","pool":"/Common/web",)"
       R"("source-address-translation":{"type":"automap"},"translate_address":"enabled",)"
       R"("translate_port":"disabled","vlans":["v1"],"vlans_enabled":true,)"
       R"("source":"0.0.0.0/0","disabled":true,"rules":["r1","r2"],)"
       R"("policies":[["p1",["a","b"]],["p2",[]]],"fw_enforced_policy":"fw",)"
       R"("security_log_profiles":["log"]})"},
      {json_of(Profile{}), R"({"name":""})"},
      {json_of(Profile{"p", ""}), R"({"name":"p","context":""})"},
      {json_of(Snat{"x", " \u00a0"}), R"({"type":"x"})"},
      {json_of(pool),
       R"({"name":"/Common/web","members":[{"name":"/Common/a:80"},)"
       R"({"name":"","priority-group":2,"fqdn":{"autopopulate":"enabled","name":"node"},)"
       R"("ratio":65535}],"min-active-members":3})"},
      {json_of(PoolMember{}), R"({"name":""})"},
      {json_of(make_member_fqdn("x")), R"({"autopopulate":"disabled","name":"x"})"},
      {json_of(SnatPool{}), R"({"name":"","members":[]})"},
      {json_of(group),
       R"({"name":"/Common/dg","records":{"10.0.0.0/8":"inside","k":""},"type":"ip"})"},
  };
  // Every write already ran while the array was built; this loop only compares.
  for (const auto& c : cases) EXPECT_EQ(c.json, c.expected);
}

// The write rules at their edges: Unicode blanks, ASCII-only case folding, default values.
TEST(JsonWriter, WriteRulesAtTheirEdges) {
  PoolMember member;
  // A destination of Unicode blanks alone is dropped like an empty one.
  member.destination = "\u3000\u2029";
  // Tab, mixed case and trailing space still match the default monitor, so the key is dropped.
  member.monitor = "\tDeFAULT ";
  member.fqdn = {"\u00a0DISABLED", "n"};
  EXPECT_EQ(json_of(member), R"({"name":""})");
  // A fold of non-ASCII letters would turn these into the default words.
  member.monitor = "DEFAUL\u212a";  // Kelvin sign, not K
  member.fqdn.autopopulate = "d\u0131sabled";
  // The default ratio is 1, so 0 is written.
  member.ratio = 0;
  EXPECT_EQ(json_of(member),
            "{\"name\":\"\",\"fqdn\":{\"autopopulate\":\"d\u0131sabled\",\"name\":\"n\"},"
            "\"monitor\":\"DEFAUL\u212a\",\"ratio\":0}");

  Pool pool;
  // Both values fold and trim to the defaults "round-robin" and "Common"; a description made of
  // one Unicode blank is dropped as blank.
  pool.lb_mode = "\u00a0ROUND-ROBIN";
  pool.partition = " common\u2003";
  pool.description = "\u1680";
  EXPECT_EQ(json_of(pool), R"({"name":""})");
  // An empty text differs from the default words, so both keys come back.
  pool.lb_mode = "";
  pool.partition = "";
  EXPECT_EQ(json_of(pool), R"({"name":"","load-balancing-mode":"","partition":""})");
}

TEST(JsonWriter, StringEscapes) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"", R"("")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x0b\x1b", R"("\u000b\u001b")"},
      {"a/b\x7f", "\"a/b\x7f\""},
      {"é 日本 \U0001F600", "\"é 日本 \U0001F600\""},
      {"x\"y\\z\tw", R"("x\"y\\z\tw")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_of(Profile{c.text, std::nullopt}), "{\"name\":" + c.written + "}")
        << "text " << c.text;
    // Map keys are escaped the same way.
    DataGroup group = make_data_group("", "");
    group.records.insert_or_assign(c.text, c.text);
    EXPECT_EQ(json_of(group),
              "{\"name\":\"\",\"records\":{" + c.written + ":" + c.written + "},\"type\":\"\"}");
  }
}

TEST(JsonWriter, AppendsToTheBuffer) {
  // The leading "x" stays; the two records follow it with no separator.
  std::string out = "x";
  ASSERT_TRUE(write_record_json(Snat{"t", "p"}, out));
  ASSERT_TRUE(write_record_json(make_member_fqdn("n"), out));
  EXPECT_EQ(out, R"(x{"type":"t","pool":"p"}{"autopopulate":"disabled","name":"n"})");
  std::string persistence;
  // With no default, the persistence writes only its name.
  ASSERT_TRUE(write_record_json(Persistence{"p", std::nullopt}, persistence));
  EXPECT_EQ(persistence, R"({"name":"p"})");
}

}  // namespace
}  // namespace qarn
