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

  // The stanza lines that counting the text noted, which spare its walk a scan for them.
  const tolvek::NotedStanzaLines& stanza_lines() const { return room_.stanza_lines(); }

 private:
  using Counts = tolvek::StanzaCounts;

  tolvek::ListRoom room_;
};

}  // namespace

std::expected<Ltm, tolvek::ParseError> ltm_from_text(std::string_view text) {
  EntityConverter sink(text);
  auto rest = tolvek::walk_ltm_config(text, sink, &sink.stanza_lines());
  if (!rest) return std::unexpected(rest.error());
  return std::move(sink.ltm);
}

}  // namespace qarn
