#include "records/snat_record.hpp"

#include "ltm/record_accessors.hpp"
#include "records/record_text.hpp"

namespace qarn {

std::string snat_pool_str(const SnatPool& pool) { return pool.name.text; }

std::string snat_pool_repr(const SnatPool& pool, std::uintptr_t address) {
  return address_text("SnatPool ", address, ", ", pool.name.text);
}

SnatPool snat_pool_from_entity(const tolvek::SnatPoolEntity& entity) {
  SnatPool pool;
  pool.name.text = std::string(entity.name.text);  // trimmed by the grammar
  pool.members.reserve(entity.members.size());
  for (std::string_view member : entity.members) pool.members.emplace_back(member);
  pool.partition = std::string(
      tolvek::get_snat_pool_entity_partition(entity, std::nullopt).value_or(std::string_view{}));
  return pool;
}

}  // namespace qarn
