// Conversions from the parser's entity records into the records, on stanzas of our own.
#include <gtest/gtest.h>

#include <string>

#include "entities/f5/ltm/data_group.hpp"
#include "entities/f5/ltm/partition.hpp"
#include "entities/f5/ltm/snat_pool.hpp"
#include "ltm/ltm_record.hpp"

namespace qarn {
namespace {

template <class Parse>
auto parsed(Parse parse, std::string_view text) {
  auto result = parse(text);
  EXPECT_TRUE(result.has_value()) << text;
  return result ? std::move(result->value) : decltype(result->value){};
}

TEST(Conversions, Partition) {
  const auto entity = parsed(tolvek::parse_auth_partition,
                             "auth partition Tenant1 {\ndefault-route-domain 10\n"
                             "description Production\n}\nanything after");
  EXPECT_EQ(partition_from_entity(entity), (Partition{"Tenant1", 10, "Production"}));
}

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
  for (const auto& [key, value] : group.records) order += key + "=" + value + ";";
  EXPECT_EQ(order, "b=2;a=1;10.0.0.0/8=;c=3;");
}

}  // namespace
}  // namespace qarn
