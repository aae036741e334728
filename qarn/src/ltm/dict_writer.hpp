// The dict form of the records (`to_dict`): the record's output walk, turned into new Python
// objects. Keys are set in key order, so the dict iterates as the other forms write; a key
// that the write rules leave out is absent, never None. Texts and path texts become str,
// numbers int, flags bool, lists list, nested records and the data-group map dict, and a
// policy pair a tuple (str, list of str). Every call builds new objects that the caller owns
// outright.
#pragma once

#include "binding/ref.hpp"
#include "records/ltm_record.hpp"

namespace qarn {

// Each panics only when the interpreter cannot make an object; what was built is released.
binding::Ref record_to_dict(const Ltm& record);
binding::Ref record_to_dict(const Partition& record);
binding::Ref record_to_dict(const Virtual& record);
binding::Ref record_to_dict(const Profile& record);
binding::Ref record_to_dict(const Snat& record);
binding::Ref record_to_dict(const Pool& record);
binding::Ref record_to_dict(const PoolMember& record);
binding::Ref record_to_dict(const MemberFqdn& record);
binding::Ref record_to_dict(const SnatPool& record);
binding::Ref record_to_dict(const DataGroup& record);

}  // namespace qarn
