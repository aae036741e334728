/*
 * Tests TextMap, the record defaults, the record tables, key matching and a few record helpers.
 * TextMap keeps entries in the order their keys were first inserted and holds the last value
 * assigned to each key. The tests drive it through insert_or_assign, append_new, reserve,
 * reserve_entries and copying, on sizes on both sides of its switch from scanning to an index, and
 * they read it back only by iteration through keys_of and value_of. Record tables are checked at
 * compile time with static_assert and at run time through the names, counts and attributes they
 * report, and identify_field maps a key to a field index.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/ltm_record.hpp"

namespace qarn {
namespace {

// Collects the keys in iteration order, so the tests can compare that order with the order of
// first insertion.
std::vector<std::string> keys_of(const TextMap& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// The value stored under `key`, found by walking the entries as every output does.
const std::string* value_of(const TextMap& map, std::string_view key) {
  for (const auto& [k, value] : map)
    if (k == key) return &value;
  return nullptr;
}

// Puts 'k' in front of the decimal digits, so 42 gives "k42"; the keys of the tests below are all
// built this way.
std::string numbered_key(int i) {
  std::string text = std::to_string(i);
  text.insert(text.begin(), 'k');
  return text;
}

TEST(TextMap, KeepsFirstPositionAndLastValue) {
  TextMap map;
  map.insert_or_assign("b", "1");
  map.insert_or_assign("a", "2");
  map.insert_or_assign("b", "3");
  EXPECT_EQ(keys_of(map), (std::vector<std::string>{"b", "a"}));
  // ASSERT stops the test on null, so the dereference on the next line never reads a null pointer.
  ASSERT_NE(value_of(map, "b"), nullptr);
  EXPECT_EQ(*value_of(map, "b"), "3");
  EXPECT_EQ(value_of(map, "c"), nullptr);
}

// Crosses the switch from linear search to the index and several index growths.
TEST(TextMap, LargeMapKeepsOrderAndFindsEveryKey) {
  TextMap map;
  // Keys are inserted from k999 down to k0, so the expected iteration order is descending and not
  // sorted by key.
  for (int i = 999; i >= 0; --i) map.insert_or_assign(numbered_key(i), std::to_string(i));
  // Reassigning each even key must replace its value without moving its entry, which the loop
  // below checks as "x" in the even positions.
  for (int i = 0; i < 1000; i += 2) map.insert_or_assign(numbered_key(i), "x");
  ASSERT_EQ(map.size(), 1000u);
  // The first key inserted was k999, so the walk starts there and counts down by one per entry.
  int expected = 999;
  for (const auto& [key, value] : map) {
    EXPECT_EQ(key, numbered_key(expected));
    EXPECT_EQ(value, expected % 2 == 0 ? "x" : std::to_string(expected));
    --expected;
  }
  // The copy must compare equal, and changing one of its values must leave the original untouched,
  // so the two maps share no storage.
  TextMap copy = map;
  EXPECT_EQ(copy, map);
  copy.insert_or_assign("k5", "changed");
  EXPECT_EQ(*value_of(copy, "k5"), "changed");
  EXPECT_EQ(*value_of(map, "k5"), "5");
  EXPECT_NE(copy, map);
}

// A map sized up front indexes its first key already, so every insertion takes the probe's
// free slot; a repeated key must still land on its first entry.
TEST(TextMap, ReservedMapFindsEveryKey) {
  TextMap map;
  map.reserve(40);
  // The 40 insertions cover only 30 keys, because i % 30 repeats k0 to k9 for i from 30 to 39.
  for (int i = 0; i < 40; ++i) map.insert_or_assign(numbered_key(i % 30), std::to_string(i));
  ASSERT_EQ(map.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    ASSERT_NE(value_of(map, numbered_key(i)), nullptr) << i;
    // For i below 10 the second pass overwrote the value: k3 was last set at i = 33, so it holds
    // "33", while k15 holds "15".
    EXPECT_EQ(*value_of(map, numbered_key(i)), std::to_string(i < 10 ? i + 30 : i)) << i;
  }
  EXPECT_EQ(value_of(map, "k30"), nullptr);
}

// Entries appended without an index (a group read from text) are found by the first
// insert_or_assign, which builds the index then, and by every later one; appending after an
// index stands keeps it whole. Sizes on both sides of the switch to the index.
TEST(TextMap, AppendedEntriesAreFoundLater) {
  // Each count builds one map with append_new and one with insert_or_assign; the two must end
  // equal after the same sequence of reassignments and additions.
  for (int count : {0, 3, 8, 9, 40, 1000}) {
    SCOPED_TRACE(count);
    TextMap appended;
    TextMap inserted;
    appended.reserve_entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      appended.append_new(numbered_key(i), std::to_string(i));
      inserted.insert_or_assign(numbered_key(i), std::to_string(i));
    }
    EXPECT_EQ(appended, inserted);
    // Every third key is reassigned, which is the first lookup the appended map performs after its
    // entries were added without an index.
    for (int i = 0; i < count; i += 3) {
      appended.insert_or_assign(numbered_key(i), "again");
      inserted.insert_or_assign(numbered_key(i), "again");
    }
    appended.insert_or_assign("new", "n");
    inserted.insert_or_assign("new", "n");
    // Fifty more keys are appended after lookups have taken place, then the last of them is
    // reassigned and must still be found.
    for (int i = count; i < count + 50; ++i) {
      appended.append_new(numbered_key(i), "late");
      inserted.insert_or_assign(numbered_key(i), "late");
    }
    appended.insert_or_assign(numbered_key(count + 49), "last");
    inserted.insert_or_assign(numbered_key(count + 49), "last");
    EXPECT_EQ(appended, inserted);
    // The size counts the original keys plus "new" plus the 50 late keys; reassignments add
    // nothing, so a count of 9 ends at 60 entries.
    EXPECT_EQ(appended.size(), static_cast<std::size_t>(count) + 51);
    ASSERT_NE(value_of(appended, numbered_key(count + 49)), nullptr);
    EXPECT_EQ(*value_of(appended, numbered_key(count + 49)), "last");
  }
}

TEST(Defaults, MatchTheClasses) {
  const PoolMember member;
  EXPECT_EQ(member.monitor, "default");
  EXPECT_EQ(member.ratio, 1);
  EXPECT_EQ(member.fqdn, (MemberFqdn{"disabled", "none"}));
  // make_pool_member trims spaces and tabs from the name, while make_member_fqdn keeps its spaces
  // as given.
  EXPECT_EQ(make_pool_member("  /Common/a:80 \t").name.text, "/Common/a:80");
  EXPECT_EQ(make_member_fqdn(" a ").name, " a ");
  const DataGroup group = make_data_group(" /Common/x ", "ip");
  EXPECT_EQ(group.name.text, "/Common/x");
  EXPECT_EQ(group.type, "ip");
  EXPECT_TRUE(group.records.empty());
  EXPECT_FALSE(Virtual{}.persist.has_value());
}

// A table whose rows do not follow the struct's members is refused at compile time; the
// checks of the real tables stand beside them, so here only the refusal is shown.
struct TwoTexts {
  std::string first;
  std::string second;
};

}  // namespace

// The fields are listed in the opposite order to TwoTexts' members, which is the mismatch the
// static_assert below relies on.
template <>
struct RecordTable<TwoTexts> {
  static constexpr std::string_view kName = "TwoTexts";
  using Fields = FieldList<Field<"second", &TwoTexts::second, kind::Text, write::Always>,
                           Field<"first", &TwoTexts::first, kind::Text, write::Always>>;
};

namespace {

// The build fails if table_matches_record ever accepts this reversed table.
static_assert(!table_matches_record<TwoTexts>());

TEST(RecordTables, NameTheRecordAndCountItsFields) {
  EXPECT_EQ(record_expected<Ltm>(), "struct LTM");
  // The positional names carry the field count: 23 fields for Virtual and 8 for PoolMember.
  EXPECT_EQ(record_positional_expected<Virtual>(), "struct Virtual with 23 elements");
  EXPECT_EQ(record_positional_expected<PoolMember>(), "struct PoolMember with 8 elements");
  EXPECT_EQ(record_keys<Pool>[5], "load-balancing-mode");
  EXPECT_EQ((field_at<Virtual, 12>::attribute()), "snat");
  // The attribute is "type_", while the key that identify_field accepts for this field is "type";
  // the two spellings differ.
  EXPECT_EQ((field_at<Snat, 0>::attribute()), "type_");
}

}  // namespace
}  // namespace qarn

namespace qarn {
namespace {

// One row of the table below: the matcher to call, the key to pass it, and the field index it must
// return, or nullopt when the key must be refused.
struct KeyCase {
  FieldIndex (*matcher)(std::string_view);
  std::string_view key;
  FieldIndex expected;
};

// Keys match only as spelled in the table: hyphens and underscores are not interchangeable, case
// matters, a trailing space is not trimmed, and the empty key matches no field.
TEST(KeyMatchers, ExactCaseSensitiveWholeKey) {
  const KeyCase cases[] = {
      {identify_field<Virtual>, "name", 0},
      {identify_field<Virtual>, "ip-protocol", 4},
      {identify_field<Virtual>, "fallback-persistence", 9},
      {identify_field<Virtual>, "source-address-translation", 12},
      {identify_field<Virtual>, "security_log_profiles", 22},
      {identify_field<Virtual>, "ip_protocol", std::nullopt},
      {identify_field<Virtual>, "fallback_persistance", std::nullopt},
      {identify_field<Virtual>, "Name", std::nullopt},
      {identify_field<Virtual>, "mask", 10},
      {identify_field<Pool>, "load-balancing-mode", 5},
      {identify_field<Pool>, "partition", 6},
      {identify_field<Pool>, "lb_mode", std::nullopt},
      {identify_field<PoolMember>, "priority-group", 2},
      {identify_field<PoolMember>, "ratio", 7},
      {identify_field<MemberFqdn>, "autopopulate", 0},
      {identify_field<Ltm>, "data_groups", 4},
      {identify_field<Ltm>, "pool", std::nullopt},
      {identify_field<Partition>, "default-route-domain", 1},
      {identify_field<Partition>, "rd", std::nullopt},
      {identify_field<DataGroup>, "type", 3},
      {identify_field<SnatPool>, "members", 1},
      {identify_field<Snat>, "type", 0},
      {identify_field<Snat>, "type ", std::nullopt},
      {identify_field<Snat>, "type_", std::nullopt},
      {identify_field<Profile>, "context", 1},
      {identify_field<Persistence>, "default", 1},
      {identify_field<Persistence>, "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.matcher(c.key), c.expected) << c.key;
}

}  // namespace
}  // namespace qarn

namespace qarn {
namespace {

TEST(RecordOperations, VirtualNameSetsPartition) {
  Virtual vs;
  // The partition starts as "old", and each case overwrites it, including with an empty value.
  vs.partition = "old";
  const struct {
    std::string_view text;
    std::string_view name;
    std::string_view partition;
  } cases[] = {
      {" /Common/vs1 ", "/Common/vs1", "Common"},
      {"vs1", "vs1", ""},
      {"/Tenant/app/vs1", "/Tenant/app/vs1", "Tenant"},
      {"/Common/v s", "/Common/v s", ""},
  };
  // The name is trimmed and the partition comes from its first path segment; a name without a
  // leading slash, or one that contains a space, leaves the partition empty.
  for (const auto& c : cases) {
    set_virtual_name(vs, c.text);
    EXPECT_EQ(vs.name.text, c.name);
    EXPECT_EQ(vs.partition, c.partition) << c.text;
  }
}

// Only the pool's name is read; the pool.partition field set to "Other" affects neither result.
TEST(RecordOperations, PoolPathMethodsReadOnlyTheName) {
  Pool pool;
  pool.name = {"/Tenant/web"};
  pool.partition = "Other";
  EXPECT_EQ(get_pool_partition(pool, std::nullopt), "Tenant");
  EXPECT_EQ(get_pool_full_path(pool, std::nullopt), "/Tenant/web");
  pool.name = {"web"};
  // A name without a path falls back to the argument, or to "Common" when the argument is nullopt;
  // an empty argument gives an empty partition.
  EXPECT_EQ(get_pool_partition(pool, std::nullopt), "Common");
  EXPECT_EQ(get_pool_partition(pool, ""), "");
  EXPECT_EQ(get_pool_partition(pool, "X"), "X");
  // A full path needs a partition from the name or the argument, and it returns
  // kInvalidPartitionName as the error when both are missing.
  EXPECT_EQ(get_pool_full_path(pool, std::nullopt),
            std::unexpected(std::string_view(kInvalidPartitionName)));
  EXPECT_EQ(get_pool_full_path(pool, "Tenant"), "/Tenant/web");
}

TEST(RecordOperations, DestIp) {
  const struct {
    std::string_view destination;
    std::string_view ip;
  } cases[] = {
      {"/Common/10.0.0.1%2:80", "10.0.0.1"},
      {"10.0.0.1:80", "10.0.0.1"},
      {"Common/10.0.0.1:http", "10.0.0.1"},
      {"999.1.1.1:80", "999.1.1.1"},
      {"10.0.0.1", "10.0.0.1"},
      {"2001:db8::1.80", ""},
      {"node-a", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    PoolMember member;
    member.destination = c.destination;
    EXPECT_EQ(get_pool_member_dest_ip(member), c.ip) << c.destination;
  }
}

}  // namespace
}  // namespace qarn
