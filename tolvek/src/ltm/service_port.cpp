#include "ltm/service_port.hpp"

namespace tolvek {

ServicePortTable build_service_port_table() {
  const auto rows = service_port_rows();
  ServicePortTable table;
  table.reserve(rows.size());
  for (const auto& row : rows) table.emplace(row.name, row.port);
  return table;
}

const ServicePortTable& init_service_port_table() {
  // Built lazily so that importing and parsing never pay for it; a function-local static
  // makes concurrent first lookups wait for the one that builds. Never freed: lookups may
  // run during interpreter shutdown.
  static const ServicePortTable* const table = new ServicePortTable(build_service_port_table());
  return *table;
}

std::uint16_t lookup_service_port(std::string_view name) {
  const auto& table = init_service_port_table();
  const auto found = table.find(name);
  return found == table.end() ? kUnknownServicePort : found->second;
}

}  // namespace tolvek
