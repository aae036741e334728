/*
 * Builds SnatPool records from parsed SnatPoolEntity values and gives their str and repr texts;
 * one template serves both the copying and the consuming conversion.
 */
#include "records/snat_record.hpp"

#include "ltm/record_accessors.hpp"
#include "records/list_memory.hpp"
#include "records/record_text.hpp"

namespace qarn {

std::string snat_pool_str(const SnatPool& pool) { return pool.name.text; }

std::string snat_pool_repr(const SnatPool& pool, std::uintptr_t address) {
  return address_text("SnatPool ", address, ", ", pool.name.text);
}

namespace {

// Entity: a SnatPoolEntity kept (const&) or consumed (an rvalue).
template <class Entity>
SnatPool snat_pool_from(Entity&& entity) {
  SnatPool pool;
  pool.name.text = std::string(entity.name.text);  // trimmed by the grammar
  pool.members.reserve(entity.members.size());
  // The rvalue overload lets for_each_entity consume the members; they are the only part of the
  // entity that is forwarded.
  for_each_entity(std::forward<Entity>(entity).members,
                  [&pool](std::string_view member) { pool.members.emplace_back(member); });
  // An absent partition becomes an empty string, which the table then leaves out.
  pool.partition = std::string(
      tolvek::get_snat_pool_entity_partition(entity, std::nullopt).value_or(std::string_view{}));
  return pool;
}

}  // namespace

SnatPool snat_pool_from_entity(const tolvek::SnatPoolEntity& entity) { return snat_pool_from(entity); }
SnatPool snat_pool_from_entity(tolvek::SnatPoolEntity&& entity) {
  return snat_pool_from(std::move(entity));
}

}  // namespace qarn
