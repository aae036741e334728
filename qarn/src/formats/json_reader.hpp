// Reading one record from a whole JSON text.
//
// The text is read in one forward pass, in place: an object feeds the record's keyed form, an
// array its positional form, and only JSON white space may follow the record. Every failure
// is a `ReaderError` whose message ends with " at line L column C" (columns count bytes).
// The text must be valid UTF-8, as the text of a Python str always is.
#pragma once

#include <string_view>

#include "formats/record_reader.hpp"
#include "records/data_group_record.hpp"
#include "records/ltm_record.hpp"
#include "records/partition_record.hpp"
#include "records/pool_record.hpp"
#include "records/snat_record.hpp"
#include "records/vs_record.hpp"

namespace qarn {

// The record of type R read from the whole text.
template <class R>
ReadResult<R> read_record_json(std::string_view text);

}  // namespace qarn
