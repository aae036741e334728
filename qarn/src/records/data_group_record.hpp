// The internal data group record and the insertion-ordered map that holds its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/ltm_path_record.hpp"
#include "records/record_table.hpp"

namespace tolvek {
struct DataGroupEntity;
}  // namespace tolvek

namespace qarn {

// A map from text to text that iterates in insertion order, so that every output of a data
// group is reproducible and follows the text it was read from. Storing a key that is already
// present keeps the entry where it is and replaces its value. Small maps are searched
// linearly; past a few entries an open-addressing index of entry positions is kept beside
// the entries, so the keys are stored once.
class TextMap {
 public:
  // A standard map's names for its types, so that code written for maps takes this one too.
  using key_type = std::string;
  using mapped_type = std::string;
  using Entry = std::pair<std::string, std::string>;
  using const_iterator = std::vector<Entry>::const_iterator;

  TextMap() = default;

  void reserve(std::size_t count);
  void insert_or_assign(std::string key, std::string value);
  // Appends an entry whose key the map does not hold (the caller knows it: the records of a
  // group read from text come with their names folded). No index is built for it; the first
  // insert_or_assign builds one, so a map that is only read and written out never pays for it.
  void append_new(std::string key, std::string value);
  // Room for `count` entries, and no index: for a map filled by append_new.
  void reserve_entries(std::size_t count);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // Equal when the same entries stand in the same order: the order is part of what every
  // output form writes.
  friend bool operator==(const TextMap& a, const TextMap& b) { return a.entries_ == b.entries_; }

 private:
  void rebuild_index(std::size_t slot_count);
  void index_entry(std::size_t position);

  std::vector<Entry> entries_;
  // Empty while the map is small or has only had entries appended; otherwise a power-of-two
  // table of entry position + 1, 0 marking a free slot.
  std::vector<std::uint32_t> slots_;
};

struct DataGroup {
  LtmPath name;
  TextMap records;
  std::string description;
  std::string type;
  friend bool operator==(const DataGroup&, const DataGroup&) = default;
};

// What `DataGroup(name, type)` builds: the name trimmed, no records, no description.
DataGroup make_data_group(std::string_view name, std::string_view type);

// "name", "records" (even empty, in insertion order) and "type" always, "description" unless
// empty (a length test).
template <>
struct RecordTable<DataGroup> {
  static constexpr std::string_view kName = "DataGroup";
  using Fields = FieldList<Field<"name", &DataGroup::name, kind::Text, write::Always>,
                           Field<"records", &DataGroup::records, kind::Map, write::Always>,
                           Field<"description", &DataGroup::description, kind::Text, write::UnlessEmpty>,
                           Field<"type", &DataGroup::type, kind::Text, write::Always, read::Required>>;
};
static_assert(table_matches_record<DataGroup>());

// The name's path text.
std::string data_group_str(const DataGroup& group);
// "DataGroup(name=<name>, type=<type>, records=<count>)"; it shows no address.
std::string data_group_repr(const DataGroup& group);

// The name's text as a path (already trimmed by the grammar), the records, the description and
// the type copied unchanged.
DataGroup data_group_from_entity(const tolvek::DataGroupEntity& entity);
// The same, consuming the entity's records as they are converted (list_memory.hpp).
DataGroup data_group_from_entity(tolvek::DataGroupEntity&& entity);

}  // namespace qarn
