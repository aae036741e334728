/*
 * Checks, byte for byte, the TOML text that write_record_toml appends for each record type. Most
 * cases go through toml_of, which writes into a fresh string. The cases cover which fields are
 * left out, and how lists of records become arrays of tables whose headers carry the parent's path
 * inside an Ltm. They also cover how plain values are placed before sub-tables, which quoting form
 * a string gets, how map keys are quoted, and appending to a buffer that already holds text.
 */
#include "formats/toml_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qarn {
namespace {

// Starts from an empty string, so the result is the whole document; a failed write is reported by
// EXPECT_TRUE, but whatever text is in out is still returned and compared.
template <class Record>
std::string toml_of(const Record& record) {
  std::string out;
  EXPECT_TRUE(write_record_toml(record, out).has_value());
  return out;
}

// The pool of the layout examples: two members, the second with a priority group and an
// enabled fqdn block; everything else at values that are left out.
Pool web_pool() {
  Pool pool;
  pool.name = {"web"};
  pool.monitor = "http";
  // Neither "round-robin" nor "Common" shows up in the expected pool text, so these are among the
  // values that are left out.
  pool.lb_mode = "round-robin";
  pool.partition = "Common";
  pool.members = {PoolMember{}, PoolMember{}};
  pool.members[0].name = {"a"};
  pool.members[0].destination = "b";
  pool.members[1].name = {"x"};
  pool.members[1].priority_group = 2;
  // An fqdn value that is set becomes a [members.fqdn] sub-table, written after that member's own
  // values.
  pool.members[1].fqdn = {"enabled", "node"};
  return pool;
}

TEST(TomlWriter, SmallRecords) {
  Virtual vs;
  vs.vlans = {"a"};
  vs.rules = {"a", "b"};
  vs.disabled = true;

  // Pairs of written and expected text. Partition{"Common", 0, " "} loses its blank description
  // while "d" is kept. One vlan stays on one line, but two rules break across lines.
  const struct {
    std::string toml;
    std::string expected;
  } cases[] = {
      {toml_of(Ltm{}),
       "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n"},
      {toml_of(Partition{"Common", 0, " "}), "name = \"Common\"\ndefault-route-domain = 0\n"},
      {toml_of(Partition{"T", 65535, "d"}),
       "name = \"T\"\ndefault-route-domain = 65535\ndescription = \"d\"\n"},
      {toml_of(Virtual{}),
       "name = \"\"\ndestination = \"\"\nip-protocol = \"\"\nmask = \"\"\n"
       "translate_address = \"\"\ntranslate_port = \"\"\nsource = \"\"\n"},
      {toml_of(vs),
       "name = \"\"\ndestination = \"\"\nip-protocol = \"\"\nmask = \"\"\n"
       "translate_address = \"\"\ntranslate_port = \"\"\nvlans = [\"a\"]\nsource = \"\"\n"
       "disabled = true\nrules = [\n    \"a\",\n    \"b\",\n]\n"},
      {toml_of(Profile{"p", ""}), "name = \"p\"\ncontext = \"\"\n"},
      {toml_of(Snat{"x", "\u2028"}), "type = \"x\"\n"},
      {toml_of(PoolMember{}), "name = \"\"\n"},
      {toml_of(make_member_fqdn("x")), "autopopulate = \"disabled\"\nname = \"x\"\n"},
      {toml_of(SnatPool{}), "name = \"\"\nmembers = []\n"},
      {toml_of(SnatPool{{"/Common/sp"}, {"a", "b"}, " "}),
       "name = \"/Common/sp\"\nmembers = [\n    \"a\",\n    \"b\",\n]\npartition = \" \"\n"},
      // An empty map is an empty table, which keeps its header.
      {toml_of(make_data_group("g", "ip")), "name = \"g\"\ntype = \"ip\"\n\n[records]\n"},
  };
  // EXPECT_EQ, not ASSERT, so every case is checked even after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(c.toml, c.expected);
}

TEST(TomlWriter, ListsOfRecordsAreArraysOfTables) {
  // Array elements are parted by one empty line. The second member's fqdn table follows that
  // member under the dotted header.
  const std::string body =
      "[[members]]\nname = \"a\"\ndestination = \"b\"\n\n"
      "[[members]]\nname = \"x\"\npriority-group = 2\n\n"
      "[members.fqdn]\nautopopulate = \"enabled\"\nname = \"node\"\n";
  // The pool's plain values come first, and an empty line parts them from the first [[members]]
  // header.
  EXPECT_EQ(toml_of(web_pool()), "name = \"web\"\nmonitor = \"http\"\n\n" + body);

  // Inside an LTM whose lists all have elements the text opens with the first header.
  Ltm ltm;
  ltm.partitions = {{"Common", 0, ""}};
  ltm.virtual_servers = {Virtual{}};
  // With round-robin and Common left out, only name = "p2" is written for this pool.
  ltm.pools = {web_pool(), Pool{{"p2"}, {}, "", "", 0, "round-robin", "Common"}};
  ltm.snat_pools = {SnatPool{{"sp"}, {"m"}, ""}};
  ltm.data_groups = {make_data_group("g", "string")};
  // One record, so the data group's records table has a key line under its header.
  ltm.data_groups[0].records.insert_or_assign("k", "v");
  const std::string partitions = "[[partitions]]\nname = \"Common\"\ndefault-route-domain = 0\n";
  const std::string virtual_servers =
      "[[virtual_servers]]\nname = \"\"\ndestination = \"\"\nip-protocol = \"\"\nmask = \"\"\n"
      "translate_address = \"\"\ntranslate_port = \"\"\nsource = \"\"\n";
  const std::string pools =
      "[[pools]]\nname = \"web\"\nmonitor = \"http\"\n\n"
      "[[pools.members]]\nname = \"a\"\ndestination = \"b\"\n\n"
      "[[pools.members]]\nname = \"x\"\npriority-group = 2\n\n"
      "[pools.members.fqdn]\nautopopulate = \"enabled\"\nname = \"node\"\n\n"
      "[[pools]]\nname = \"p2\"\n";
  const std::string snat_pools = "[[snat_pools]]\nname = \"sp\"\nmembers = [\"m\"]\n";
  const std::string data_groups =
      "[[data_groups]]\nname = \"g\"\ntype = \"string\"\n\n[data_groups.records]\nk = \"v\"\n";
  // Sections appear in the order partitions, virtual_servers, pools, snat_pools, data_groups, each
  // parted by one empty line.
  EXPECT_EQ(toml_of(ltm), partitions + "\n" + virtual_servers + "\n" + pools + "\n" + snat_pools +
                              "\n" + data_groups);

  // An empty list is a plain value: it comes first, and an empty line parts it from the first
  // header.
  ltm.virtual_servers.clear();
  ltm.snat_pools.clear();
  // The two cleared lists become "= []" lines at the top, while the remaining sections keep their
  // order.
  EXPECT_EQ(toml_of(ltm), "virtual_servers = []\nsnat_pools = []\n\n" + partitions + "\n" + pools +
                              "\n" + data_groups);
}

TEST(TomlWriter, PlainValuesComeBeforeSubTables) {
  Virtual vs;
  vs.name = {"v"};
  // A profile whose context is nullopt is written with its name only.
  vs.profiles = {{"http", std::nullopt}, {"tcp", "clientside"}};
  vs.persist = Persistence{"cookie", std::nullopt};
  vs.snat = {"automap", "p"};
  vs.fallback_persistance = "f";
  vs.policies = {{"x", {"a"}}};
  vs.fw_enforced_policy = "fw";
  // Every plain value, including the policies array, precedes the first table. A persist with
  // nullopt second field is written with its name alone.
  EXPECT_EQ(toml_of(vs),
            "name = \"v\"\ndestination = \"\"\nip-protocol = \"\"\nfallback-persistence = \"f\"\n"
            "mask = \"\"\ntranslate_address = \"\"\ntranslate_port = \"\"\nsource = \"\"\n"
            "policies = [[\n    \"x\",\n    [\"a\"],\n]]\nfw_enforced_policy = \"fw\"\n\n"
            "[[profiles]]\nname = \"http\"\n\n"
            "[[profiles]]\nname = \"tcp\"\ncontext = \"clientside\"\n\n"
            "[persist]\nname = \"cookie\"\n\n"
            "[source-address-translation]\ntype = \"automap\"\npool = \"p\"\n");

  // Inside an LTM a virtual server's own tables follow it, under the longer path.
  Ltm ltm;
  ltm.virtual_servers = {vs, Virtual{}};
  const std::string text = toml_of(ltm);
  // Nested tables take the prefix of the enclosing array, giving virtual_servers.profiles.
  EXPECT_NE(text.find("fw_enforced_policy = \"fw\"\n\n[[virtual_servers.profiles]]\n"
                      "name = \"http\"\n\n[[virtual_servers.profiles]]\n"),
            std::string::npos);
  // The second virtual server's header comes right after the last sub-table of the first.
  EXPECT_NE(text.find("[virtual_servers.source-address-translation]\ntype = \"automap\"\n"
                      "pool = \"p\"\n\n[[virtual_servers]]\nname = \"\"\n"),
            std::string::npos);
}

TEST(TomlWriter, PolicyArrays) {
  Virtual vs;
  vs.policies = {{"x", {"a", "b"}}};
  const std::string one = toml_of(vs);
  // With one entry the outer array is written "[[" … "]]", while its two-element inner list breaks
  // across lines.
  EXPECT_NE(one.find("policies = [[\n    \"x\",\n    [\n    \"a\",\n    \"b\",\n],\n]]\n"),
            std::string::npos)
      << one;
  vs.policies = {{"x", {"a", "b"}}, {"y", {}}};
  const std::string two = toml_of(vs);
  // With two entries the outer array opens with a plain "[", each entry gets its own bracketed
  // block, and an empty list is written "[]".
  EXPECT_NE(two.find("policies = [\n    [\n    \"x\",\n    [\n    \"a\",\n    \"b\",\n],\n],"
                     "\n    [\n    \"y\",\n    [],\n],\n]\n"),
            std::string::npos)
      << two;
}

TEST(TomlWriter, Strings) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"", R"("")"},
      {"plain é 日本", "\"plain é 日本\""},
      {"it's", R"("it's")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {R"(a\b)", R"('a\b')"},
      {R"(a\b 'c)", R"('''a\b 'c''')"},
      {R"(a\b 'c')", R"("a\\b 'c'")"},
      {R"(a\'b)", R"('''a\'b''')"},
      {"a\\b\nc", "'''\na\\b\nc'''"},
      {R"(a\b')", R"("a\\b'")"},
      {R"(a\'''b)", R"("a\\'''b")"},
      {"a\\b\tc", "'a\\b\tc'"},
      {"a\\b\x01", R"("a\\b\u0001")"},
      {"a\\b\x7f", R"("a\\b\u007F")"},
      {"a\tb", R"("a\tb")"},
      {"\x01\x1f\x7f", R"("\u0001\u001F\u007F")"},
      {"\b\f\r", R"("\b\f\r")"},
      {"a\nb", "\"\"\"\na\nb\"\"\""},
      {"a\nb\t\"\r", "\"\"\"\na\nb\\t\\\"\\r\"\"\""},
  };
  for (const auto& c : cases) {
    // Context nullopt keeps the output to the single name line.
    EXPECT_EQ(toml_of(Profile{c.text, std::nullopt}), "name = " + c.written + "\n")
        << "text " << c.text;
  }
}

TEST(TomlWriter, MapKeys) {
  // Keys of letters, digits, "_" and "-" stay bare. Others, such as the empty key, one with a
  // space, "/" or "é", are quoted.
  DataGroup group = make_data_group("/Common/g", "ip");
  group.description = "d";
  group.records.insert_or_assign("10.0.0.0/8", "a");
  // An empty value is still written, as "".
  group.records.insert_or_assign("host_1-b", "");
  group.records.insert_or_assign("", "e");
  group.records.insert_or_assign("a b", "x");
  group.records.insert_or_assign("q\"\\\n", "y");
  group.records.insert_or_assign("é", "z");
  // Records are expected in insertion order; a sorted order would put the empty key first.
  EXPECT_EQ(toml_of(group),
            "name = \"/Common/g\"\ndescription = \"d\"\ntype = \"ip\"\n\n[records]\n"
            "\"10.0.0.0/8\" = \"a\"\nhost_1-b = \"\"\n\"\" = \"e\"\n\"a b\" = \"x\"\n"
            "\"q\\\"\\\\\\n\" = \"y\"\n\"é\" = \"z\"\n");
}

TEST(TomlWriter, AppendsToTheBuffer) {
  std::string out = "x";
  ASSERT_TRUE(write_record_toml(Snat{"t", ""}, out));
  ASSERT_TRUE(write_record_toml(web_pool(), out));
  // The top values of the second document go before its own tables, not before the first
  // document: its first header is not the start of the buffer.
  EXPECT_EQ(out, "xtype = \"t\"\n" + toml_of(web_pool()));
  out = "x";
  // The member's text follows "x" directly, with no separator added.
  ASSERT_TRUE(write_record_toml(PoolMember{}, out));
  Ltm ltm;
  ltm.partitions = {{"p", 0, ""}};
  ltm.virtual_servers = {Virtual{}};
  ltm.pools = {web_pool()};
  // Every list has an element, so no plain value precedes the first header.
  ltm.snat_pools = {SnatPool{}};
  ltm.data_groups = {make_data_group("g", "t")};
  ASSERT_TRUE(write_record_toml(ltm, out));
  EXPECT_EQ(out, "xname = \"\"\n" + toml_of(ltm));
  // Appended or alone, the Ltm text opens with its first header and no leading empty line.
  EXPECT_EQ(toml_of(ltm).substr(0, 15), "[[partitions]]\n");
  std::string document;
  // In a fresh string the data group's values still precede [records] with an empty line between.
  ASSERT_TRUE(write_record_toml(make_data_group("g", "t"), document));
  EXPECT_EQ(document, "name = \"g\"\ntype = \"t\"\n\n[records]\n");
}

}  // namespace
}  // namespace qarn
