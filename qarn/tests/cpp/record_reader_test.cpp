// The record reading frame and the read rules of every record, over an in-memory source that
// stands in for a format adapter: a tree of values whose objects are key sources and whose
// arrays are value sources.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "formats/record_reader.hpp"
#include "records/ltm_record.hpp"

namespace qarn {
namespace {

// An explicit null; optional kinds read it as given but empty, and every other kind rejects it.
struct Null {};
// A value that is malformed in its format: reading or skipping it fails.
struct Broken {};
// Declared ahead because Arr and Obj both hold V.
struct V;
using Obj = std::vector<std::pair<std::string, V>>;
// An array whose one element is an array is written Arr{V{Arr{...}}}: compilers differ on
// whether Arr{Arr{...}} nests or copies.
using Arr = std::vector<V>;

// One value of the tree, with implicit constructors so tables can use plain literals. The const
// char* constructor is an exact match for string literals, which would otherwise convert to bool.
// ints are widened to long long.
struct V {
  std::variant<Null, Broken, std::string, long long, bool, Arr, Obj> value;
  V(Null) : value(Null{}) {}
  V(Broken) : value(Broken{}) {}
  V(const char* text) : value(std::string(text)) {}
  V(int number) : value(static_cast<long long>(number)) {}
  V(bool flag) : value(flag) {}
  V(Arr array) : value(std::move(array)) {}
  V(Obj object) : value(std::move(object)) {}
};

// Gives the words the reader's errors use for a found value; for example, 5 becomes "integer `5`",
// as in "invalid type: integer `5`, expected a string".
std::string describe(const V& v) {
  struct {
    std::string operator()(Null) const { return "null"; }
    std::string operator()(Broken) const { return "broken"; }
    std::string operator()(const std::string& s) const { return "string \"" + s + "\""; }
    std::string operator()(long long n) const { return "integer `" + std::to_string(n) + "`"; }
    std::string operator()(bool b) const { return b ? "boolean `true`" : "boolean `false`"; }
    std::string operator()(const Arr&) const { return "sequence"; }
    std::string operator()(const Obj&) const { return "map"; }
  } visitor;
  return std::visit(visitor, v.value);
}

// Every Broken value gives this same error, wherever it is met.
ReaderError broken_error() { return ReaderError{"malformed value"}; }

// Declared ahead because the sources and read_record_into call it, and it recurses back into them.
template <class K>
ReadResult<void> read_as(const V& v, typename K::value_type& slot);

// A value source over an array. read_value reads the element that the last true next_element
// stepped onto, so it must follow such a call.
class ArraySource {
 public:
  explicit ArraySource(const Arr& array) : array_(array) {}
  ReadResult<bool> next_element() {
    // Counted before the end check, so a call that finds no element still counts in asked().
    ++asked_;
    if (next_ == array_.size()) return false;
    ++next_;
    return true;
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return read_as<K>(array_[next_ - 1], slot);
  }
  std::size_t asked() const { return asked_; }

 private:
  const Arr& array_;
  std::size_t next_ = 0;
  std::size_t asked_ = 0;
};

// A key source over an object. Keys come out in stored order, repeats included, and read_value and
// skip_value act on the value of the key last returned, so one of them follows each key.
class ObjectSource {
 public:
  explicit ObjectSource(const Obj& object) : object_(object) {}
  ReadResult<std::optional<std::string_view>> next_key() {
    if (next_ == object_.size()) return std::nullopt;
    // The view points into the object, which must outlive its use.
    return std::optional<std::string_view>(object_[next_++].first);
  }
  template <class K>
  ReadResult<void> read_value(typename K::value_type& slot) {
    return read_as<K>(object_[next_ - 1].second, slot);
  }
  // Skipping an unknown key's value fails only when a Broken sits anywhere inside it, as a format
  // fails to skip malformed text.
  ReadResult<void> skip_value() {
    if (contains_broken(object_[next_ - 1].second)) return std::unexpected(broken_error());
    return {};
  }

 private:
  static bool contains_broken(const V& v) {
    if (std::holds_alternative<Broken>(v.value)) return true;
    if (auto* a = std::get_if<Arr>(&v.value))
      for (const V& e : *a)
        if (contains_broken(e)) return true;
    if (auto* o = std::get_if<Obj>(&v.value))
      for (const auto& e : *o)
        if (contains_broken(e.second)) return true;
    return false;
  }
  const Obj& object_;
  std::size_t next_ = 0;
};

// A change to either concept breaks the build here rather than deep inside the reader templates.
static_assert(KeySource<ObjectSource>);
static_assert(ValueSource<ArraySource>);

// Chooses the record form by the value's shape: an object is read by key, an array by position.
// Broken gives the malformed error; any other value gives an invalid-type error naming the record,
// such as "invalid type: null, expected struct Snat".
template <class R>
ReadResult<void> read_record_into(const V& v, R& record) {
  if (auto* o = std::get_if<Obj>(&v.value)) {
    ObjectSource source(*o);
    return read_keyed(source, record);
  }
  if (auto* a = std::get_if<Arr>(&v.value)) {
    ArraySource source(*a);
    return read_positional(source, record);
  }
  if (std::holds_alternative<Broken>(v.value)) return std::unexpected(broken_error());
  return std::unexpected(invalid_type_error(describe(v), record_expected<R>()));
}

template <class R>
ReadResult<R> read_record(const V& v) {
  // Default-constructed first, so fields that are not given keep their defaults.
  R record;
  if (auto read = read_record_into(v, record); !read) return std::unexpected(std::move(read.error()));
  return record;
}

// Reads one value into a slot by its kind. Broken is checked first, so it fails even where null
// would be accepted. An optional leaves a null empty and otherwise reads its inner kind into the
// emplaced value. Records recurse, scalars check their variant type, and maps, pairs and lists
// walk nested sources.
template <class K>
ReadResult<void> read_as(const V& v, typename K::value_type& slot) {
  if (std::holds_alternative<Broken>(v.value)) return std::unexpected(broken_error());
  if constexpr (is_optional_kind<K>) {
    if (std::holds_alternative<Null>(v.value)) return {};
    return read_as<typename K::inner>(v, slot.emplace());
  } else if constexpr (is_record_kind<K>) {
    return read_record_into(v, slot);
  } else {
    auto wrong = [&] { return std::unexpected(invalid_type_error(describe(v), K::expected())); };
    if constexpr (std::is_same_v<K, kind::Text>) {
      auto* s = std::get_if<std::string>(&v.value);
      if (!s) return wrong();
      slot = *s;
      return {};
    } else if constexpr (std::is_same_v<K, kind::U16>) {
      auto* n = std::get_if<long long>(&v.value);
      if (!n) return wrong();
      // Out of range is an invalid value rather than an invalid type; for example, 65536 gives
      // "invalid value: integer `65536`, expected u16".
      if (*n < 0 || *n > 65535) return std::unexpected(invalid_value_error(describe(v), "u16"));
      slot = static_cast<std::uint16_t>(*n);
      return {};
    } else if constexpr (std::is_same_v<K, kind::Flag>) {
      auto* b = std::get_if<bool>(&v.value);
      if (!b) return wrong();
      slot = *b;
      return {};
    } else if constexpr (std::is_same_v<K, kind::Map>) {
      auto* o = std::get_if<Obj>(&v.value);
      if (!o) return wrong();
      ObjectSource source(*o);
      return read_map_entries(source, slot);
    } else {
      auto* a = std::get_if<Arr>(&v.value);
      if (!a) return wrong();
      ArraySource source(*a);
      if constexpr (std::is_same_v<K, kind::Pair>)
        return read_pair_elements(source, slot);
      else
        return read_list_elements<typename K::element>(source, slot);
    }
  }
}

// Reduces a read to "(read)" or its message, so each check fits on one line.
template <class R>
std::string error_of(const V& v) {
  auto result = read_record<R>(v);
  if (result) return "(read)";
  return result.error().message;
}

// ---------------------------------------------------------------------------------------
// The frame, shown on the small records

TEST(KeyedForm, MissingRequiredKeyAfterWholeStructure) {
  EXPECT_EQ(error_of<Snat>(Obj{}), "missing field `type`");
  EXPECT_EQ(error_of<Profile>(Obj{}), "missing field `name`");
  EXPECT_EQ(error_of<Persistence>(Obj{}), "missing field `name`");
  // The object is scanned to its end before the missing type is reported, even with pool given.
  EXPECT_EQ(error_of<Snat>(Obj{{"pool", "p"}}), "missing field `type`");
  // A bad value is met before the end, so it wins over the missing key.
  EXPECT_EQ(error_of<Snat>(Obj{{"pool", 5}}), "invalid type: integer `5`, expected a string");
  // The unknown key's Broken value fails in skip_value before the end is reached, so the missing
  // key is never reported.
  EXPECT_EQ(error_of<Snat>(Obj{{"x", Broken{}}}), "malformed value");
}

TEST(KeyedForm, UnknownKeysAreSkippedWhateverTheyHold) {
  // Nested unknown values are skipped without being read; only a Broken inside them would fail.
  const V deep = Obj{{"a", Arr{Obj{{"b", Arr{V{Arr{1, Null{}}}}}}}}};
  // Keys match exactly, so "Type" and "type " are unknown and skipped, whatever their values.
  auto snat = read_record<Snat>(Obj{{"type", "a"}, {"x", deep}, {"Type", 5}, {"type ", true}});
  ASSERT_TRUE(snat);
  EXPECT_EQ(*snat, (Snat{"a", ""}));
  // Neither near-miss counts as "type", so the required key is still missing.
  EXPECT_EQ(error_of<Snat>(Obj{{"Type", "a"}, {"type ", "b"}}), "missing field `type`");
}

TEST(KeyedForm, TextsAreStoredAsRead) {
  auto snat = read_record<Snat>(Obj{{"type", ""}, {"pool", " p "}});
  ASSERT_TRUE(snat);
  EXPECT_EQ(*snat, (Snat{"", " p "}));
}

TEST(KeyedForm, RepeatedKeyFailsBeforeItsValueIsLookedAt) {
  // The repeat is caught from the key alone, so the second value's wrong type is never reported.
  EXPECT_EQ(error_of<Snat>(Obj{{"type", "a"}, {"type", 5}}), "duplicate field `type`");
  EXPECT_EQ(error_of<Snat>(Obj{{"type", "a"}, {"type", Broken{}}}), "duplicate field `type`");
  // An explicit null marks an optional field as given.
  EXPECT_EQ(error_of<Profile>(Obj{{"name", "p"}, {"context", Null{}}, {"context", Null{}}}),
            "duplicate field `context`");
  auto profile = read_record<Profile>(Obj{{"name", "p"}, {"context", Null{}}});
  ASSERT_TRUE(profile);
  EXPECT_EQ(*profile, (Profile{"p", std::nullopt}));
}

TEST(PositionalForm, LengthFailsAtFirstRequiredPositionPastTheEnd) {
  // Snat's positional length is 2, and position 0, type, is required; Arr{"a"} passes because pool
  // is not required.
  EXPECT_EQ(error_of<Snat>(Arr{}), "invalid length 0, expected struct Snat with 2 elements");
  auto snat = read_record<Snat>(Arr{"a"});
  ASSERT_TRUE(snat);
  EXPECT_EQ(*snat, (Snat{"a", ""}));
  auto profile = read_record<Profile>(Arr{"p", Null{}});
  ASSERT_TRUE(profile);
  EXPECT_EQ(*profile, (Profile{"p", std::nullopt}));
  // MemberFqdn has no required position, so an empty array leaves both texts empty.
  auto fqdn = read_record<MemberFqdn>(Arr{});
  ASSERT_TRUE(fqdn);
  EXPECT_EQ(*fqdn, (MemberFqdn{"", ""}));
}

TEST(PositionalForm, AsksForNoMoreValuesThanKeys) {
  const Arr values{"a", "b", "c", "d"};
  ArraySource source(values);
  Snat snat;
  ASSERT_TRUE(read_positional(source, snat));
  EXPECT_EQ(snat, (Snat{"a", "b"}));
  // Four elements, but only two asks, one per Snat position; extra elements are neither read nor
  // reported.
  EXPECT_EQ(source.asked(), 2u);
}

TEST(ValueKinds, U16Range) {
  auto at_limit = read_record<Partition>(Obj{{"name", "p"}, {"default-route-domain", 65535}});
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->rd, 65535);
  EXPECT_EQ(error_of<Partition>(Obj{{"name", "p"}, {"default-route-domain", 65536}}),
            "invalid value: integer `65536`, expected u16");
  EXPECT_EQ(error_of<Partition>(Obj{{"name", "p"}, {"default-route-domain", "5"}}),
            "invalid type: string \"5\", expected u16");
}

TEST(ValueKinds, PairsAndMaps) {
  // Builds an object with Virtual's four required keys plus the given policies.
  auto virtual_with = [](V policies) {
    return Obj{{"name", "v"}, {"destination", "d"}, {"ip-protocol", "tcp"}, {"mask", "m"},
               {"policies", std::move(policies)}};
  };
  // Arr{V{Arr{"p"}}} is a list holding one inner array of length 1, which fails the pair's size of
  // 2.
  EXPECT_EQ(error_of<Virtual>(virtual_with(Arr{V{Arr{"p"}}})),
            "invalid length 1, expected a tuple of size 2");
  EXPECT_EQ(error_of<Virtual>(virtual_with(Arr{V{Arr{}}})),
            "invalid length 0, expected a tuple of size 2");
  EXPECT_EQ(error_of<Virtual>(virtual_with(Arr{Obj{}})),
            "invalid type: map, expected a tuple of size 2");
  EXPECT_EQ(error_of<Virtual>(virtual_with("p")), "invalid type: string \"p\", expected a sequence");
  auto read = read_record<Virtual>(virtual_with(Arr{Arr{"a", Arr{"x", "y"}}, Arr{"b", Arr{}}}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->policies, (std::vector<PolicyPair>{{"a", {"x", "y"}}, {"b", {}}}));

  // The repeated key "b" takes its later value but keeps its first position, giving b:3 then a:2.
  auto group = read_record<DataGroup>(
      Obj{{"records", Obj{{"b", "1"}, {"a", "2"}, {"b", "3"}}}, {"type", "string"}});
  ASSERT_TRUE(group);
  std::vector<TextMap::Entry> entries(group->records.begin(), group->records.end());
  EXPECT_EQ(entries, (std::vector<TextMap::Entry>{{"b", "3"}, {"a", "2"}}));
  EXPECT_EQ(error_of<DataGroup>(Obj{{"records", Arr{"a"}}, {"type", "t"}}),
            "invalid type: sequence, expected a map");
  EXPECT_EQ(error_of<DataGroup>(Obj{{"records", Obj{{"a", 1}}}, {"type", "t"}}),
            "invalid type: integer `1`, expected a string");
}

// ---------------------------------------------------------------------------------------
// Read rules of each record

TEST(ReadRules, VirtualRequiredKeysInKeyOrderAndDefaults) {
  // Missing keys are reported in the record's key order: name, destination, ip-protocol, mask.
  EXPECT_EQ(error_of<Virtual>(Obj{}), "missing field `name`");
  EXPECT_EQ(error_of<Virtual>(Obj{{"name", "v"}}), "missing field `destination`");
  EXPECT_EQ(error_of<Virtual>(Obj{{"name", "v"}, {"destination", "d"}, {"mask", "m"}}),
            "missing field `ip-protocol`");
  // "ip_protocol" is an unknown key and is skipped, so ip-protocol is still missing.
  EXPECT_EQ(error_of<Virtual>(Obj{{"name", "v"}, {"destination", "d"}, {"ip_protocol", "t"}}),
            "missing field `ip-protocol`");
  EXPECT_EQ(error_of<Virtual>(Obj{{"name", "v"}, {"destination", "d"}, {"ip-protocol", "t"}}),
            "missing field `mask`");

  // The name keeps its spaces, and the unset fields keep their defaults, such as the empty
  // partition.
  auto read = read_record<Virtual>(
      Obj{{"name", " /Common/v "}, {"destination", "d"}, {"ip-protocol", "tcp"}, {"mask", "m"}});
  ASSERT_TRUE(read);
  Virtual expected;
  expected.name.text = " /Common/v ";
  expected.destination.text = "d";
  expected.ip_protocol = "tcp";
  expected.mask = "m";
  EXPECT_EQ(*read, expected);
  EXPECT_EQ(read->partition, "");
}

TEST(ReadRules, VirtualNestedRecords) {
  const Obj base{{"name", "v"}, {"destination", "d"}, {"ip-protocol", "tcp"}, {"mask", "m"}};
  // Appends one key to a copy of base, so each check differs from a valid Virtual by that key
  // alone.
  auto with = [&](const char* key, V value) {
    Obj object = base;
    object.emplace_back(key, std::move(value));
    return object;
  };
  // A nested record's error comes up unchanged, with no mention of the field that held it.
  EXPECT_EQ(error_of<Virtual>(with("source-address-translation", Obj{})), "missing field `type`");
  // Null is refused here because this field is a plain record rather than an optional.
  EXPECT_EQ(error_of<Virtual>(with("source-address-translation", Null{})),
            "invalid type: null, expected struct Snat");
  EXPECT_EQ(error_of<Virtual>(with("persist", Obj{{"default", "x"}})), "missing field `name`");
  EXPECT_EQ(error_of<Virtual>(with("profiles", Arr{Obj{{"name", "a"}}, Obj{}})),
            "missing field `name`");
  EXPECT_EQ(error_of<Virtual>(with("name", "again")), "duplicate field `name`");

  auto read = read_record<Virtual>(
      with("source-address-translation", Obj{{"type", "automap"}}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->snat, (Snat{"automap", ""}));
  // For the optional persist field, null reads as absent.
  auto persisted = read_record<Virtual>(with("persist", Null{}));
  ASSERT_TRUE(persisted);
  EXPECT_FALSE(persisted->persist.has_value());
}

TEST(ReadRules, VirtualPositionalLengths) {
  // The position of the first required key without an element, not the count given.
  const std::vector<std::pair<int, const char*>> cases{
      {0, "invalid length 0, expected struct Virtual with 23 elements"},
      {1, "invalid length 1, expected struct Virtual with 23 elements"},
      {2, "invalid length 4, expected struct Virtual with 23 elements"},
      {4, "invalid length 4, expected struct Virtual with 23 elements"},
      {5, "invalid length 10, expected struct Virtual with 23 elements"},
      {10, "invalid length 10, expected struct Virtual with 23 elements"},
  };
  // The required positions are 0, 1, 4 and 10. Cut to two elements, the first required position
  // missing is 4, giving "invalid length 4". Cut to five, it is 10. All eleven elements reach mask
  // at index 10.
  Arr eleven(11, V("t"));
  eleven[5] = eleven[6] = eleven[8] = eleven[9] = Null{};
  eleven[7] = Arr{};
  for (const auto& [count, message] : cases)
    EXPECT_EQ(error_of<Virtual>(Arr(eleven.begin(), eleven.begin() + count)), message) << count;
  auto read = read_record<Virtual>(eleven);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->mask, "t");
  // No element lies past index 10, so snat keeps its default.
  EXPECT_EQ(read->snat, (Snat{}));
}

TEST(ReadRules, PoolMemberAndMemberFqdnDefaults) {
  // A member needs only its name; fqdn, monitor and ratio take the record's defaults.
  auto member = read_record<PoolMember>(Obj{{"name", "m1"}});
  ASSERT_TRUE(member);
  PoolMember expected;
  expected.name.text = "m1";
  EXPECT_EQ(*member, expected);
  EXPECT_EQ(member->fqdn, (MemberFqdn{"disabled", "none"}));
  EXPECT_EQ(member->monitor, "default");
  EXPECT_EQ(member->ratio, 1);

  EXPECT_EQ(error_of<PoolMember>(Obj{}), "missing field `name`");
  // The bad ratio is met before the end, so it is reported instead of the missing name.
  EXPECT_EQ(error_of<PoolMember>(Obj{{"ratio", 70000}}),
            "invalid value: integer `70000`, expected u16");
  EXPECT_EQ(error_of<PoolMember>(Obj{{"name", "a"}, {"fqdn", Obj{}}, {"fqdn", 5}}),
            "duplicate field `fqdn`");
  EXPECT_EQ(error_of<PoolMember>(Arr{}),
            "invalid length 0, expected struct PoolMember with 8 elements");
  // The third element lands in priority_group; later fields keep their defaults.
  auto positional = read_record<PoolMember>(Arr{"a", "d", 5});
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->priority_group, 5);
  EXPECT_EQ(positional->ratio, 1);
  EXPECT_EQ(positional->fqdn, (MemberFqdn{"disabled", "none"}));

  // A given fqdn replaces the default whole, so its missing name becomes "" rather than "none".
  auto fqdn_given = read_record<PoolMember>(Obj{{"name", "a"}, {"fqdn", Arr{"enabled"}}});
  ASSERT_TRUE(fqdn_given);
  EXPECT_EQ(fqdn_given->fqdn, (MemberFqdn{"enabled", ""}));
  EXPECT_EQ(error_of<MemberFqdn>(Obj{{"name", "x"}, {"name", "y"}}), "duplicate field `name`");
}

TEST(ReadRules, PoolDefaults) {
  auto pool = read_record<Pool>(Obj{{"name", "p"}});
  ASSERT_TRUE(pool);
  // The defaults are min_active_members 0, lb_mode "round-robin" and partition "Common".
  EXPECT_EQ(*pool, (Pool{LtmPath{"p"}, {}, "", "", 0, "round-robin", "Common"}));
  auto positional = read_record<Pool>(Arr{"p"});
  ASSERT_TRUE(positional);
  EXPECT_EQ(*positional, *pool);
  // An empty text is a value, not an absent key.
  auto given = read_record<Pool>(Obj{{"name", "p"}, {"load-balancing-mode", ""}, {"partition", ""}});
  ASSERT_TRUE(given);
  EXPECT_EQ(given->lb_mode, "");
  EXPECT_EQ(given->partition, "");
  // Key case matters: "Name" is unknown, and name stays missing.
  EXPECT_EQ(error_of<Pool>(Obj{{"Name", "p"}, {"min_active_members", 1}}), "missing field `name`");
  EXPECT_EQ(error_of<Pool>(Arr{}), "invalid length 0, expected struct Pool with 7 elements");
  EXPECT_EQ(error_of<Pool>(Obj{{"name", "p"}, {"members", Arr{Obj{{"name", "m"}}, Obj{}}}}),
            "missing field `name`");
}

TEST(ReadRules, DataGroupSnatPoolPartition) {
  auto group = read_record<DataGroup>(Obj{{"type", "string"}});
  ASSERT_TRUE(group);
  EXPECT_EQ(*group, (DataGroup{LtmPath{""}, TextMap{}, "", "string"}));
  EXPECT_EQ(error_of<DataGroup>(Obj{}), "missing field `type`");
  // type sits at index 3 and is the only required position, so arrays of 0, 1 and 3 elements all
  // report length 3.
  for (const Arr& short_array : {Arr{}, Arr{"dg"}, Arr{"dg", Obj{}, "d"}})
    EXPECT_EQ(error_of<DataGroup>(short_array),
              "invalid length 3, expected struct DataGroup with 4 elements");
  EXPECT_EQ(error_of<DataGroup>(Obj{{"type", "a"}, {"type", "b"}}), "duplicate field `type`");

  auto snat_pool = read_record<SnatPool>(Obj{{"name", "/Common/sp"}});
  ASSERT_TRUE(snat_pool);
  EXPECT_EQ(*snat_pool, (SnatPool{LtmPath{"/Common/sp"}, {}, ""}));
  EXPECT_EQ(error_of<SnatPool>(Obj{{"members", Arr{}}, {"partition", "p"}}), "missing field `name`");
  EXPECT_EQ(error_of<SnatPool>(Arr{}), "invalid length 0, expected struct SnatPool with 3 elements");
  // Member lists keep repeats and empty texts as read.
  auto members = read_record<SnatPool>(Arr{"sp", Arr{"a", "a", ""}});
  ASSERT_TRUE(members);
  EXPECT_EQ(members->members, (std::vector<std::string>{"a", "a", ""}));

  auto partition = read_record<Partition>(Arr{"p", 5});
  ASSERT_TRUE(partition);
  EXPECT_EQ(*partition, (Partition{"p", 5, ""}));
  EXPECT_EQ(error_of<Partition>(Arr{}), "invalid length 0, expected struct Partition with 3 elements");
  EXPECT_EQ(error_of<Partition>(Obj{{"NAME", "p"}}), "missing field `name`");
}

TEST(ReadRules, LtmEveryListRequired) {
  EXPECT_EQ(error_of<Ltm>(Obj{}), "missing field `partitions`");
  EXPECT_EQ(error_of<Ltm>(Obj{{"partitions", Arr{}}}), "missing field `virtual_servers`");
  EXPECT_EQ(error_of<Ltm>(Obj{{"pools", Arr{}}, {"pools", Arr{}}}), "duplicate field `pools`");
  // The message names the struct LTM; its required data_groups list is the fifth position.
  EXPECT_EQ(error_of<Ltm>(Arr{Arr{}, Arr{}, Arr{}, Arr{}}),
            "invalid length 4, expected struct LTM with 5 elements");
  EXPECT_EQ(error_of<Ltm>(Obj{{"partitions", Null{}}}), "invalid type: null, expected a sequence");
  // Keys may come in any order, and the unknown "Partitions" is skipped. The pool is given as an
  // inner array and read by position.
  auto ltm = read_record<Ltm>(Obj{{"data_groups", Arr{}}, {"Partitions", 1}, {"snat_pools", Arr{}},
                                  {"pools", Arr{V{Arr{"p"}}}}, {"virtual_servers", Arr{}},
                                  {"partitions", Arr{Obj{{"name", "Common"}}}}});
  ASSERT_TRUE(ltm);
  EXPECT_EQ(ltm->partitions, (std::vector<Partition>{{"Common", 0, ""}}));
  ASSERT_EQ(ltm->pools.size(), 1u);
  EXPECT_EQ(ltm->pools[0].name.text, "p");
}

}  // namespace
}  // namespace qarn
