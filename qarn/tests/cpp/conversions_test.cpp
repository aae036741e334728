// Conversions from the parser's entity records into the records, on stanzas of our own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ltm/data_group.hpp"
#include "ltm/partition.hpp"
#include "ltm/snat_pool.hpp"
#include "formats/yaml_writer.hpp"
#include "records/list_memory.hpp"
#include "records/ltm_record.hpp"

namespace qarn {

// Failures show records in their YAML form.
template <class Record>
void print_as_yaml(const Record& record, std::ostream* os) {
  // Whatever write_record_yaml produced is printed even if it reports failure.
  std::string out;
  (void)write_record_yaml(record, out);
  *os << "\n" << out;
}
// GoogleTest finds these overloads by argument-dependent lookup in `qarn`, so failing EXPECT_EQs
// print records as YAML.
void PrintTo(const Virtual& record, std::ostream* os) { print_as_yaml(record, os); }
void PrintTo(const Pool& record, std::ostream* os) { print_as_yaml(record, os); }
void PrintTo(const PoolMember& record, std::ostream* os) { print_as_yaml(record, os); }
void PrintTo(const SnatPool& record, std::ostream* os) { print_as_yaml(record, os); }
void PrintTo(const Partition& record, std::ostream* os) { print_as_yaml(record, os); }

namespace {

// The second argument is passed as nullptr. A failed parse records a test failure and gives a
// default entity, so the test goes on and fails on its comparison.
template <class Parse>
auto parsed(Parse parse, std::string_view text) {
  auto result = parse(text, nullptr);
  EXPECT_TRUE(result.has_value()) << text;
  return result ? std::move(result->value) : decltype(result->value){};
}

// Only the first stanza is read; the text after its closing brace is ignored.
TEST(Conversions, Partition) {
  const auto entity = parsed(tolvek::parse_auth_partition,
                             "auth partition Tenant1 {\ndefault-route-domain 10\n"
                             "description Production\n}\nanything after");
  EXPECT_EQ(partition_from_entity(entity), (Partition{"Tenant1", 10, "Production"}));
}

// The partition is taken only from the stanza's partition line, never from the name: no line gives
// an empty partition, and a name with no path can still have one.
TEST(Conversions, SnatPoolKeepsItsPartitionLine) {
  const struct {
    std::string_view text;
    SnatPool expected;
  } cases[] = {
      {"ltm snatpool /Common/s1 {\n partition Common\n members {\n a\n b\n }\n}",
       {{"/Common/s1"}, {"a", "b"}, "Common"}},
      {"ltm snatpool /Common/s1 {\n members {\n a\n }\n}", {{"/Common/s1"}, {"a"}, ""}},
      // The line states the partition even when the name has none.
      {"ltm snatpool s1 {\n partition Common\n members {\n a\n }\n}", {{"s1"}, {"a"}, "Common"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(snat_pool_from_entity(parsed(tolvek::parse_ltm_snatpool, c.text)), c.expected)
        << c.text;
}

// Records keep the order of the text, not sorted order, and a record with empty braces gets an
// empty value; the description is unquoted here.
TEST(Conversions, DataGroupKeepsTextOrder) {
  const auto entity = parsed(tolvek::parse_ltm_data_group,
                             "ltm data-group internal /Common/dg {\n"
                             "    records {\n"
                             "        b {\n            data 2\n        }\n"
                             "        a {\n            data 1\n        }\n"
                             "        10.0.0.0/8 { }\n"
                             "        c {\n            data 3\n        }\n"
                             "    }\n"
                             "    description \"two words\"\n"
                             "    type string\n"
                             "}\n");
  const DataGroup group = data_group_from_entity(entity);
  EXPECT_EQ(group.name.text, "/Common/dg");
  EXPECT_EQ(group.description, "two words");
  EXPECT_EQ(group.type, "string");
  std::string order;
  // Iteration order is the order of insertion, so the keys are joined in that order to compare it.
  for (const auto& [key, value] : group.records) order += key + "=" + value + ";";
  EXPECT_EQ(order, "b=2;a=1;10.0.0.0/8=;c=3;");
}

}  // namespace
}  // namespace qarn

#include "ltm/pool.hpp"
#include "ltm/virtual_server.hpp"
#include "ltm/walker.hpp"

namespace qarn {
namespace {

// The stanza has one line of each kind, not in field order, to check that each field is reached.
TEST(Conversions, VirtualCopiesEveryField) {
  const auto entity = parsed(tolvek::parse_ltm_virtual,
                             "ltm virtual /Common/vs_web {\n"
                             "    creation-time 2024-01-05:10:11:12\n"
                             "    description \"web front\"\n"
                             "    destination /Common/10.0.0.10:443\n"
                             "    disabled\n"
                             "    fallback-persistence /Common/source_addr\n"
                             "    fw-enforced-policy /Common/fw\n"
                             "    ip-protocol tcp\n"
                             "    mask 255.255.255.255\n"
                             "    parition Tenant\n"
                             "    persist {\n"
                             "        /Common/cookie {\n"
                             "            default yes\n"
                             "        }\n"
                             "    }\n"
                             "    policies {\n"
                             "        /Common/p1 {\n"
                             "            a\n"
                             "            b\n"
                             "        }\n"
                             "    }\n"
                             "    pool /Common/web_pool\n"
                             "    profiles {\n"
                             "        /Common/tcp { }\n"
                             "        /Common/clientssl {\n"
                             "            context clientside\n"
                             "        }\n"
                             "    }\n"
                             "    rules {\n"
                             "        /Common/r1\n"
                             "    }\n"
                             "    security-log-profiles {\n"
                             "        /Common/log\n"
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
                             "}\n");
  Virtual expected;
  expected.name = {"/Common/vs_web"};
  expected.destination = {"/Common/10.0.0.10:443"};
  // Unlike the data group's description, the virtual server's description keeps its quotation
  // marks.
  expected.description = "\"web front\"";
  // Comes from the stanza's "parition" line.
  expected.partition = "Tenant";
  expected.ip_protocol = "tcp";
  expected.creation_time = "2024-01-05:10:11:12";
  // A profile with empty braces gets no context.
  expected.profiles = {{"/Common/tcp", std::nullopt}, {"/Common/clientssl", "clientside"}};
  expected.persist = Persistence{"/Common/cookie", "yes"};
  expected.fallback_persistance = "/Common/source_addr";
  expected.mask = "255.255.255.255";
  expected.pool = {"/Common/web_pool"};
  // Both come from the source-address-translation block, where pool is written before type.
  expected.snat = {"snat", "/Common/snat1"};
  expected.translate_address = "enabled";
  expected.translate_port = "disabled";
  expected.vlans = {"/Common/external"};
  expected.vlans_enabled = true;
  expected.source = "0.0.0.0/0";
  expected.disabled = true;
  expected.rules = {"/Common/r1"};
  expected.policies = {{"/Common/p1", {"a", "b"}}};
  expected.fw_enforced_policy = "/Common/fw";
  expected.security_log_profiles = {"/Common/log"};
  EXPECT_EQ(virtual_from_entity(entity), expected);
}

// Pool and member names keep their whole path, so nothing of it is lost and no name makes the
// conversion fail.
TEST(Conversions, PoolAndMemberNamesKeepTheWholePath) {
  // The pool's partition line is ignored: the partition comes from the name. With no
  // load-balancing line the mode is "round-robin".
  const auto entity = parsed(tolvek::parse_ltm_pool,
                             "ltm pool /Common/app.app/web {\n"
                             "    members {\n"
                             "        /Common/10.0.0.1:80 {\n"
                             "            address 10.0.0.1\n"
                             "        }\n"
                             "        /Common/10.0.0.1:81 {\n"
                             "            address 10.0.0.1\n"
                             "            ratio 0\n"
                             "            priority-group 2\n"
                             "            session user-disabled\n"
                             "            state user-down\n"
                             "            monitor /Common/http\n"
                             "        }\n"
                             "        /Common/2001:db8::1.80 { }\n"
                             "        node-a:80 {\n"
                             "            fqdn {\n"
                             "                autopopulate enabled\n"
                             "                name node-a.example\n"
                             "            }\n"
                             "        }\n"
                             "        %x:80 { }\n"
                             "    }\n"
                             "    monitor /Common/http\n"
                             "    partition Ignored\n"
                             "}\n");
  const Pool pool = pool_from_entity(entity);
  EXPECT_EQ(pool.name.text, "/Common/app.app/web");
  EXPECT_EQ(pool.partition, "Common");
  EXPECT_EQ(pool.lb_mode, "round-robin");
  EXPECT_EQ(pool.monitor, "/Common/http");
  ASSERT_EQ(pool.members.size(), 5u);
  // Builds the default member, then sets each field the stanza gives, including ratio 0.
  PoolMember second = make_pool_member("/Common/10.0.0.1:81");
  second.destination = "10.0.0.1";
  second.ratio = 0;
  second.priority_group = 2;
  second.session = "user-disabled";
  second.state = "user-down";
  second.monitor = "/Common/http";
  EXPECT_EQ(pool.members[0].name.text, "/Common/10.0.0.1:80");
  EXPECT_EQ(pool.members[1], second);
  EXPECT_EQ(pool.members[2].name.text, "/Common/2001:db8::1.80");
  // A member with no address line gets the destination "none".
  EXPECT_EQ(pool.members[2].destination, "none");
  // An fqdn member takes its destination from the fqdn name.
  EXPECT_EQ(pool.members[3].destination, "node-a.example");
  EXPECT_EQ(pool.members[3].fqdn, (MemberFqdn{"enabled", "node-a.example"}));
  EXPECT_EQ(pool.members[4].name.text, "%x:80");

  const Pool tenant = pool_from_entity(parsed(tolvek::parse_ltm_pool, "ltm pool /Tenant/web { }"));
  EXPECT_EQ(tenant.name.text, "/Tenant/web");
  EXPECT_EQ(tenant.partition, "Tenant");
  // get_pool_partition gives the same answer from the finished record.
  EXPECT_EQ(get_pool_partition(tenant, std::nullopt), "Tenant");
}

// A pool's partition is the path matcher's partition part of its name, else "Common"; the
// conversion skips the matcher for names where the answer cannot be anything else.
TEST(Conversions, PoolPartitionAsTheMatcherGivesIt) {
  // The names cover leading, doubled and missing slashes, near-misses of "Common", route-domain
  // and port suffixes, a no-break space, the empty text and a lone slash.
  const std::string_view names[] = {
      "/Common/p",      "Common/p",     "/Common/a\u00a0b", "/Common/p%1:80", "/Common/",
      "/Common//p",     "//Common/p",   "/Commonx/p",       "/Commo/p",       "/Common",
      "Common",         "p",            "p:80",             "/p",             "/Tenant/p",
      "Tenant/p",       "/Tenant/a/b",  "/Ten ant/p",       "/T\u00a0/p",     "/Common:80/p",
      "/Common%2/p",    "%/Common/p",   "/Tenant/p%2:http", "",               "/",
  };
  for (const std::string_view name : names) {
    tolvek::PoolEntity entity;
    // Only the name is set, so the partition can come from nothing but the name.
    entity.name = {name};
    EXPECT_EQ(pool_from_entity(entity).partition,
              tolvek::get_pool_entity_partition(entity, std::nullopt).value_or("Common"))
        << name;
  }
}

// The names reach the records trimmed of Unicode white space (here NO-BREAK SPACE, which the
// grammar takes as part of a word) and nothing more.
TEST(Conversions, NamesArriveTrimmed) {
  // The no-break space is put on both sides of each name, just inside the ordinary spaces.
  const std::string nbsp = "\u00a0";
  const auto spaced = [&](std::string_view head, std::string_view body) {
    // For example, spaced("ltm virtual", "mask any\n") gives "ltm virtual", a space, NBSP,
    // "/Common/n", NBSP, " {", a newline, "mask any", a newline and "}".
    return std::string(head) + " " + nbsp + "/Common/n" + nbsp + " {\n" + std::string(body) + "}\n";
  };
  const std::string vs_text = spaced("ltm virtual", "mask any\n");
  EXPECT_EQ(virtual_from_entity(parsed(tolvek::parse_ltm_virtual, vs_text)).name.text, "/Common/n");
  const Pool pool = pool_from_entity(parsed(
      tolvek::parse_ltm_pool,
      spaced("ltm pool", "members {\n" + nbsp + "/Common/10.0.0.1:80" + nbsp + " { }\n}\n")));
  EXPECT_EQ(pool.name.text, "/Common/n");
  ASSERT_EQ(pool.members.size(), 1u);
  EXPECT_EQ(pool.members[0].name.text, "/Common/10.0.0.1:80");
  const std::string snat_text = spaced("ltm snatpool", "members {\na\n}\n");
  EXPECT_EQ(snat_pool_from_entity(parsed(tolvek::parse_ltm_snatpool, snat_text)).name.text,
            "/Common/n");
  // LTM(text) builds its records in place, by the same rules.
  const auto direct = ltm_from_text(vs_text + spaced("ltm pool", ""));
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct->virtual_servers.at(0).name.text, "/Common/n");
  EXPECT_EQ(direct->pools.at(0).name.text, "/Common/n");
}

// The node stanza is passed over, and a Common partition with domain 0 follows Tenant1 even though
// the text declares none.
TEST(Conversions, WholeConfiguration) {
  auto walked = ltm_from_text(
      "auth partition Tenant1 {\n    default-route-domain 10\n}\n"
      "ltm virtual /Tenant1/vs {\n    destination /Tenant1/10.0.0.1:80\n    pool /Tenant1/web\n}\n"
      "ltm pool /Tenant1/web {\n    members {\n        /Tenant1/10.0.0.1:80 { }\n    }\n}\n"
      "ltm node /Common/skipped {\n    address 10.0.0.9\n}\n"
      "ltm snatpool /Common/sp {\n    members {\n        /Common/10.0.0.5\n    }\n}\n"
      "ltm data-group internal /Common/dg {\n    type string\n}\n");
  ASSERT_TRUE(walked.has_value());
  const Ltm& ltm = *walked;
  EXPECT_EQ(ltm_str(ltm),
            "partitions: 2, virtual_servers: 1, pools: 1, snat_pools: 1, data_groups: 1");
  EXPECT_EQ(ltm.partitions[0], (Partition{"Tenant1", 10, ""}));
  EXPECT_EQ(ltm.partitions[1], (Partition{"Common", 0, ""}));
  // The virtual server's pool text names its pool.
  EXPECT_EQ(ltm.virtual_servers[0].pool, ltm.pools[0].name);
  EXPECT_EQ(ltm.pools[0].members[0].name.text, "/Tenant1/10.0.0.1:80");
  EXPECT_EQ(ltm.snat_pools[0].members, std::vector<std::string>{"/Common/10.0.0.5"});
  EXPECT_EQ(ltm.data_groups[0].type, "string");
}

// A consumed list is converted in order, whole, and left empty; the pages behind what it has
// converted read as zero bytes afterwards (that memory is back with the system). A list shorter
// than two huge pages goes back page by page; a longer one a huge page at a time before that.
TEST(Conversions, ConsumedEntityListsGiveBackTheirPages) {
  // With the two counts, both ways of giving memory back are used.
  for (const int count : {20000, 90000}) {
    std::vector<std::string> names;
    std::vector<tolvek::PoolMemberEntity> entities;
    // The names are kept in a separate list so that they can still be compared after the entity
    // storage has been given back.
    for (int i = 0; i < count; ++i) names.push_back("/Common/m" + std::to_string(i));
    for (const auto& name : names) {
      tolvek::PoolMemberEntity& entity = entities.emplace_back();
      entity.name.text = name;
      entity.address = name;
    }
    // Ensures that the list spans at least two give-back units, so that memory is actually
    // returned.
    ASSERT_GE(entities.capacity() * sizeof(tolvek::PoolMemberEntity), 2 * kGiveBackBytes);
    std::vector<std::string> converted;
    // for_each_entity takes the vector by rvalue, visits each entity in order, and leaves the
    // vector empty.
    for_each_entity(std::move(entities), [&](const tolvek::PoolMemberEntity& entity) {
      converted.emplace_back(entity.address);
    });
    EXPECT_EQ(converted, names) << count;
    EXPECT_TRUE(entities.empty());
  }
  // The larger count must cover more than four units, so that the unit-at-a-time path runs.
  ASSERT_GT(std::size_t{90000} * sizeof(tolvek::PoolMemberEntity), 4 * kGiveBackUnit);

  // Page size is queried at run time, not assumed.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<char> block(8 * page, 'x');
  // Rounds up to the next page boundary, which is a whole page further on when the data is already
  // aligned; the 8-page block still leaves at least 7 whole pages after start.
  char* const start = block.data() + (page - reinterpret_cast<std::uintptr_t>(block.data()) % page);
  // No whole page inside: nothing given back, and the caller goes on from where it began.
  EXPECT_EQ(give_back_pages(start + 1, start + page + 5), start + 1);
  // Pages 1 and 2 after start are whole inside the range and are given back; the return value is
  // the end of what was given back, start+3*page.
  EXPECT_EQ(give_back_pages(start + 1, start + 3 * page + 5), start + 3 * page);
  // Of the first four pages, pages 0 and 3 still hold 'x', which is 2*page bytes.
  EXPECT_EQ(std::count(start, start + 4 * page, 'x'), static_cast<std::ptrdiff_t>(2 * page));
  // The two given-back pages now read as zero bytes.
  EXPECT_EQ(std::count(start + page, start + 3 * page, '\0'), static_cast<std::ptrdiff_t>(2 * page));
  // With a unit of two pages the end falls back to the unit boundary below it.
  std::fill(start, start + 6 * page, 'x');
  // Picks whichever of start and start+page lies on a two-page boundary; since start is
  // page-aligned, one of them does.
  const char* const unit_start = reinterpret_cast<std::uintptr_t>(start) % (2 * page) == 0 ? start : start + page;
  // The end unit_start+page+5 rounds down to unit_start, so nothing is given back.
  EXPECT_EQ(give_back_pages(unit_start, unit_start + page + 5, 2 * page), unit_start);
  // The end unit_start+3*page+5 rounds down to unit_start+2*page, so exactly the first two-page
  // unit is given back.
  EXPECT_EQ(give_back_pages(unit_start, unit_start + 3 * page + 5, 2 * page), unit_start + 2 * page);
  // Six pages were filled and two zeroed, leaving four pages of 'x'.
  EXPECT_EQ(std::count(start, start + 6 * page, 'x'), static_cast<std::ptrdiff_t>(4 * page));
}

}  // namespace
}  // namespace qarn
