// Reading one record from a whole TOML document.
//
// The text is parsed as one TOML 1.0 document first; its root table then feeds the record's
// keyed form. Below the root, a table or inline table feeds a record's keyed form and an
// array or array of tables its positional form; keys the record does not have are ignored,
// whatever they hold. Every failure, of the parse or of the record, is a `ReaderError` whose
// message is the five-line excerpt "TOML parse error at line L, column C", the line, its
// carets under the item that failed and the message, each line ended by a line feed.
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

// The key under which a date-time offered where a record or a map is wanted appears, as the
// one entry of a table; it is no key of any record.
inline constexpr std::string_view kTomlDateTimeKey = "$__toml_private_datetime";

// The record of type R read from the whole text.
template <class R>
ReadResult<R> read_record_toml(std::string_view text);

}  // namespace qarn
