#include "ltm/ltm_record.hpp"

namespace qarn {

Ltm make_default_ltm() { return {}; }

}  // namespace qarn
