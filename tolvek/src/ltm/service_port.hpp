// Service names that object paths may give in place of a port number (":https").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

namespace tolvek {

// The answer for a name that the table does not hold; no row uses this port.
inline constexpr std::uint16_t kUnknownServicePort = 65535;

struct ServicePortRow {
  std::string_view name;
  std::uint16_t port;
};

using ServicePortTable = std::unordered_map<std::string_view, std::uint16_t>;

// The generated rows, in ascending port order.
std::span<const ServicePortRow> service_port_rows();

// A fresh map holding every row.
ServicePortTable build_service_port_table();

// The process's table, built by the first call; later calls only read it.
const ServicePortTable& init_service_port_table();

// The port of exactly `name` (byte for byte, case-sensitive), or kUnknownServicePort.
std::uint16_t lookup_service_port(std::string_view name);

}  // namespace tolvek
