// Reading one record from the first YAML document of a text.
//
// The document is loaded through libyaml's event parser into one event list before any
// record is read; the record readers then walk that list, and an alias is a jump within it.
// A failure inside a value is prefixed with the path of the failing node ("a.b", "[i]", "?"
// for a key written as an alias) and ends with " at line L column C" unless the node starts
// the text. Parse errors carry libyaml's own problem and context texts. A text that holds
// anything after its first document is refused.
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

ReadResult<Ltm> read_ltm_yaml(std::string_view text);
ReadResult<Partition> read_partition_yaml(std::string_view text);
ReadResult<Virtual> read_virtual_yaml(std::string_view text);
ReadResult<Profile> read_profile_yaml(std::string_view text);
ReadResult<Snat> read_snat_yaml(std::string_view text);
ReadResult<Pool> read_pool_yaml(std::string_view text);
ReadResult<PoolMember> read_pool_member_yaml(std::string_view text);
ReadResult<MemberFqdn> read_member_fqdn_yaml(std::string_view text);
ReadResult<SnatPool> read_snat_pool_yaml(std::string_view text);
ReadResult<DataGroup> read_data_group_yaml(std::string_view text);

}  // namespace qarn
