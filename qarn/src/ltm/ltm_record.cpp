/*
 * Text forms of the whole configuration: str gives the length of each of the five lists, and repr
 * puts a caller-given address before that same text.
 */
#include "ltm/ltm_record.hpp"

#include "ltm/record_text.hpp"

namespace qarn {

Ltm make_default_ltm() { return {}; }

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

// The address is only formatted here; the class chooses which address it passes.
std::string ltm_repr(const Ltm& ltm, std::uintptr_t address) {
  std::string out = "LTM at ";
  append_address(out, address);
  out += ", ";
  out += ltm_str(ltm);
  return out;
}

}  // namespace qarn
