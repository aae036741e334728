#include "ltm/vs_record.hpp"

namespace qarn {

Profile make_default_profile() { return {}; }
Snat make_default_snat() { return {}; }
Virtual make_default_virtual() { return {}; }

}  // namespace qarn
