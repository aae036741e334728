#include "ltm/virtual_server.hpp"

#include <gtest/gtest.h>

#include <string>

#include "grammar_test_support.hpp"
#include "reference_grammar.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;
using testing::join;

std::string opt(const std::optional<std::string_view>& v) { return v ? std::string(*v) : "<none>"; }

// One field of a virtual server as a short text, so that each fold case is one line.
std::string show_field(const VirtualEntity& v, std::string_view field) {
  if (field == "name") return std::string(v.name.text);
  if (field == "destination") return std::string(v.destination.text);
  if (field == "description") return std::string(v.description);
  if (field == "partition") return std::string(v.partition);
  if (field == "ip_protocol") return std::string(v.ip_protocol);
  if (field == "creation_time") return opt(v.creation_time);
  if (field == "last_modified_time") return opt(v.last_modified_time);
  if (field == "profiles") {
    std::string out;
    for (const auto& p : v.profiles) {
      out += '[';
      out += p.name;
      out += ':';
      out += opt(p.context);
      out += ']';
    }
    return out;
  }
  if (field == "persist") {
    return v.persist ? std::string(v.persist->name) + "|" + opt(v.persist->default_) : "<none>";
  }
  if (field == "fallback_persistence") return opt(v.fallback_persistence);
  if (field == "mask") return std::string(v.mask);
  if (field == "pool") return std::string(v.pool.text);
  if (field == "snat") return std::string(v.snat.type) + "|" + std::string(v.snat.pool);
  if (field == "translate_address") return std::string(v.translate_address);
  if (field == "translate_port") return std::string(v.translate_port);
  if (field == "vlans") return join(v.vlans);
  if (field == "vlans_enabled") return v.vlans_enabled ? "true" : "false";
  if (field == "source") return std::string(v.source);
  if (field == "disabled") return v.disabled ? "true" : "false";
  if (field == "rules") return join(v.rules);
  if (field == "policies") {
    std::string out;
    for (const auto& [word, items] : v.policies) out += std::string(word) + ":" + join(items) + ";";
    return out;
  }
  if (field == "fw_enforced_policy") return opt(v.fw_enforced_policy);
  if (field == "security_log_profiles") return join(v.security_log_profiles);
  ADD_FAILURE() << "unknown field " << field;
  return "";
}

std::string stanza(std::string_view body) {
  return "ltm virtual /Common/vs {\n" + std::string(body) + "}\n";
}

TEST(VirtualStanza, EveryAttributeOfADeviceStanza) {
  const std::string text =
      "ltm virtual /Common/vs_web {\n"
      "    creation-time 2024-01-02:03:04:05\n"
      "    description \"web front\"\n"
      "    destination /Common/10.0.0.10%2:443\n"
      "    fallback-persistence /Common/source_addr\n"
      "    fw-enforced-policy /Common/fw1\n"
      "    ip-protocol tcp\n"
      "    last-modified-time 2024-02-03:04:05:06\n"
      "    mask 255.255.255.255\n"
      "    parition Tenant\n"
      "    persist {\n"
      "        /Common/cookie {\n"
      "            default yes\n"
      "        }\n"
      "    }\n"
      "    policies {\n"
      "        /Common/p1 { }\n"
      "        /Common/p2 {\n"
      "            a b\n"
      "        }\n"
      "    }\n"
      "    pool /Common/web_pool\n"
      "    profiles {\n"
      "        /Common/http { }\n"
      "        /Common/clientssl {\n"
      "            context clientside\n"
      "        }\n"
      "    }\n"
      "    rules {\n"
      "        /Common/r1\n"
      "        /Common/r2\n"
      "    }\n"
      "    security-log-profiles {\n"
      "        \"/Common/Log all requests\"\n"
      "    }\n"
      "    source 0.0.0.0/0\n"
      "    source-address-translation {\n"
      "        pool /Common/snat1\n"
      "        type snat\n"
      "    }\n"
      "    translate-address enabled\n"
      "    translate-port disabled\n"
      "    vlans {\n"
      "        /Common/external\n"
      "    }\n"
      "    vlans-enabled\n"
      "    disabled\n"
      "}\n"
      "ltm pool next { }";
  const auto r = parse_ltm_virtual(text);
  ASSERT_TRUE(r) << testing::describe_error(r.error());
  EXPECT_EQ(r->rest, "ltm pool next { }");
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"name", "/Common/vs_web"},
      {"destination", "/Common/10.0.0.10%2:443"},
      {"description", "\"web front\""},
      {"partition", "Tenant"},
      {"ip_protocol", "tcp"},
      {"creation_time", "2024-01-02:03:04:05"},
      {"last_modified_time", "2024-02-03:04:05:06"},
      {"profiles", "[/Common/http:<none>][/Common/clientssl:clientside]"},
      {"persist", "/Common/cookie|yes"},
      {"fallback_persistence", "/Common/source_addr"},
      {"mask", "255.255.255.255"},
      {"pool", "/Common/web_pool"},
      {"snat", "snat|/Common/snat1"},
      {"translate_address", "enabled"},
      {"translate_port", "disabled"},
      {"vlans", "[/Common/external]"},
      {"vlans_enabled", "true"},
      {"source", "0.0.0.0/0"},
      {"disabled", "true"},
      {"rules", "[/Common/r1][/Common/r2]"},
      {"policies", "/Common/p1:;/Common/p2:[a b];"},
      {"fw_enforced_policy", "/Common/fw1"},
      {"security_log_profiles", "[/Common/Log all requests]"},
  };
  for (const auto& [field, value] : expected)
    EXPECT_EQ(show_field(r->value, field), value) << field;
}

TEST(VirtualStanza, AbsentAttributesKeepTheirEmptyValues) {
  const std::string text = stanza("    mask 255.255.255.255\n");
  const auto r = parse_ltm_virtual(text);
  ASSERT_TRUE(r);
  for (const std::string_view field :
       {"destination", "description", "partition", "ip_protocol", "pool", "translate_address",
        "translate_port", "source", "profiles", "vlans", "rules", "policies",
        "security_log_profiles"}) {
    EXPECT_EQ(show_field(r->value, field), "") << field;
  }
  for (const std::string_view field : {"creation_time", "last_modified_time", "persist",
                                       "fallback_persistence", "fw_enforced_policy"}) {
    EXPECT_EQ(show_field(r->value, field), "<none>") << field;
  }
  EXPECT_EQ(show_field(r->value, "snat"), "|");
  EXPECT_EQ(show_field(r->value, "vlans_enabled"), "false");
  EXPECT_EQ(show_field(r->value, "disabled"), "false");
}

TEST(VirtualStanza, FoldRules) {
  struct FoldCase {
    std::string_view body;
    std::string_view field;
    std::string_view value;
  };
  const FoldCase cases[] = {
      // Paths are trimmed, other values are raw.
      {"destination /Common/10.0.0.1:80   \n", "destination", "/Common/10.0.0.1:80"},
      {"pool /Common/p\t \n", "pool", "/Common/p"},
      {"description two words  \n", "description", "two words  "},
      {"description \"quoted\"\n", "description", "\"quoted\""},
      // Only the misspelt key is the partition attribute.
      {"parition Tenant\n", "partition", "Tenant"},
      {"partition Tenant\n", "partition", ""},
      // The last one wins, but "none" never replaces a fallback persistence.
      {"mask 1\nmask 2\n", "mask", "2"},
      {"fallback-persistence /Common/a\nfallback-persistence none\n", "fallback_persistence",
       "/Common/a"},
      {"fallback-persistence none\n", "fallback_persistence", "<none>"},
      {"fallback-persistence none \n", "fallback_persistence", "none "},
      {"fallback-persistence none\nfallback-persistence /Common/b\n", "fallback_persistence",
       "/Common/b"},
      {"persist /Common/a\npersist {\n  /Common/b {\n    default yes\n  }\n}\n", "persist",
       "/Common/b|yes"},
      {"persist none\n", "persist", "none|<none>"},
      // A later list replaces the earlier one whole, an empty one empties it.
      {"vlans {\n a\n b\n}\nvlans {\n c\n}\n", "vlans", "[c]"},
      {"vlans {\n a\n}\nvlans { }\n", "vlans", ""},
      {"profiles {\n /Common/tcp { }\n}\nprofiles { }\n", "profiles", ""},
      {"rules {\n a\n}\nrules {\n b\n c\n}\n", "rules", "[b][c]"},
      {"vlans{ a }\n", "vlans", "[a]"},
      {"vlans { a \"b c\" }\n", "vlans", "[a][b c]"},
      // Flags are set by a prefix of their line and never cleared.
      {"vlans-enabled\n", "vlans_enabled", "true"},
      {"vlans-disabled\n", "vlans_enabled", "false"},
      {"disabled\n", "disabled", "true"},
      {"disabled-later x\n", "disabled", "true"},
      {"enabled\n", "disabled", "false"},
      // A key must be followed by a blank and a value.
      {"source-x 1\n", "source", ""},
      {"source\n", "source", ""},
      // Profiles keep their last context; an entry without one has none.
      {"profiles {\n /Common/http { }\n /Common/tcp {\n  context clientside\n  context "
       "serverside\n }\n}\n",
       "profiles", "[/Common/http:<none>][/Common/tcp:serverside]"},
      // Only the "type" and "pool" pairs of the translation block count.
      {"source-address-translation {\n type automap\n}\n", "snat", "automap|"},
      {"source-address-translation {\n pool /Common/sp\n}\n", "snat", "|/Common/sp"},
      {"source-address-translation { type snat other x type automap }\n", "snat", "automap|"},
      // Unknown attributes are skipped and later ones still read.
      {"metadata {\n a b\n}\nmask 9\n", "mask", "9"},
      {"vs-index 2\nmask 9\n", "mask", "9"},
      {"{\n a\n}\nmask 9\n", "mask", "9"},
      {"creation-time t1\ncreation-time t2\n", "creation_time", "t2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = stanza(c.body);
    const auto r = parse_ltm_virtual(text);
    ASSERT_TRUE(r) << testing::describe_error(r.error());
    EXPECT_EQ(r->rest, "");
    EXPECT_EQ(show_field(r->value, c.field), c.value);
  }
}

TEST(VirtualStanza, Outcomes) {
  struct OutcomeCase {
    std::string_view text;
    std::string_view expected;
  };
  const OutcomeCase cases[] = {
      {"ltm virtual v {\n    mask 1\n}\n\nnext", "ok|next"},
      {"  ltm virtual\n/Common/v\n{\nmask 1\n}", "ok|"},
      {"ltm virtual v { mask 1\n}", "ok|"},
      // An empty body fails at its closing brace, with the error of the line skipper.
      {"ltm virtual v {\n}\n", "error|IsNot|}\n"},
      {"ltm virtual v{\nmask 1\n}", "error|Tag|mask 1\n}"},
      {"ltm virtualv {\nmask 1\n}", "error|MultiSpace|v {\nmask 1\n}"},
      {"ltm virtual ", "error|IsNot|"},
      {"ltm pool p { }", "error|Tag|ltm pool p { }"},
      {"ltm virtual v {\nmask 1\n", "error|Tag|"},
      // A list whose last item is glued to its brace is no list; nothing else takes the brace.
      {"ltm virtual v {\n    vlans { /Common/vlan_a}\n}\n", "error|Tag|{ /Common/vlan_a}\n}\n"},
      {"ltm virtual v {\n    vlans { /Common/vlan_a }\n}\n", "ok|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe_rest(parse_ltm_virtual(c.text)), c.expected);
  }
}

TEST(VirtualStanza, NameIsTrimmedOfUnicodeWhiteSpace) {
  const auto r = parse_ltm_virtual("ltm virtual /Common/v\u00a0\v {\nmask 1\n}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value.name.text, "/Common/v");
}

TEST(VirtualStanza, AttributesInTextOrder) {
  const auto r = reference::parse_virtual_attributes("\n  mask 1\n  vs-index 3\n  disabled\n}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->rest, "}");
  ASSERT_EQ(r->value.size(), 3u);
  EXPECT_EQ(r->value[0].kind, reference::VirtualAttributeKind::Mask);
  EXPECT_EQ(std::get<std::string_view>(r->value[0].value), "1");
  EXPECT_EQ(r->value[1].kind, reference::VirtualAttributeKind::Ignored);
  EXPECT_EQ(r->value[2].kind, reference::VirtualAttributeKind::Disabled);
}

// Decision: a block that holds further blocks is skipped whole, so it neither ends the stanza
// early nor loses the attributes after it.
TEST(VirtualDecisions, NestedUnknownBlockIsSkippedWhole) {
  const std::string text = stanza(
      "    metadata {\n"
      "        key1 {\n"
      "            value x\n"
      "        }\n"
      "        key2 { persist true }\n"
      "    }\n"
      "    pool /Common/after\n"
      "    vlans {\n"
      "        /Common/v1\n"
      "    }\n");
  const auto r = parse_ltm_virtual(text);
  ASSERT_TRUE(r) << testing::describe_error(r.error());
  EXPECT_EQ(r->rest, "");
  EXPECT_EQ(show_field(r->value, "pool"), "/Common/after");
  EXPECT_EQ(show_field(r->value, "vlans"), "[/Common/v1]");
  EXPECT_EQ(show_field(r->value, "persist"), "<none>");

  // The same block with its header glued to the brace.
  const std::string glued = stanza("    metadata{\n        k { }\n    }\n    mask 1\n");
  const auto g = parse_ltm_virtual(glued);
  ASSERT_TRUE(g) << testing::describe_error(g.error());
  EXPECT_EQ(g->rest, "");
  EXPECT_EQ(show_field(g->value, "mask"), "1");

  // A block inside a profile entry costs only itself: the profile and the attributes after it
  // are read.
  const std::string broken = stanza(
      "    profiles {\n"
      "        /Common/http {\n"
      "            options {\n"
      "                a\n"
      "            }\n"
      "        }\n"
      "    }\n"
      "    mask 1\n");
  const auto b = parse_ltm_virtual(broken);
  ASSERT_TRUE(b) << testing::describe_error(b.error());
  EXPECT_EQ(show_field(b->value, "profiles"), "[/Common/http:<none>]");
  EXPECT_EQ(show_field(b->value, "mask"), "1");
}

// Decision: a line that a profile entry does not know is passed over.
TEST(VirtualDecisions, UnknownLineInsideAProfileEntryIsSkipped) {
  const std::string text = stanza(
      "    profiles {\n"
      "        /Common/tcp {\n"
      "            app-service none\n"
      "            context clientside\n"
      "            other\n"
      "        }\n"
      "    }\n"
      "    mask 1\n");
  const auto r = parse_ltm_virtual(text);
  ASSERT_TRUE(r) << testing::describe_error(r.error());
  EXPECT_EQ(show_field(r->value, "profiles"), "[/Common/tcp:clientside]");
  EXPECT_EQ(show_field(r->value, "mask"), "1");
}

// Decision: a persist entry without a "default" line is that persistence, without a default;
// lines the entry does not know are passed over, and the attributes after the block are read.
TEST(VirtualDecisions, PersistEntryWithoutDefault) {
  struct PersistCase {
    std::string_view entry;  // the lines between the entry's braces
    std::string_view persist;
  };
  const PersistCase cases[] = {
      {" ", "/Common/source_addr|<none>"},
      {"\n            foo bar\n        ", "/Common/source_addr|<none>"},
      {"\n            default\n        ", "/Common/source_addr|<none>"},
      {"\n            default   \n        ", "/Common/source_addr|<none>"},
      {"\n            foo bar\n            default yes\n            x\n        ",
       "/Common/source_addr|yes"},
      {"\n            default a\n            default b\n        ", "/Common/source_addr|b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string text = stanza("    persist {\n        /Common/source_addr {" +
                                    std::string(c.entry) +
                                    "}\n    }\n    pool /Common/after\n    mask 1\n");
    const auto r = parse_ltm_virtual(text);
    ASSERT_TRUE(r) << testing::describe_error(r.error());
    EXPECT_EQ(r->rest, "");
    EXPECT_EQ(show_field(r->value, "persist"), c.persist);
    EXPECT_EQ(show_field(r->value, "pool"), "/Common/after");
    EXPECT_EQ(show_field(r->value, "mask"), "1");
  }
}

// A persist block with several entries gives the entry whose default is exactly "yes", else the
// first; an empty one gives no persistence, and so clears an earlier one.
TEST(VirtualDecisions, PersistBlockOfSeveralEntries) {
  struct PersistCase {
    std::string_view block;  // the lines between the persist block's braces
    std::string_view persist;
  };
  const PersistCase cases[] = {
      {"\n        /Common/cookie {\n            default no\n        }\n        /Common/ssl {\n"
       "            default yes\n        }\n    ",
       "/Common/ssl|yes"},
      {"\n        /Common/cookie { default yes }\n        /Common/ssl { default yes }\n    ",
       "/Common/cookie|yes"},
      {"\n        /Common/cookie { }\n        /Common/ssl {\n            default yes \n        }\n    ",
       "/Common/cookie|<none>"},
      {"\n        # old {\n        zzk zzv\n        /Common/ssl { default no }\n    ", "/Common/ssl|no"},
      {" ", "<none>"},
      {"\n    ", "<none>"},
      {"\n        # nothing\n    ", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    const std::string text = stanza("    persist /Common/earlier\n    persist {" + std::string(c.block) +
                                    "}\n    mask 1\n");
    const auto r = parse_ltm_virtual(text);
    ASSERT_TRUE(r) << testing::describe_error(r.error());
    EXPECT_EQ(show_field(r->value, "persist"), c.persist);
    EXPECT_EQ(show_field(r->value, "mask"), "1");
  }
}

}  // namespace
}  // namespace tolvek
