// The records of a walked configuration the plain way: the walk's entity lists, each converted
// whole by the record conversions, in the order partitions, virtual servers, pools, snat pools,
// data groups. The library converts each entity as the walk hands it over instead; this is the
// yardstick that doing so changes no record.
#pragma once

#include <utility>
#include <vector>

#include "ltm/walker.hpp"
#include "records/ltm_record.hpp"

namespace qarn::reference {

template <class Record, class Entity>
std::vector<Record> convert_each(const std::vector<Entity>& entities,
                                 Record (*convert)(const Entity&)) {
  std::vector<Record> records;
  records.reserve(entities.size());
  for (const Entity& entity : entities) records.push_back(convert(entity));
  return records;
}

inline Ltm ltm_from_entity(const tolvek::LtmEntity& entity) {
  Ltm ltm;
  ltm.partitions = convert_each<Partition>(entity.partitions, partition_from_entity);
  ltm.virtual_servers = convert_each<Virtual>(entity.virtual_servers, virtual_from_entity);
  ltm.pools = convert_each<Pool>(entity.pools, pool_from_entity);
  ltm.snat_pools = convert_each<SnatPool>(entity.snat_pools, snat_pool_from_entity);
  ltm.data_groups = convert_each<DataGroup>(entity.data_groups, data_group_from_entity);
  return ltm;
}

}  // namespace qarn::reference
