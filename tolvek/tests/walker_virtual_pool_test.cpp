#include <gtest/gtest.h>

#include <string>

#include "entities/f5/ltm/walker.hpp"
#include "grammar_test_support.hpp"

namespace tolvek {
namespace {

// The walker reads virtual servers and pools in text order among stanzas that it skips, and a
// virtual server or pool that does not parse is skipped without taking its neighbours along.
TEST(WalkerVirtualAndPool, ReadInTextOrderAmongSkippedStanzas) {
  const std::string_view text =
      "ltm virtual /Common/vs1 {\n"
      "    destination /Common/10.0.0.1:80\n"
      "    metadata {\n"
      "        owner {\n"
      "            value a\n"
      "        }\n"
      "    }\n"
      "    pool /Common/p1\n"
      "}\n"
      "ltm rule /Common/r1 {\n"
      "when HTTP_REQUEST {\n"
      "    if { [HTTP::host] eq \"x\" } { pool /Common/p1 }\n"
      "}\n"
      "}\n"
      "ltm pool /Common/p1 {\n"
      "    members {\n"
      "        /Common/10.0.0.2:80 {\n"
      "            address 10.0.0.2\n"
      "        }\n"
      "    }\n"
      "}\n"
      "ltm virtual /Common/broken {\n"
      "    vlans { /Common/vlan_a}\n"
      "}\n"
      "ltm pool /Common/p2 { }\n"
      "ltm virtual /Common/vs2 {\n"
      "    pool /Common/p2\n"
      "}";
  const auto r = parse_ltm_config(text);
  ASSERT_TRUE(r);
  std::string names;
  for (const auto& v : r->value.virtual_servers)
    names += std::string(v.name.text) + "=" + std::string(v.pool.text) + ";";
  EXPECT_EQ(names, "/Common/vs1=/Common/p1;/Common/vs2=/Common/p2;");
  names.clear();
  for (const auto& p : r->value.pools)
    names += std::string(p.name.text) + ":" + std::to_string(p.members.size()) + ";";
  EXPECT_EQ(names, "/Common/p1:1;/Common/p2:0;");
  EXPECT_EQ(r->rest, "");
}

}  // namespace
}  // namespace tolvek
