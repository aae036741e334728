// The stanza grammars written out piece by piece, as the yardstick of the library's readers.
//
// The library reads each stanza from one table of its attributes and stores every value in
// place. Here every attribute is read as a value of its own (a kind and what it carries), the
// alternatives are tried one after another in their order with no dispatch on the first byte,
// and the values are folded into the record in text order. What no rule reads is skipped by
// pieces of its own (reference_unread.hpp), none of the library's skippers. Built only into the
// tests and the fuzz targets, so the check never runs the code that it checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "ltm/data_group.hpp"
#include "ltm/grammar.hpp"
#include "ltm/partition.hpp"
#include "ltm/pool.hpp"
#include "ltm/snat_pool.hpp"
#include "ltm/virtual_server.hpp"

namespace tolvek::reference {

// White space and a key/value line whose value reads as a 16-bit number: an optional "+" and
// ASCII digits, then nothing but blanks. Any other value fails with "MapRes" at the key, an
// error, so the line is left to the next alternative.
ParseResult<std::uint16_t> parse_number_line(std::string_view text, std::string_view key);
// The key (white space before it is the caller's), white space, "{", white space, the pairs,
// white space, "}"; nothing after the "}".
ParseResult<std::vector<KeyValuePair>> parse_key_value_block(std::string_view text,
                                                             std::string_view key);
// White space; one or more characters other than "{", "}", CR and LF; white space.
SkipResult skip_attribute_line(std::string_view text);
// The walk's last skipping rule: white space, then the rest of the line (at least one
// character, "IsNot" otherwise); the line end stays in the text.
SkipResult skip_config_line(std::string_view text);
// Whether `text` begins with `key` followed by a blank, "{", a line end or the end of the text:
// a line that a stanza's rule for that key must read.
bool begins_with_key(std::string_view text, std::string_view key);

// One attribute of a stanza as its grammar reads it, before it is folded into the record: what
// kind of attribute it is, and its value (nothing for an attribute that is passed over).
template <class Kind, class... Values>
struct AttributeAsRead {
  Kind kind = Kind::Ignored;
  std::variant<std::monostate, Values...> value;
};

// ---------------------------------------------------------------------------------------
// ltm pool

enum class PoolAttributeKind : std::uint8_t {
  Members,
  LoadBalancingMode,
  Description,
  MinActiveMembers,
  Partition,
  Monitor,
  Ignored,
};

// One pool attribute as read: the members, a raw text, a number, or nothing (Ignored).
using PoolAttribute = AttributeAsRead<PoolAttributeKind, std::vector<PoolMemberEntity>,
                                      std::string_view, std::uint16_t>;

enum class PoolMemberAttributeKind : std::uint8_t {
  Fqdn,
  Address,
  PriorityGroup,
  Session,
  State,
  Monitor,
  Ratio,
  Ignored,
};

// One member attribute as read: the fqdn block, a raw text, a number, or nothing (Ignored).
using PoolMemberAttribute =
    AttributeAsRead<PoolMemberAttributeKind, MemberFqdnEntity, std::string_view, std::uint16_t>;

// members block, load-balancing-mode, description, min-active-members, partition, monitor,
// then the skippers: a nested block, a word block, a line.
ParseResult<PoolAttribute> parse_pool_attribute(std::string_view text);
// An attribute into the pool or member: the last of a kind wins, a members or fqdn block
// replaces the earlier one whole, an ignored attribute changes nothing.
void fold_pool_attribute(PoolEntity& pool, PoolAttribute&& attribute);
void fold_pool_member_attribute(PoolMemberEntity& member, PoolMemberAttribute&& attribute);
// "members {", zero or more members, "}".
ParseResult<std::vector<PoolMemberEntity>> parse_pool_members_block(std::string_view text);
// The member header, its attributes (an empty body gives the member defaults), "}".
ParseResult<PoolMemberEntity> parse_pool_member(std::string_view text);
// fqdn block, address, priority-group, session, state, monitor, ratio, then the skippers.
ParseResult<PoolMemberAttribute> parse_pool_member_attribute(std::string_view text);
// White space, then the "fqdn" key/value block folded onto the fqdn defaults.
ParseResult<MemberFqdnEntity> parse_member_fqdn_block(std::string_view text);

// ---------------------------------------------------------------------------------------
// ltm virtual

enum class VirtualAttributeKind : std::uint8_t {
  Destination,
  Description,
  IpProtocol,
  Mask,
  Pool,
  Partition,
  TranslateAddress,
  TranslatePort,
  Source,
  FallbackPersistence,
  CreationTime,
  LastModifiedTime,
  FwEnforcedPolicy,
  Profiles,
  Persist,
  SourceAddressTranslation,
  Vlans,
  Rules,
  SecurityLogProfiles,
  Policies,
  Disabled,
  VlansEnabled,
  Ignored,
};

// A text for the one-line kinds, the entries, the persistence, the translation, the item list
// or the policy list for the block kinds, true for the flags, nothing for Ignored.
using VirtualAttribute =
    AttributeAsRead<VirtualAttributeKind, std::string_view, std::vector<ProfileEntity>,
                    std::optional<PersistenceEntity>, SnatEntity, std::vector<std::string_view>,
                    std::vector<PolicyEntry>, bool>;

// One or more attributes in text order: profiles, persist, fallback-persistence,
// source-address-translation, security-log-profiles, fw-enforced-policy, policies, parition,
// vlans, vlans-enabled, translate-address, translate-port, destination, mask, description,
// creation-time, last-modified-time, ip-protocol, pool, source, rules, disabled, then what no
// rule reads (a line that begins with a key as such lines always were).
ParseResult<std::vector<VirtualAttribute>> parse_virtual_attributes(std::string_view text);
// The last of a kind wins (a later list block replaces the earlier one whole), except that a
// fallback-persistence of exactly "none" keeps an earlier value.
void fold_virtual_attribute(VirtualEntity& entity, VirtualAttribute&& attribute);

// "profiles {", zero or more entries (header, lines of which the last "context" counts, "}";
// or the same on one line), "}".
ParseResult<std::vector<ProfileEntity>> parse_profiles_block(std::string_view text);
// "persist {", zero or more entries, "}": the entry whose default is exactly "yes", else the
// first, else none; or the one-line "persist <name>".
ParseResult<std::optional<PersistenceEntity>> parse_persist_attribute(std::string_view text);
// White space, then the "source-address-translation" key/value block.
ParseResult<SnatEntity> parse_snat_block(std::string_view text);
// White space, the key, a list block, white space.
ParseResult<std::vector<std::string_view>> parse_name_list_block(std::string_view text,
                                                                 std::string_view key);
// White space, "policies", "{", word blocks, "}".
ParseResult<std::vector<PolicyEntry>> parse_policies_block(std::string_view text);
// White space, the keyword (a prefix), white space.
ParseResult<bool> parse_flag(std::string_view text, std::string_view keyword);

// ---------------------------------------------------------------------------------------
// ltm snatpool, auth partition, ltm data-group internal

enum class SnatPoolAttributeKind : std::uint8_t { Members, Partition, Ignored };
using SnatPoolAttribute =
    AttributeAsRead<SnatPoolAttributeKind, std::vector<std::string_view>, std::string_view>;
// White space, "members", a list block, white space; else a "partition" line; a line that begins
// with neither key is passed over, an unknown line only whole.
ParseResult<SnatPoolAttribute> parse_snatpool_attribute(std::string_view text);
void fold_snatpool_attribute(SnatPoolEntity& entity, SnatPoolAttribute&& attribute);

enum class PartitionAttributeKind : std::uint8_t { RouteDomain, Description, Ignored };
using PartitionAttribute = AttributeAsRead<PartitionAttributeKind, std::uint16_t, std::string_view>;
// A "default-route-domain" line whose value is a 16-bit number, else a "description" line; a
// line that begins with neither key is passed over.
ParseResult<PartitionAttribute> parse_partition_attribute(std::string_view text);
void fold_partition_attribute(PartitionEntity& entity, PartitionAttribute&& attribute);

using DataGroupRecords = std::vector<std::pair<std::string_view, std::string_view>>;
enum class DataGroupAttributeKind : std::uint8_t { Description, Records, Type, Ignored };
using DataGroupAttribute = AttributeAsRead<DataGroupAttributeKind, std::string_view, DataGroupRecords>;
// A description line, a records block or a type line, chosen by the line's first word; any
// other line (or block) is passed over.
ParseResult<DataGroupAttribute> parse_data_group_attribute(std::string_view text);
void fold_data_group_attribute(DataGroupEntity& entity, DataGroupAttribute&& attribute);

}  // namespace tolvek::reference
