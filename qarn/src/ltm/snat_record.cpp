#include "ltm/snat_record.hpp"

namespace qarn {

SnatPool make_default_snat_pool() { return {}; }

}  // namespace qarn
