// Reading one record from the first YAML document of a text.
//
// A text that the streaming way below declines is loaded through libyaml's event parser into
// one event list before any record is read; the record readers then walk that list, and an
// alias is a jump within it.
// A failure inside a value is prefixed with the path of the failing node ("a.b", "[i]", "?"
// for a key written as an alias) and ends with " at line L column C" unless the node starts
// the text. Parse errors carry libyaml's own problem and context texts. A text that holds
// anything after its first document is refused.
//
// A document is read as libyaml makes its events, without the event list; of an anchored
// node that an alias may read, only its own events are kept. A text that fails, holds no
// document or nests deeper than any record is read through the list, which alone makes
// every message.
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
ReadResult<R> read_record_yaml(std::string_view text);

// The two ways apart, for the tests that hold them together: the streaming way declines
// (`Declined`) what it leaves to the loading way, and where it reads a record, the loading
// way reads the same one. Instantiated for every record above.
namespace yaml_ways {
template <class R>
Streamed<R> read_streaming(std::string_view text);
template <class R>
ReadResult<R> read_loaded(std::string_view text);
}  // namespace yaml_ways

}  // namespace qarn
