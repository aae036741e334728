/*
 * Checks the text forms of each record kind, comparing every result byte for byte with a fixed
 * string so that a stray, missing or doubled space fails. The records are built first, and every
 * formatted string is gathered with its expected text into one table that a single loop compares.
 * The _str functions give the short form and the _repr functions also print the address passed to
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/ltm_record.hpp"

namespace qarn {
namespace {

TEST(RecordText, StrAndReprKeepTheirSpacing) {
  Ltm ltm;
  ltm.partitions.push_back({"Common", 0, ""});
  Virtual vs;
  vs.name = {"/Common/vs"};
  vs.destination = {"/Common/1.2.3.4:80"};
  SnatPool snat_pool;
  snat_pool.name = {"/Common/sp"};
  // make_data_group trims the name it is given, so data_group_str and data_group_repr below show
  // "/Common/x" without the surrounding spaces.
  DataGroup group = make_data_group(" /Common/x ", "ip");
  group.records.insert_or_assign("a", "1");
  Pool pool;
  pool.name = {"/T/web"};
  // The repr functions print this value as 0x followed by lowercase hex digits, so it appears as
  // "0x7f00ab" in the expected strings, while 0 appears as "0x0".
  const std::uintptr_t at = 0x7f00ab;

  // Each row pairs a produced string with its expected text; the loop adds no index, so a failing
  // row is identified only by the two strings it prints.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {ltm_str(ltm), "partitions: 1, virtual_servers: 0, pools: 0, snat_pools: 0, data_groups: 0"},
      {ltm_repr(Ltm{}, at),
       "LTM at 0x7f00ab, partitions: 0, virtual_servers: 0, pools: 0, snat_pools: 0, "
       "data_groups: 0"},
      {partition_str({"Tenant1", 10, "Production"}), "name=Tenant1, rd=10"},
      {partition_repr({"Tenant1", 10, ""}, at), "Partition: 0x7f00ab , name=Tenant1, rd=10)"},
      {snat_pool_str(snat_pool), "/Common/sp"},
      {snat_pool_repr(SnatPool{}, 0), "SnatPool 0x0, "},
      {data_group_str(group), "/Common/x"},
      {data_group_repr(group), "DataGroup(name=/Common/x, type=ip, records=1)"},
      {virtual_str(Virtual{}), "VS:  , destination: "},
      {virtual_str(vs), "VS: /Common/vs , destination: /Common/1.2.3.4:80"},
      {virtual_repr(vs, at), "VS: 0x7f00ab, name: /Common/vs , destination: /Common/1.2.3.4:80"},
      {profile_str(Profile{}), "name: , context: None"},
      {profile_str({"http", "clientside"}), "name: http, context: Some(\"clientside\")"},
      {profile_str({"p", "a\"b\\c\nd\te\u0301\u200b'"}),
       "name: p, context: Some(\"a\\\"b\\\\c\\nd\\te\\u{301}\\u{200b}'\")"},
      {profile_repr({"http", std::nullopt}, at), "Profile: 0x7f00ab, name: http, context: None"},
      {snat_str(Snat{}), "type: , pool: "},
      {snat_repr_({"automap", ""}, at), "Snat 0x7f00ab, type: automap, pool: "},
      {pool_str(pool), "/T/web"},
      {pool_repr(pool, at), "Pool: 0x7f00ab,  /T/web"},
      {pool_member_str(make_pool_member("/Common/a:80")), "/Common/a:80"},
      {pool_member_repr(make_pool_member("a"), at), "PoolMember: 0x7f00ab,  a"},
      {member_fqdn_str(make_member_fqdn(" n ")), " n "},
      {member_fqdn_repr(make_member_fqdn("n"), at), "MemberFqdn: 0x7f00ab,  n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace qarn
