/*
 * Gives SnatPool its default value and its texts: str is the name path alone, and repr puts
 * "SnatPool " and the address before it.
 */
#include "ltm/snat_record.hpp"

#include "ltm/record_text.hpp"

namespace qarn {

SnatPool make_default_snat_pool() { return {}; }

std::string snat_pool_str(const SnatPool& pool) { return pool.name.text; }

std::string snat_pool_repr(const SnatPool& pool, std::uintptr_t address) {
  std::string out = "SnatPool ";
  append_address(out, address);
  out += ", ";
  out += pool.name.text;
  return out;
}

}  // namespace qarn
