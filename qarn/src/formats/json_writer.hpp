// The JSON form of the records (`to_json`): compact text, written straight into the caller's
// buffer as the output walk goes, with no tree in between. No blank and no line break stands
// anywhere, not even at the end. Strings escape the double quote, the backslash and every
// control character below 32 (the short escapes where JSON has them, "\u00xx" in lower-case
// hexadecimal otherwise); everything else, "/", DEL and non-ASCII text included, is copied
// as its UTF-8 bytes. Numbers are plain decimal digits, flags the bare words true and false.
#pragma once

#include <expected>
#include <string>

#include "records/ltm_record.hpp"

namespace qarn {

// The writer service behind `to_json`: appends the record's JSON text to `out`. The error
// side is part of the service's shape only; writing into memory gives no record a way to
// fail.
template <class Record>
std::expected<void, std::string> write_record_json(const Record& record, std::string& out);


}  // namespace qarn
