// Reading one record from a whole TOML document.
//
// The text is read as one TOML 1.0 document; its root table feeds the record's keyed form. A
// text laid out as the writer lays it out is read line by line straight into the record; any
// other text is parsed into a whole document first, and the record is read from that. Below the root, a table or inline table feeds a record's keyed form and an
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

// The two ways apart, for the tests that hold them together: the streaming way reads the
// usual layout line by line into the record and declines (`Declined`) every other text,
// which the loading way reads through a whole document; where the streaming way reads a
// record, the loading way reads the same one. Instantiated for every record above.
namespace toml_ways {
template <class R>
Streamed<R> read_streaming(std::string_view text);
template <class R>
ReadResult<R> read_loaded(std::string_view text);
}  // namespace toml_ways

}  // namespace qarn
