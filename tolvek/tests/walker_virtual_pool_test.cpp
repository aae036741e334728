#include <gtest/gtest.h>

#include <string>

#include "ltm/walker.hpp"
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

// Each object of a walk in one line: virtual servers with pool and description, pools with
// description, monitor and members (name/description-free fields), data groups with records.
std::string summary(std::string_view text) {
  const auto r = parse_ltm_config(text);
  if (!r) return testing::describe_error(r.error());
  std::string out;
  for (const auto& v : r->value.virtual_servers)
    out += "vs " + std::string(v.name.text) + " pool=" + std::string(v.pool.text) + " desc=" +
           std::string(v.description) + ";";
  for (const auto& p : r->value.pools) {
    out += "pool " + std::string(p.name.text) + " desc=" + std::string(p.description) +
           " monitor=" + std::string(p.monitor) + " members=";
    for (const auto& m : p.members) out += std::string(m.name.text) + "/" + std::string(m.address) + ",";
    out += ";";
  }
  for (const auto& d : r->value.data_groups) {
    out += "dg " + std::string(d.name.text) + " type=" + std::string(d.type) + " records=";
    for (const auto& [name, data] : d.records) out += std::string(name) + ":" + std::string(data) + ",";
    out += ";";
  }
  for (const auto& p : r->value.partitions) out += "part " + std::string(p.name) + ";";
  return out;
}

// Shapes that configurations written by the device hold, each once lost without a word, and
// shapes next to them that must keep reading as they did.
TEST(WalkerVirtualAndPool, DeviceShapesLoseNothing) {
  struct Case {
    std::string_view text;
    std::string_view objects;
  };
  const Case cases[] = {
      // A brace inside a quoted metadata value.
      {"ltm virtual /Common/a {\n    metadata {\n        k {\n            value \"a { b\"\n        }\n    }\n"
       "    pool /Common/p\n}\nltm virtual /Common/b {\n    pool /Common/q\n}\n",
       "vs /Common/a pool=/Common/p desc=;vs /Common/b pool=/Common/q desc=;part Common;"},
      // A brace inside a member's quoted description.
      {"ltm pool /Common/p {\n    members {\n        /Common/n1:80 {\n            address 10.0.0.1\n"
       "            description \"web { primary\"\n        }\n    }\n    monitor /Common/http\n}\n",
       "pool /Common/p desc= monitor=/Common/http members=/Common/n1:80/10.0.0.1,;part Common;"},
      // A double quote right after a brace opens a quoted stretch, whose braces count for nothing.
      {"ltm virtual /Common/v {\n    metadata { note {\"a}b\"} }\n    pool /Common/p\n}\n",
       "vs /Common/v pool=/Common/p desc=;part Common;"},
      {"ltm pool /Common/p {\n    metadata { note {\"a}b\"} }\n    monitor m\n}\n",
       "pool /Common/p desc= monitor=m members=;part Common;"},
      // A block whose header word holds a brace.
      {"ltm pool /Common/p {\n    a{b {\n        c d\n    }\n    monitor m\n}\n"
       "ltm virtual /Common/v {\n    a{b {\n        c { }\n    }\n    pool /Common/p\n}\n",
       "vs /Common/v pool=/Common/p desc=;pool /Common/p desc= monitor=m members=;part Common;"},
      // A byte-order mark before the first stanza.
      {"\xEF\xBB\xBFltm pool /Common/p {\n    monitor m\n}\n", "pool /Common/p desc= monitor=m members=;part Common;"},
      {"\xEF\xBB\xBF\r\nltm pool /Common/p { }\r\n", "pool /Common/p desc= monitor= members=;part Common;"},
      // Data groups and partitions with lines they do not read.
      {"ltm data-group internal /Common/d {\n    app-service /Common/x.app/x\n    records {\n"
       "        \"/old path/index.html\" {\n            data \"/new \\\"x\\\"\"\n        }\n"
       "        3128 { data 637559468 }\n        e {\n            data \"\"\n        }\n    }\n    type string\n}\n"
       "auth partition T {\n    inherited-traffic-group true\n    traffic-group /Common/traffic-group-1\n}\n",
       "dg /Common/d type=string records=/old path/index.html:/new \\\"x\\\",3128:637559468,e:,;part T;part Common;"},
      // A description over two lines is the quoted text as written; an inch mark in a member
      // line is unread; a description with only an opening quote keeps its line.
      {"ltm pool /Common/p {\n    description \"first\nsecond\"\n    members {\n        /Common/n:80 {\n"
       "            note 5\"\n            address 10.0.0.9\n        }\n    }\n    monitor m\n}\n"
       "ltm virtual /Common/v {\n    description \"open\n    pool /Common/p\n}\n",
       "vs /Common/v pool=/Common/p desc=\"open;pool /Common/p desc=\"first\nsecond\" monitor=m members=/Common/n:80/10.0.0.9,;"
       "part Common;"},
      // Unchanged: an unclosed "data \"open" in one group and "data close\"" in the next: the
      // quote never reaches across the next stanza's header, and both groups read as before.
      {"ltm data-group internal /Common/d1 {\n    records {\n        a {\n            data \"open\n        }\n"
       "    }\n}\nltm data-group internal /Common/d2 {\n    records {\n        b {\n            data close\"\n"
       "        }\n    }\n}\n",
       "dg /Common/d1 type= records=a:open,;dg /Common/d2 type= records=b:close,;part Common;"},
      // A quoted record name whose closing quote is on a later line is no name: that record
      // costs only itself.
      {"ltm data-group internal /Common/d {\n    records {\n        \"a\nb\" { data x }\n    }\n"
       "    type string\n}\nltm pool /Common/p { }\n",
       "pool /Common/p desc= monitor= members=;dg /Common/d type=string records=;part Common;"},
      // Unchanged: a data group whose stanza does not close is lost, the stanza after it is not.
      {"ltm data-group internal /Common/d {\n    type string\nltm pool /Common/p { }\n",
       "pool /Common/p desc= monitor= members=;part Common;"},
      // Unchanged: a data group or partition line that begins with a read key and fails its rule.
      {"ltm data-group internal /Common/d {\n    type string\n    description \"\"\n}\n"
       "auth partition T {\n    default-route-domain x\n}\n",
       "part Common;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(summary(c.text), c.objects);
  }
}

// The text with each LF written as `line_end`.
std::string with_line_ends(std::string_view text, std::string_view line_end) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') {
      out += line_end;
    } else {
      out += ch;
    }
  }
  return out;
}

// A block header glued to its brace ("metadata{") is passed over as if a blank stood before the
// brace, in every stanza body that passes over blocks, and what follows the block is still read;
// the walker's own rule between stanzas stays that of a word followed by white space.
TEST(WalkerVirtualAndPool, HeadersGluedToTheirBraceLoseNothing) {
  struct Case {
    std::string_view text;
    std::string_view objects;
  };
  const Case cases[] = {
      {"ltm pool /Common/p {\n    metadata{\n        k { }\n    }\n    monitor m\n}\n",
       "pool /Common/p desc= monitor=m members=;part Common;"},
      {"ltm pool /Common/p {\n    x{\n        a b\n    }\n    monitor m\n}\n",
       "pool /Common/p desc= monitor=m members=;part Common;"},
      {"ltm virtual /Common/v {\n    metadata{\n        k { }\n    }\n    pool /Common/p\n}\n",
       "vs /Common/v pool=/Common/p desc=;part Common;"},
      {"ltm virtual /Common/v {\n    x{\n        a b\n    }\n    description d\n}\n",
       "vs /Common/v pool= desc=d;part Common;"},
      {"ltm pool /Common/p {\n    members {\n        /Common/a:80 {\n            x{\n                k { }\n"
       "            }\n            address 10.0.0.3\n        }\n    }\n}\n",
       "pool /Common/p desc= monitor= members=/Common/a:80/10.0.0.3,;part Common;"},
      {"ltm data-group internal /Common/d {\n    metadata{\n        k { }\n    }\n    type string\n}\n",
       "dg /Common/d type=string records=;part Common;"},
      {"auth partition T {\n    x{\n        y { }\n    }\n    description d\n}\n", "part T;part Common;"},
      // Between stanzas a glued header is a line like any other, and the stanza after it is read
      // even where a block opened at the glued brace would close.
      {"foo{\nltm pool /Common/p {\n    monitor m\n}\n}\n", "pool /Common/p desc= monitor=m members=;part Common;"},
  };
  for (const auto& c : cases) {
    for (const std::string_view line_end : {"\n", "\r\n"}) {
      const std::string text = with_line_ends(c.text, line_end);
      SCOPED_TRACE(text);
      EXPECT_EQ(summary(text), c.objects);
    }
  }
}

// Degenerate runs of braces may read one way or another, but never cost the stanza after the one
// that holds them.
TEST(WalkerVirtualAndPool, BraceRunsNeverCostTheNextStanza) {
  const std::string_view runs[] = {"s{{ {}}", "s{{}}", "ltm pool p {e} {{{{}}}}", "x{{", "x{ }}", "}{"};
  const std::string_view holders[] = {
      "ltm pool /Common/p {\n    @\n    monitor m\n}\n",
      "ltm pool /Common/p {\n    members {\n        /Common/a:80 {\n            @\n        }\n    }\n}\n",
      "ltm virtual /Common/v {\n    @\n    pool /Common/p\n}\n",
      "ltm data-group internal /Common/d {\n    @\n    type string\n}\n",
      "auth partition T {\n    @\n}\n",
      "@\n",
  };
  for (const auto run : runs) {
    for (const auto holder : holders) {
      std::string lf(holder);
      lf.replace(lf.find('@'), 1, run);
      lf += "ltm pool /Common/q {\n    monitor n\n}\n";
      for (const std::string_view line_end : {"\n", "\r\n"}) {
        const std::string text = with_line_ends(lf, line_end);
        SCOPED_TRACE(text);
        EXPECT_NE(summary(text).find("pool /Common/q desc= monitor=n members=;"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace tolvek
