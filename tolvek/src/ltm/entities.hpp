// Entity records of the configuration parser: views into the configuration text, so a record
// must not outlive the text it was read from.
//
// The virtual-server and pool records (`VirtualEntity` with its parts, `PoolEntity` with
// `PoolMemberEntity` and `MemberFqdnEntity`) are defined beside their grammars in
// virtual_server.hpp and pool.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ltm/ltm_path.hpp"

namespace tolvek {

struct VirtualEntity;
struct PoolEntity;

// One "ltm snatpool" stanza.
struct SnatPoolEntity {
  std::vector<std::string_view> members;  // the items of the last members block
  LtmPathEntity name;                     // trimmed of Unicode white space
  std::string_view partition;             // the last "partition" line, raw; empty when none

  friend bool operator==(const SnatPoolEntity&, const SnatPoolEntity&) = default;
};

// One "ltm data-group internal" stanza.
struct DataGroupEntity {
  LtmPathEntity name;  // trimmed of Unicode white space
  // The records of the last records block, record name to data, in the order in which the
  // names first appear; a repeated name keeps its first place and takes the later data.
  std::vector<std::pair<std::string_view, std::string_view>> records;
  std::string_view description;
  std::string_view type;

  friend bool operator==(const DataGroupEntity&, const DataGroupEntity&) = default;
};

// One "auth partition" stanza, or the default partition that the walker adds.
struct PartitionEntity {
  std::string_view name;  // exactly as written
  std::string_view description;
  std::uint16_t route_domain = 0;

  friend bool operator==(const PartitionEntity&, const PartitionEntity&) = default;
};

// The parts of a pool member's destination.
struct DestinationEntity {
  std::string_view address;                  // the dotted address as written
  std::optional<std::string_view> partition;  // without its slashes
  std::optional<std::uint16_t> route_domain;  // 65535 when the digits exceed it
  std::optional<std::string_view> port;       // absent for a bare address

  friend bool operator==(const DestinationEntity&, const DestinationEntity&) = default;
};

}  // namespace tolvek
