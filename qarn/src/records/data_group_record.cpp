#include "records/data_group_record.hpp"

#include <limits>
#include <stdexcept>

#include "ltm/entities.hpp"
#include "hashing/keyed_hash.hpp"
#include "memory/large_blocks.hpp"
#include "records/list_memory.hpp"
#include "records/record_text.hpp"

namespace qarn {

namespace {

// Below this many entries a linear search beats hashing and needs no index.
constexpr std::size_t kLinearLimit = 8;

// Keys come from input text: a fixed hash would let a text pile them all into one run of slots.
std::size_t hash_key(std::string_view key) { return tolvek::keyed_hash(key); }

}  // namespace

void TextMap::reserve(std::size_t count) {
  tolvek::reserve_block(entries_, count);
  if (count > kLinearLimit) {
    std::size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    if (slots > slots_.size()) rebuild_index(slots);
  }
}

void TextMap::reserve_entries(std::size_t count) {
  tolvek::reserve_block(entries_, count, tolvek::kFilledWhileGivenBack);
}

void TextMap::append_new(std::string key, std::string value) {
  if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
    throw std::length_error("data group map too large");
  entries_.emplace_back(std::move(key), std::move(value));
  // An index that stands must hold every entry; a map read from text has none.
  if (!slots_.empty()) {
    if (entries_.size() * 2 > slots_.size()) {
      rebuild_index(slots_.size() * 2);
    } else {
      index_entry(entries_.size() - 1);
    }
  }
}

void TextMap::index_entry(std::size_t position) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash_key(entries_[position].first) & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = static_cast<std::uint32_t>(position + 1);
}

void TextMap::rebuild_index(std::size_t slot_count) {
  tolvek::reserve_block(slots_, slot_count);
  slots_.assign(slot_count, 0);
  for (std::size_t i = 0; i < entries_.size(); ++i) index_entry(i);
}

void TextMap::insert_or_assign(std::string key, std::string value) {
  // An absent key's probe ends at the free slot where it belongs, so the key is hashed once.
  std::size_t free_slot = 0;
  // Entries appended without an index get one before the first lookup among many.
  if (slots_.empty() && entries_.size() > kLinearLimit) {
    std::size_t slots = 32;
    while (slots < (entries_.size() + 1) * 2) slots *= 2;
    rebuild_index(slots);
  }
  if (slots_.empty()) {
    for (Entry& entry : entries_) {
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    }
  } else {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash_key(key) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t at = slots_[slot];
      if (at == 0) {
        free_slot = slot;
        break;
      }
      if (entries_[at - 1].first == key) {
        entries_[at - 1].second = std::move(value);
        return;
      }
    }
  }
  if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
    throw std::length_error("data group map too large");
  entries_.emplace_back(std::move(key), std::move(value));
  if (slots_.empty()) {
    if (entries_.size() > kLinearLimit) rebuild_index(32);
  } else if (entries_.size() * 2 > slots_.size()) {
    rebuild_index(slots_.size() * 2);
  } else {
    slots_[free_slot] = static_cast<std::uint32_t>(entries_.size());
  }
}

DataGroup make_data_group(std::string_view name, std::string_view type) {
  return DataGroup{new_ltm_path(name), {}, {}, std::string(type)};
}

std::string data_group_str(const DataGroup& group) { return group.name.text; }

std::string data_group_repr(const DataGroup& group) {
  std::string out = "DataGroup(name=";
  out += group.name.text;
  out += ", type=";
  out += group.type;
  out += ", records=";
  append_decimal(out, group.records.size());
  out += ')';
  return out;
}

namespace {

// Records: the entity's records kept (const&) or consumed (an rvalue).
// The core hands the records with their names folded, each name once, so they are appended
// without looking any up.
template <class Records>
TextMap collect_records(Records&& entity_records) {
  TextMap records;
  records.reserve_entries(entity_records.size());
  for_each_entity(std::forward<Records>(entity_records), [&records](const auto& record) {
    records.append_new(std::string(record.first), std::string(record.second));
  });
  return records;
}

template <class Entity>
DataGroup data_group_from(Entity&& entity) {
  return DataGroup{LtmPath{std::string(entity.name.text)},
                   collect_records(std::forward<Entity>(entity).records),
                   std::string(entity.description), std::string(entity.type)};
}

}  // namespace

DataGroup data_group_from_entity(const tolvek::DataGroupEntity& entity) {
  return data_group_from(entity);
}
DataGroup data_group_from_entity(tolvek::DataGroupEntity&& entity) {
  return data_group_from(std::move(entity));
}

}  // namespace qarn
