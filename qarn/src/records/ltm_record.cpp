#include "records/ltm_record.hpp"

#include "ltm/walker.hpp"
#include "records/record_text.hpp"

namespace qarn {

std::string ltm_str(const Ltm& ltm) {
  std::string out = "partitions: ";
  append_decimal(out, ltm.partitions.size());
  out += ", virtual_servers: ";
  append_decimal(out, ltm.virtual_servers.size());
  out += ", pools: ";
  append_decimal(out, ltm.pools.size());
  out += ", snat_pools: ";
  append_decimal(out, ltm.snat_pools.size());
  out += ", data_groups: ";
  append_decimal(out, ltm.data_groups.size());
  return out;
}

std::string ltm_repr(const Ltm& ltm, std::uintptr_t address) {
  return address_text("LTM at ", address, ", ", ltm_str(ltm));
}

namespace {

template <class Record, class Entity>
std::vector<Record> convert_all(const std::vector<Entity>& entities,
                                Record (*convert)(const Entity&)) {
  std::vector<Record> records;
  records.reserve(entities.size());
  for (const Entity& entity : entities) records.push_back(convert(entity));
  return records;
}

template <class Entity>
void release(std::vector<Entity>& entities) {
  std::vector<Entity>().swap(entities);
}

}  // namespace

std::vector<Partition> partitions_from_entities(
    const std::vector<tolvek::PartitionEntity>& entities) {
  return convert_all<Partition>(entities, partition_from_entity);
}
std::vector<Virtual> virtual_servers_from_entities(
    const std::vector<tolvek::VirtualEntity>& entities) {
  return convert_all<Virtual>(entities, virtual_from_entity);
}
std::vector<Pool> pools_from_entities(const std::vector<tolvek::PoolEntity>& entities) {
  return convert_all<Pool>(entities, pool_from_entity);
}
std::vector<SnatPool> snat_pools_from_entities(
    const std::vector<tolvek::SnatPoolEntity>& entities) {
  return convert_all<SnatPool>(entities, snat_pool_from_entity);
}
std::vector<DataGroup> data_groups_from_entities(
    const std::vector<tolvek::DataGroupEntity>& entities) {
  return convert_all<DataGroup>(entities, data_group_from_entity);
}

Ltm ltm_from_entity(tolvek::LtmEntity&& entity) {
  Ltm ltm;
  ltm.partitions = partitions_from_entities(entity.partitions);
  release(entity.partitions);
  ltm.virtual_servers = virtual_servers_from_entities(entity.virtual_servers);
  release(entity.virtual_servers);
  ltm.pools = pools_from_entities(entity.pools);
  release(entity.pools);
  ltm.snat_pools = snat_pools_from_entities(entity.snat_pools);
  release(entity.snat_pools);
  ltm.data_groups = data_groups_from_entities(entity.data_groups);
  release(entity.data_groups);
  return ltm;
}

namespace {

// Converts each record as the walk hands it over; the conversions are pure, so converting in
// text order gives the lists that converting list by list gives. Virtual servers and pools, the
// large records, are built in their list's slot rather than built and then moved there. Each
// list takes its room from the count of its stanza lines (walker.hpp), and each entity is
// consumed as it is converted (list_memory.hpp).
class EntityConverter final : public tolvek::LtmSink {
 public:
  explicit EntityConverter(std::string_view text) : room_(text) {}

  void take(tolvek::PartitionEntity&& e) override {
    room_.ready(ltm.partitions, &Counts::partitions).push_back(partition_from_entity(e));
  }
  void take(tolvek::VirtualEntity&& e) override {
    auto& list = room_.ready(ltm.virtual_servers, &Counts::virtual_servers);
    fill_virtual_from_entity(list.emplace_back(), std::move(e));
  }
  void take(tolvek::PoolEntity&& e) override {
    fill_pool_from_entity(room_.ready(ltm.pools, &Counts::pools).emplace_back(), std::move(e));
  }
  void take(tolvek::SnatPoolEntity&& e) override {
    auto& list = room_.ready(ltm.snat_pools, &Counts::snat_pools);
    list.push_back(snat_pool_from_entity(std::move(e)));
  }
  void take(tolvek::DataGroupEntity&& e) override {
    auto& list = room_.ready(ltm.data_groups, &Counts::data_groups);
    list.push_back(data_group_from_entity(std::move(e)));
  }

  Ltm ltm;

 private:
  using Counts = tolvek::StanzaCounts;

  tolvek::ListRoom room_;
};

}  // namespace

std::expected<Ltm, tolvek::ParseError> ltm_from_text(std::string_view text) {
  EntityConverter sink(text);
  auto rest = tolvek::walk_ltm_config(text, sink);
  if (!rest) return std::unexpected(rest.error());
  return std::move(sink.ltm);
}

}  // namespace qarn
