#include "ltm/vs_record.hpp"

namespace qarn {

Profile make_default_profile() { return {}; }
Snat make_default_snat() { return {}; }
Virtual make_default_virtual() { return {}; }

}  // namespace qarn

namespace qarn {

bool snat_is_blank(const Snat& snat) { return is_blank_text(snat.type) && is_blank_text(snat.pool); }

}  // namespace qarn
