// The write rules, seen through a sink that traces every event of a walk.
#include <gtest/gtest.h>

#include <string>

#include "records/ltm_record.hpp"

namespace qarn {
namespace {

// Traces a walk as space-separated tokens: Record{ key=value ... }, lists in brackets, pairs
// in parentheses, maps as <k:v ...>; "?" after a key marks a present optional value.
class TraceSink {
 public:
  // Collects the whole walk as one line; tests compare it against literal strings, so the exact
  // spacing and quoting that put produces are part of every expectation.
  std::string trace;
  // Answered for every key; `stop_at` stops the walk at that key instead.
  KeyStep answer = KeyStep::write;
  // Compared with each key the walk offers; on a match key returns stop before setting any prefix,
  // so the stopped key never appears in the trace.
  std::string_view stop_at;

  bool begin_record(std::string_view name) { return put(std::string(name) + "{"); }
  bool end_record() { return put("}"); }
  // Marks optional kinds with "?=", so a present optional value shows as key?=value and can be
  // told apart from a plain key.
  KeyStep key(std::string_view key, ValueKind kind) {
    if (key == stop_at) return KeyStep::stop;
    const bool optional = kind == ValueKind::optional_text || kind == ValueKind::optional_record;
    // The prefix waits for the next token so that key and value join with no space, e.g. name="x"
    // or profiles=[ for a list.
    pending_ = std::string(key) + (optional ? "?=" : "=");
    // A skipped key gets no value event to carry its prefix, so an empty token writes "key=" now;
    // otherwise the next key would overwrite pending_ and the skipped key would vanish.
    if (answer == KeyStep::skip) put("");
    return answer;
  }
  bool text(std::string_view text) { return put("\"" + std::string(text) + "\""); }
  bool number(std::uint16_t n) { return put(std::to_string(n)); }
  bool flag(bool b) { return put(b ? "true" : "false"); }
  bool begin_list(std::size_t, ListKind) { return put("["); }
  bool end_list() { return put("]"); }
  bool begin_pair() { return put("("); }
  bool end_pair() { return put(")"); }
  bool begin_map(std::size_t) { return put("<"); }
  // Map keys and values are written bare, not quoted, giving entries such as b:2 or a: for an
  // empty value.
  bool map_entry(std::string_view key, std::string_view value) {
    return put(std::string(key) + ":" + std::string(value));
  }
  bool end_map() { return put(">"); }

 private:
  // Always returns true, so this sink never ends a walk by itself; only a stop answer from key
  // does.
  bool put(const std::string& token) {
    if (!trace.empty()) trace += ' ';
    trace += pending_;
    pending_.clear();
    trace += token;
    // Drops the separator again when both the prefix and the token are empty, so an empty token
    // adds nothing to the trace.
    if (!trace.empty() && trace.back() == ' ') trace.pop_back();
    return true;
  }
  std::string pending_;
};
// Checks at compile time that the sink offers every event the walk calls.
static_assert(RecordSink<TraceSink>);

template <class Record>
std::string trace_of(const Record& record) {
  TraceSink sink;
  // Expects success because trace_of uses a sink left with its default answer and stop key.
  EXPECT_TRUE(walk_record(record, sink));
  return sink.trace;
}

// A default Virtual writes only these seven keys, each with an empty text; every other key is left
// out when empty, blank or absent.
TEST(Walk, DefaultVirtualWritesSevenKeys) {
  EXPECT_EQ(trace_of(Virtual{}),
            "Virtual{ name=\"\" destination=\"\" ip-protocol=\"\" mask=\"\" "
            "translate_address=\"\" translate_port=\"\" source=\"\" }");
}

TEST(Walk, FullVirtualInKeyOrder) {
  Virtual vs;
  vs.name = {"/Common/vs"};
  vs.destination = {"/Common/10.0.0.1:80"};
  vs.description = " d ";
  vs.partition = "Common";
  vs.ip_protocol = "tcp";
  vs.creation_time = "";
  vs.last_modified_time = "t";
  // A profile whose context is nullopt writes only its name, while an empty creation_time is still
  // written as a present optional.
  vs.profiles = {{"http", std::nullopt}, {"tcp", "clientside"}};
  vs.persist = Persistence{"cookie", "src"};
  vs.fallback_persistance = "f";
  vs.mask = "255.255.255.255";
  vs.pool = {"/Common/web"};
  // The pool is only blank whitespace, so the Snat record keeps its type and leaves out the pool.
  vs.snat = {"automap", " \t"};
  vs.translate_address = "enabled";
  vs.translate_port = "enabled";
  vs.vlans = {"v1"};
  vs.vlans_enabled = true;
  vs.source = "0.0.0.0/0";
  vs.disabled = true;
  vs.rules = {"r1", "r2"};
  vs.policies = {{"p1", {"a", "b"}}, {"p2", {}}};
  vs.fw_enforced_policy = "fw";
  vs.security_log_profiles = {"log"};
  EXPECT_EQ(trace_of(vs),
            "Virtual{ name=\"/Common/vs\" destination=\"/Common/10.0.0.1:80\" "
            "description=\" d \" partition=\"Common\" ip-protocol=\"tcp\" creation-time?=\"\" "
            "last-modified-time?=\"t\" profiles=[ Profile{ name=\"http\" } Profile{ "
            "name=\"tcp\" context?=\"clientside\" } ] persist?=Persistence{ name=\"cookie\" "
            "default?=\"src\" } fallback-persistence?=\"f\" mask=\"255.255.255.255\" "
            "pool=\"/Common/web\" source-address-translation=Snat{ type=\"automap\" } "
            "translate_address=\"enabled\" translate_port=\"enabled\" vlans=[ \"v1\" ] "
            "vlans_enabled=true source=\"0.0.0.0/0\" disabled=true rules=[ \"r1\" \"r2\" ] "
            "policies=[ ( \"p1\" [ \"a\" \"b\" ] ) ( \"p2\" [ ] ) ] fw_enforced_policy?=\"fw\" "
            "security_log_profiles=[ \"log\" ] }");
}

TEST(Walk, VirtualLeavesOutBlankTexts) {
  Virtual vs;
  // Non-breaking, ideographic and line-separator spaces count as blank here, as the tab and space
  // do.
  vs.description = "\u00a0 \u3000";
  vs.partition = "\t";
  vs.pool = {" "};
  vs.snat = {" ", "\u2028"};
  vs.persist = Persistence{"p", std::nullopt};
  const std::string trace = trace_of(vs);
  EXPECT_EQ(trace.find("description"), std::string::npos);
  EXPECT_EQ(trace.find("partition"), std::string::npos);
  EXPECT_EQ(trace.find("pool"), std::string::npos);
  EXPECT_EQ(trace.find("source-address-translation"), std::string::npos);
  EXPECT_NE(trace.find("persist?=Persistence{ name=\"p\" }"), std::string::npos);
}

TEST(Walk, SmallRecords) {
  const struct {
    std::string trace;
    std::string expected;
  } cases[] = {
      {trace_of(Profile{}), "Profile{ name=\"\" }"},
      {trace_of(Profile{"p", ""}), "Profile{ name=\"p\" context?=\"\" }"},
      {trace_of(Snat{}), "Snat{ type=\"\" }"},
      {trace_of(Snat{"", " p "}), "Snat{ type=\"\" pool=\" p \" }"},
      {trace_of(Partition{"Common", 0, "   "}),
       "Partition{ name=\"Common\" default-route-domain=0 }"},
      {trace_of(Partition{"T", 10, "x "}),
       "Partition{ name=\"T\" default-route-domain=10 description=\"x \" }"},
      {trace_of(SnatPool{}), "SnatPool{ name=\"\" members=[ ] }"},
      {trace_of(SnatPool{{"/Common/sp"}, {"a", "b"}, " "}),
       "SnatPool{ name=\"/Common/sp\" members=[ \"a\" \"b\" ] partition=\" \" }"},
      {trace_of(make_data_group("/Common/x", "ip")),
       "DataGroup{ name=\"/Common/x\" records=< > type=\"ip\" }"},
      {trace_of(make_member_fqdn("x")), "MemberFqdn{ autopopulate=\"disabled\" name=\"x\" }"},
      {trace_of(Ltm{}),
       "LTM{ partitions=[ ] virtual_servers=[ ] pools=[ ] snat_pools=[ ] data_groups=[ ] }"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.trace, c.expected);
}

TEST(Walk, DataGroupRecordsInInsertionOrder) {
  DataGroup group = make_data_group("g", "string");
  group.description = " ";
  group.records.insert_or_assign("b", "1");
  group.records.insert_or_assign("a", "");
  // Assigning an existing key keeps its first place and takes the later value, so b stays before a
  // with value 2.
  group.records.insert_or_assign("b", "2");
  EXPECT_EQ(trace_of(group),
            "DataGroup{ name=\"g\" records=< b:2 a: > description=\" \" type=\"string\" }");
}

TEST(Walk, PoolMemberRules) {
  EXPECT_EQ(trace_of(PoolMember{}), "PoolMember{ name=\"\" }");
  PoolMember member;
  // Trimmed, case-folded "default" counts as the default monitor and is left out, as is an fqdn
  // whose autopopulate folds to disabled.
  member.monitor = " DEFAULT\t";
  member.fqdn = {" Disabled ", "n"};
  member.destination = " ";
  member.session = "\u00a0";
  EXPECT_EQ(trace_of(member), "PoolMember{ name=\"\" }");
  // Zero is still written for ratio; numbers are not dropped for being zero.
  member.ratio = 0;
  member.priority_group = 2;
  member.destination = " 10.0.0.1:80";
  member.fqdn = {"enabled", "node"};
  member.monitor = "defaults";
  member.state = "up";
  EXPECT_EQ(trace_of(member),
            "PoolMember{ name=\"\" destination=\" 10.0.0.1:80\" priority-group=2 state=\"up\" "
            "fqdn=MemberFqdn{ autopopulate=\"enabled\" name=\"node\" } monitor=\"defaults\" "
            "ratio=0 }");
}

TEST(Walk, PoolRules) {
  Pool pool;
  pool.name = {"web"};
  // Trimmed and folded, this equals round-robin, the default, and is left out, as the partition
  // folds to common.
  pool.lb_mode = " Round-Robin ";
  pool.partition = " COMMON";
  pool.monitor = "  ";
  EXPECT_EQ(trace_of(pool), "Pool{ name=\"web\" }");
  // Empty texts are neither round-robin nor Common, so both keys are written with empty values.
  pool.lb_mode = "";
  pool.partition = "";
  EXPECT_EQ(trace_of(pool), "Pool{ name=\"web\" load-balancing-mode=\"\" partition=\"\" }");
  pool.members = {make_pool_member("a")};
  pool.monitor = " x ";
  pool.min_active_members = 1;
  pool.lb_mode = "round-robin2";
  pool.partition = "Common1";
  EXPECT_EQ(trace_of(pool),
            "Pool{ name=\"web\" members=[ PoolMember{ name=\"a\" } ] monitor=\" x \" "
            "min-active-members=1 load-balancing-mode=\"round-robin2\" partition=\"Common1\" }");
}

TEST(Walk, PredicatesFoldOnlyAsciiLetters) {
  EXPECT_TRUE(lb_mode_is_round_robin("\u00a0ROUND-robin\u3000"));
  EXPECT_FALSE(lb_mode_is_round_robin(""));
  EXPECT_FALSE(lb_mode_is_round_robin("round_robin"));
  EXPECT_TRUE(monitor_is_default(""));
  EXPECT_TRUE(monitor_is_default("DeFault"));
  EXPECT_FALSE(monitor_is_default("none"));
  EXPECT_TRUE(autopopulate_is_disabled(" \t"));
  EXPECT_FALSE(autopopulate_is_disabled("enabled"));
  // An empty partition is not Common, matching the written partition="" in PoolRules.
  EXPECT_FALSE(pool_partition_is_common(""));
  // The dotless capital I folds to nothing under ASCII-only folding.
  EXPECT_FALSE(trimmed_equals_folded("D\u0130SABLED", "disabled"));
  EXPECT_TRUE(snat_is_blank(Snat{" ", "\u2029"}));
  EXPECT_FALSE(snat_is_blank(Snat{"", "p"}));
}

// The trace shows which keys the walk offers: the default seven plus persist and vlans because
// they are set; vlans_enabled stays false and is never offered.
TEST(Walk, SkippedKeysGetNoValueEvents) {
  TraceSink sink;
  sink.answer = KeyStep::skip;
  Virtual vs;
  vs.persist = Persistence{"p", "d"};
  vs.vlans = {"v"};
  ASSERT_TRUE(walk_record(vs, sink));
  EXPECT_EQ(sink.trace,
            "Virtual{ name= destination= ip-protocol= persist?= mask= translate_address= "
            "translate_port= vlans= source= }");
}

TEST(Walk, StopEndsTheWalkAtOnce) {
  TraceSink sink;
  sink.stop_at = "mask";
  // Stopping makes walk_record return false and ends before end_record, so the trace has no
  // closing brace and no mask key.
  EXPECT_FALSE(walk_record(Virtual{}, sink));
  EXPECT_EQ(sink.trace, "Virtual{ name=\"\" destination=\"\" ip-protocol=\"\"");
}

}  // namespace
}  // namespace qarn
