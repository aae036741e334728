#include "reference_grammar.hpp"

#include <array>
#include <functional>
#include <utility>

#include "ltm/unread_text.hpp"

namespace tolvek::reference {

ParseResult<std::uint16_t> parse_number_line(std::string_view text, std::string_view key) {
  const auto start = skip_white_space(text);
  auto line = parse_key_value_line(start, key);
  if (!line) return pass_on(line);
  const auto number = parse_number_value(line->value);
  if (!number) return parse_error(start, ParseErrorKind::MapRes);
  return Parsed<std::uint16_t>{line->rest, *number};
}

ParseResult<std::vector<KeyValuePair>> parse_key_value_block(std::string_view text,
                                                             std::string_view key) {
  auto after_key = parse_literal(text, key);
  if (!after_key) return pass_on(after_key);
  auto after_brace = parse_literal(skip_white_space(*after_key), "{");
  if (!after_brace) return pass_on(after_brace);
  auto pairs = parse_spaced_list<KeyValuePair>(
      skip_white_space(*after_brace), [](std::string_view t) { return parse_body_pair(t); });
  if (!pairs) return pass_on(pairs);
  auto after_close = parse_pairs_close(skip_white_space(pairs->rest));
  if (!after_close) return pass_on(after_close);
  return Parsed<std::vector<KeyValuePair>>{*after_close, std::move(pairs->value)};
}

SkipResult skip_attribute_line(std::string_view text) {
  constexpr CharSet kAttributeLineStop{"{}\r\n"};
  auto line = take_till1(skip_white_space(text), kAttributeLineStop);
  if (!line) return pass_on(line);
  return skip_white_space(line->rest);
}

SkipResult skip_config_line(std::string_view text) {
  const auto start = skip_white_space(text);
  const auto line = take_line(start);
  if (line.value.empty()) return parse_error(start, ParseErrorKind::IsNot);
  return line.rest;
}

bool begins_with_key(std::string_view text, std::string_view key) {
  if (!text.starts_with(key)) return false;
  if (text.size() == key.size()) return true;
  const char next = text[key.size()];
  return next == ' ' || next == '\t' || next == '{' || next == '\r' || next == '\n';
}
namespace {

// Only an error lets the next alternative run; a success or any other outcome is final.
template <class R>
bool final_outcome(const R& r) {
  return r || !r.error().is_error();
}

// A piece's outcome as an attribute of `kind` carrying the piece's value.
template <class Attribute, class T>
ParseResult<Attribute> as_attribute(ParseResult<T>&& r, decltype(Attribute::kind) kind) {
  if (!r) return pass_on(r);
  return Parsed<Attribute>{r->rest, Attribute{kind, std::move(r->value)}};
}

// A skipper's outcome as an attribute that is passed over.
template <class Attribute>
ParseResult<Attribute> as_ignored(SkipResult&& r) {
  if (!r) return pass_on(r);
  return Parsed<Attribute>{*r, Attribute{}};
}

// The alternatives in turn: the first that settles, else the last one's error.
template <class Attribute, std::size_t N>
ParseResult<Attribute> first_of(
    std::string_view text,
    const std::array<std::function<ParseResult<Attribute>(std::string_view)>, N>& alternatives) {
  ParseResult<Attribute> r = parse_error(text, ParseErrorKind::Tag);
  for (const auto& alternative : alternatives) {
    r = alternative(text);
    if (final_outcome(r)) return r;
  }
  return r;
}

// What the attributes of a stanza or an entry, whose keys are `keys`, do not read: a line that
// begins with one of the keys as such lines always were, anything else as what no rule reads.
template <std::size_t N>
SkipResult skip_unread(std::string_view text, const std::array<std::string_view, N>& keys) {
  for (const auto key : keys) {
    if (begins_with_key(text, key)) return skip_unread_attribute(text);
  }
  return skip_unread_line(text);
}

constexpr std::array<std::string_view, 6> kPoolKeys{
    "members", "load-balancing-mode", "description", "min-active-members", "partition", "monitor"};
constexpr std::array<std::string_view, 7> kMemberKeys{
    "fqdn", "address", "priority-group", "session", "state", "monitor", "ratio"};
constexpr std::array<std::string_view, 22> kVirtualKeys{
    "profiles", "persist", "fallback-persistence", "source-address-translation",
    "security-log-profiles", "fw-enforced-policy", "policies", "parition", "vlans",
    "vlans-enabled", "translate-address", "translate-port", "destination", "mask",
    "description", "creation-time", "last-modified-time", "ip-protocol", "pool", "source",
    "rules", "disabled"};

// The entries of a block read by `entry`, a piece with a value, each value to `take`.
template <class Entry, class Take>
SkipResult entries(std::string_view text, Entry entry, Take take) {
  return read_entries(text, nullptr, [&](std::string_view t) -> SkipResult {
    auto r = entry(t);
    if (!r) return pass_on(r);
    take(std::move(r->value));
    return r->rest;
  });
}

using PoolKind = PoolAttributeKind;
using MemberKind = PoolMemberAttributeKind;

template <class A>
auto text_line(std::string_view key, decltype(A::kind) kind, bool in_entry = false) {
  return [key, kind, in_entry](std::string_view t) {
    return as_attribute<A>(parse_value_line(t, key, in_entry), kind);
  };
}
template <class A>
auto number_line(std::string_view key, decltype(A::kind) kind, bool in_entry = false) {
  return [key, kind, in_entry](std::string_view t) -> ParseResult<A> {
    if (!in_entry) return as_attribute<A>(parse_number_line(t, key), kind);
    const auto start = skip_white_space(t);
    auto line = parse_value_line(start, key, true);
    if (!line) return pass_on(line);
    const auto number = parse_number_value(line->value);
    if (!number) return parse_error(start, ParseErrorKind::MapRes);
    return Parsed<A>{line->rest, A{kind, *number}};
  };
}

}  // namespace

// ---------------------------------------------------------------------------------------
// ltm pool

ParseResult<PoolAttribute> parse_pool_attribute(std::string_view text) {
  using A = PoolAttribute;
  text = skip_white_space(text);
  static const std::array<std::function<ParseResult<A>(std::string_view)>, 7> kAlternatives{{
      [](std::string_view t) { return as_attribute<A>(parse_pool_members_block(t), PoolKind::Members); },
      text_line<A>("load-balancing-mode", PoolKind::LoadBalancingMode),
      text_line<A>("description", PoolKind::Description),
      number_line<A>("min-active-members", PoolKind::MinActiveMembers),
      text_line<A>("partition", PoolKind::Partition),
      text_line<A>("monitor", PoolKind::Monitor),
      [](std::string_view t) { return as_ignored<A>(skip_unread(t, kPoolKeys)); },
  }};
  return first_of(text, kAlternatives);
}

void fold_pool_attribute(PoolEntity& pool, PoolAttribute&& attribute) {
  auto text = [&] { return std::get<std::string_view>(attribute.value); };
  switch (attribute.kind) {
    case PoolKind::Members:
      pool.members = std::move(std::get<std::vector<PoolMemberEntity>>(attribute.value));
      break;
    case PoolKind::LoadBalancingMode: pool.load_balancing_mode = text(); break;
    case PoolKind::Description: pool.description = text(); break;
    case PoolKind::MinActiveMembers:
      pool.min_active_members = std::get<std::uint16_t>(attribute.value);
      break;
    case PoolKind::Partition: pool.partition = text(); break;
    case PoolKind::Monitor: pool.monitor = text(); break;
    case PoolKind::Ignored: break;
  }
}

void fold_pool_member_attribute(PoolMemberEntity& member, PoolMemberAttribute&& attribute) {
  auto text = [&] { return std::get<std::string_view>(attribute.value); };
  auto number = [&] { return std::get<std::uint16_t>(attribute.value); };
  switch (attribute.kind) {
    case MemberKind::Fqdn: member.fqdn = std::get<MemberFqdnEntity>(attribute.value); break;
    case MemberKind::Address: member.address = text(); break;
    case MemberKind::PriorityGroup: member.priority_group = number(); break;
    case MemberKind::Session: member.session = text(); break;
    case MemberKind::State: member.state = text(); break;
    case MemberKind::Monitor: member.monitor = text(); break;
    case MemberKind::Ratio: member.ratio = number(); break;
    case MemberKind::Ignored: break;
  }
}

ParseResult<std::vector<PoolMemberEntity>> parse_pool_members_block(std::string_view text) {
  auto opener = parse_block_opener(text, "members");
  if (!opener) return pass_on(opener);
  std::vector<PoolMemberEntity> members;
  auto rest = entries(*opener, parse_pool_member,
                      [&](PoolMemberEntity&& member) { members.push_back(std::move(member)); });
  if (!rest) return pass_on(rest);
  auto close = parse_block_close(*rest);
  if (!close) return pass_on(close);
  return Parsed<std::vector<PoolMemberEntity>>{*close, std::move(members)};
}

ParseResult<PoolMemberEntity> parse_pool_member(std::string_view text) {
  auto header = parse_pool_member_header(text);
  if (!header) return pass_on(header);
  PoolMemberEntity member;
  member.name = make_path_entity(header->value);
  auto close = read_entry_body(header->rest, nullptr, [&](std::string_view body, WalkMemo*) {
    return repeat0(body, parse_pool_member_attribute, [&](PoolMemberAttribute&& a) {
      fold_pool_member_attribute(member, std::move(a));
    });
  });
  if (!close) return pass_on(close);
  return Parsed<PoolMemberEntity>{*close, member};
}

ParseResult<PoolMemberAttribute> parse_pool_member_attribute(std::string_view text) {
  using A = PoolMemberAttribute;
  text = skip_white_space(text);
  static const std::array<std::function<ParseResult<A>(std::string_view)>, 8> kAlternatives{{
      [](std::string_view t) { return as_attribute<A>(parse_member_fqdn_block(t), MemberKind::Fqdn); },
      text_line<A>("address", MemberKind::Address, true),
      number_line<A>("priority-group", MemberKind::PriorityGroup, true),
      text_line<A>("session", MemberKind::Session, true),
      text_line<A>("state", MemberKind::State, true),
      text_line<A>("monitor", MemberKind::Monitor, true),
      number_line<A>("ratio", MemberKind::Ratio, true),
      [](std::string_view t) { return as_ignored<A>(skip_unread(t, kMemberKeys)); },
  }};
  return first_of(text, kAlternatives);
}

ParseResult<MemberFqdnEntity> parse_member_fqdn_block(std::string_view text) {
  auto pairs = parse_key_value_block(skip_white_space(text), "fqdn");
  if (!pairs) return pass_on(pairs);
  MemberFqdnEntity fqdn;
  for (const auto& [key, value] : pairs->value) {
    if (key == "autopopulate") {
      fqdn.autopopulate = value;
    } else if (key == "name") {
      fqdn.name = value;
    }
  }
  return Parsed<MemberFqdnEntity>{pairs->rest, fqdn};
}

// ---------------------------------------------------------------------------------------
// ltm virtual

namespace {

using Kind = VirtualAttributeKind;

// The lines inside a profile or persist entry; the value is the last line with `key`, if any;
// any other line is passed over as what the entry does not read.
ParseResult<std::optional<std::string_view>> parse_entry_lines(std::string_view text,
                                                               std::string_view key) {
  std::optional<std::string_view> last;
  auto line = [key](std::string_view t) -> ParseResult<std::optional<std::string_view>> {
    auto value = parse_value_line(t, key, true);
    if (value) return Parsed<std::optional<std::string_view>>{value->rest, value->value};
    if (!value.error().is_error()) return pass_on(value);
    const auto at = skip_white_space(t);
    auto skipped = begins_with_key(at, key) ? skip_unread_attribute(at) : skip_unread_line(at);
    if (!skipped) return pass_on(skipped);
    return Parsed<std::optional<std::string_view>>{*skipped, std::nullopt};
  };
  auto rest = repeat0(text, line, [&](std::optional<std::string_view>&& value) {
    if (value) last = value;
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::optional<std::string_view>>{*rest, last};
}

// An entry header, the lines of which the last `key` line counts, "}".
ParseResult<std::pair<std::string_view, std::optional<std::string_view>>> parse_entry(
    std::string_view text, std::string_view key) {
  auto header = parse_entry_header(text);
  if (!header) return pass_on(header);
  std::optional<std::string_view> value;
  auto close = read_entry_body(header->rest, nullptr, [&](std::string_view body, WalkMemo*) -> SkipResult {
    auto lines = parse_entry_lines(body, key);
    if (!lines) return pass_on(lines);
    value = lines->value;
    return lines->rest;
  });
  if (!close) return pass_on(close);
  return Parsed<std::pair<std::string_view, std::optional<std::string_view>>>{
      *close, {header->value, value}};
}

ParseResult<VirtualAttribute> parse_virtual_attribute(std::string_view text) {
  using A = VirtualAttribute;
  text = skip_white_space(text);
  auto names = [](std::string_view key, Kind kind) {
    return [key, kind](std::string_view t) { return as_attribute<A>(parse_name_list_block(t, key), kind); };
  };
  auto flag = [](std::string_view key, Kind kind) {
    return [key, kind](std::string_view t) { return as_attribute<A>(parse_flag(t, key), kind); };
  };
  static const std::array<std::function<ParseResult<A>(std::string_view)>, 23> kAlternatives{{
      [](std::string_view t) { return as_attribute<A>(parse_profiles_block(t), Kind::Profiles); },
      [](std::string_view t) { return as_attribute<A>(parse_persist_attribute(t), Kind::Persist); },
      text_line<A>("fallback-persistence", Kind::FallbackPersistence),
      [](std::string_view t) {
        return as_attribute<A>(parse_snat_block(t), Kind::SourceAddressTranslation);
      },
      names("security-log-profiles", Kind::SecurityLogProfiles),
      text_line<A>("fw-enforced-policy", Kind::FwEnforcedPolicy),
      [](std::string_view t) { return as_attribute<A>(parse_policies_block(t), Kind::Policies); },
      text_line<A>("parition", Kind::Partition),
      names("vlans", Kind::Vlans),
      flag("vlans-enabled", Kind::VlansEnabled),
      text_line<A>("translate-address", Kind::TranslateAddress),
      text_line<A>("translate-port", Kind::TranslatePort),
      text_line<A>("destination", Kind::Destination),
      text_line<A>("mask", Kind::Mask),
      text_line<A>("description", Kind::Description),
      text_line<A>("creation-time", Kind::CreationTime),
      text_line<A>("last-modified-time", Kind::LastModifiedTime),
      text_line<A>("ip-protocol", Kind::IpProtocol),
      text_line<A>("pool", Kind::Pool),
      text_line<A>("source", Kind::Source),
      names("rules", Kind::Rules),
      flag("disabled", Kind::Disabled),
      [](std::string_view t) { return as_ignored<A>(skip_unread(t, kVirtualKeys)); },
  }};
  return first_of(text, kAlternatives);
}

}  // namespace

ParseResult<std::vector<VirtualAttribute>> parse_virtual_attributes(std::string_view text) {
  std::vector<VirtualAttribute> attributes;
  auto rest = repeat1(text, parse_virtual_attribute, [&](VirtualAttribute&& attribute) {
    attributes.push_back(std::move(attribute));
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::vector<VirtualAttribute>>{*rest, std::move(attributes)};
}

void fold_virtual_attribute(VirtualEntity& entity, VirtualAttribute&& attribute) {
  auto text = [&] { return std::get<std::string_view>(attribute.value); };
  auto names = [&] { return std::move(std::get<std::vector<std::string_view>>(attribute.value)); };
  switch (attribute.kind) {
    case Kind::Destination: entity.destination = make_path_entity(text()); break;
    case Kind::Pool: entity.pool = make_path_entity(text()); break;
    case Kind::Description: entity.description = text(); break;
    case Kind::Partition: entity.partition = text(); break;
    case Kind::IpProtocol: entity.ip_protocol = text(); break;
    case Kind::Mask: entity.mask = text(); break;
    case Kind::TranslateAddress: entity.translate_address = text(); break;
    case Kind::TranslatePort: entity.translate_port = text(); break;
    case Kind::Source: entity.source = text(); break;
    case Kind::CreationTime: entity.creation_time = text(); break;
    case Kind::LastModifiedTime: entity.last_modified_time = text(); break;
    case Kind::FwEnforcedPolicy: entity.fw_enforced_policy = text(); break;
    case Kind::FallbackPersistence:
      if (text() != "none") entity.fallback_persistence = text();
      break;
    case Kind::Persist: entity.persist = std::get<std::optional<PersistenceEntity>>(attribute.value); break;
    case Kind::SourceAddressTranslation: entity.snat = std::get<SnatEntity>(attribute.value); break;
    case Kind::Profiles:
      entity.profiles = std::move(std::get<std::vector<ProfileEntity>>(attribute.value));
      break;
    case Kind::Policies:
      entity.policies = std::move(std::get<std::vector<PolicyEntry>>(attribute.value));
      break;
    case Kind::Vlans: entity.vlans = names(); break;
    case Kind::Rules: entity.rules = names(); break;
    case Kind::SecurityLogProfiles: entity.security_log_profiles = names(); break;
    case Kind::Disabled: entity.disabled = true; break;
    case Kind::VlansEnabled: entity.vlans_enabled = true; break;
    case Kind::Ignored: break;
  }
}

ParseResult<std::vector<ProfileEntity>> parse_profiles_block(std::string_view text) {
  auto opener = parse_block_opener(text, "profiles");
  if (!opener) return pass_on(opener);
  std::vector<ProfileEntity> entries;
  auto entry = [](std::string_view t) { return parse_entry(t, "context"); };
  auto rest = reference::entries(*opener, entry, [&](auto&& e) { entries.push_back({e.first, e.second}); });
  if (!rest) return pass_on(rest);
  auto close = parse_block_close(*rest);
  if (!close) return pass_on(close);
  return Parsed<std::vector<ProfileEntity>>{*close, std::move(entries)};
}

ParseResult<std::optional<PersistenceEntity>> parse_persist_attribute(std::string_view text) {
  auto block = [&]() -> ParseResult<std::optional<PersistenceEntity>> {
    auto opener = parse_block_opener(text, "persist");
    if (!opener) return pass_on(opener);
    std::vector<PersistenceEntity> read;
    auto entry = [](std::string_view t) { return parse_entry(t, "default"); };
    auto rest = entries(*opener, entry, [&](auto&& e) { read.push_back({e.first, e.second}); });
    if (!rest) return pass_on(rest);
    auto close = parse_block_close(*rest);
    if (!close) return pass_on(close);
    std::optional<PersistenceEntity> chosen;
    for (const auto& e : read) {
      if (e.default_ == std::string_view("yes")) {
        chosen = e;
        break;
      }
    }
    if (!chosen && !read.empty()) chosen = read.front();
    return Parsed<std::optional<PersistenceEntity>>{*close, chosen};
  }();
  if (final_outcome(block)) return block;
  auto line = parse_entry_value_line(text, "persist");
  if (!line) return pass_on(line);
  return Parsed<std::optional<PersistenceEntity>>{line->rest, PersistenceEntity{line->value, std::nullopt}};
}

ParseResult<SnatEntity> parse_snat_block(std::string_view text) {
  auto pairs = parse_key_value_block(skip_white_space(text), "source-address-translation");
  if (!pairs) return pass_on(pairs);
  SnatEntity snat;
  for (const auto& [key, value] : pairs->value) {
    if (key == "type") {
      snat.type = value;
    } else if (key == "pool") {
      snat.pool = value;
    }
  }
  return Parsed<SnatEntity>{pairs->rest, snat};
}

ParseResult<std::vector<std::string_view>> parse_name_list_block(std::string_view text,
                                                                 std::string_view key) {
  auto after_key = parse_literal(skip_white_space(text), key);
  if (!after_key) return pass_on(after_key);
  auto list = parse_body_list_block(*after_key);
  if (!list) return list;
  list->rest = skip_white_space(list->rest);
  return list;
}

ParseResult<std::vector<PolicyEntry>> parse_policies_block(std::string_view text) {
  auto after_key = parse_literal(skip_white_space(text), "policies");
  if (!after_key) return pass_on(after_key);
  auto after_brace = parse_literal(skip_white_space(*after_key), "{");
  if (!after_brace) return pass_on(after_brace);
  std::vector<PolicyEntry> read;
  auto rest = entries(*after_brace, [](std::string_view t) { return parse_body_word_block(t); },
                      [&](PolicyEntry&& e) { read.push_back(std::move(e)); });
  if (!rest) return pass_on(rest);
  auto after_close = parse_literal(skip_white_space(*rest), "}");
  if (!after_close) return pass_on(after_close);
  return Parsed<std::vector<PolicyEntry>>{*after_close, std::move(read)};
}

ParseResult<bool> parse_flag(std::string_view text, std::string_view keyword) {
  auto after = parse_literal(skip_white_space(text), keyword);
  if (!after) return pass_on(after);
  return Parsed<bool>{skip_white_space(*after), true};
}

// ---------------------------------------------------------------------------------------
// ltm snatpool, auth partition, ltm data-group internal

ParseResult<SnatPoolAttribute> parse_snatpool_attribute(std::string_view text) {
  const auto at_key = skip_white_space(text);
  if (!begins_with_key(at_key, "members") && !begins_with_key(at_key, "partition")) {
    auto skipped = skip_unread_line_to_its_end(at_key);
    if (!skipped) return pass_on(skipped);
    return Parsed<SnatPoolAttribute>{*skipped, SnatPoolAttribute{}};
  }
  auto members = parse_name_list_block(text, "members");
  if (final_outcome(members))
    return as_attribute<SnatPoolAttribute>(std::move(members), SnatPoolAttributeKind::Members);
  return as_attribute<SnatPoolAttribute>(parse_entry_value_line(text, "partition"),
                                         SnatPoolAttributeKind::Partition);
}

void fold_snatpool_attribute(SnatPoolEntity& entity, SnatPoolAttribute&& attribute) {
  switch (attribute.kind) {
    case SnatPoolAttributeKind::Members:
      entity.members = std::move(std::get<std::vector<std::string_view>>(attribute.value));
      break;
    case SnatPoolAttributeKind::Partition:
      entity.partition = std::get<std::string_view>(attribute.value);
      break;
    case SnatPoolAttributeKind::Ignored: break;
  }
}

ParseResult<PartitionAttribute> parse_partition_attribute(std::string_view text) {
  const auto at_key = skip_white_space(text);
  if (!begins_with_key(at_key, "default-route-domain") && !begins_with_key(at_key, "description")) {
    auto skipped = skip_unread_line(at_key);
    if (!skipped) return pass_on(skipped);
    return Parsed<PartitionAttribute>{*skipped, PartitionAttribute{}};
  }
  auto route_domain = parse_number_line(at_key, "default-route-domain");
  if (final_outcome(route_domain))
    return as_attribute<PartitionAttribute>(std::move(route_domain), PartitionAttributeKind::RouteDomain);
  return as_attribute<PartitionAttribute>(parse_value_line(at_key, "description", false),
                                          PartitionAttributeKind::Description);
}

void fold_partition_attribute(PartitionEntity& entity, PartitionAttribute&& attribute) {
  switch (attribute.kind) {
    case PartitionAttributeKind::RouteDomain:
      entity.route_domain = std::get<std::uint16_t>(attribute.value);
      break;
    case PartitionAttributeKind::Description:
      entity.description = std::get<std::string_view>(attribute.value);
      break;
    case PartitionAttributeKind::Ignored: break;
  }
}

ParseResult<DataGroupAttribute> parse_data_group_attribute(std::string_view text) {
  const auto line = skip_white_space(text);
  const auto refused = [&](const ParseError& e) -> ParseResult<DataGroupAttribute> {
    if (!e.is_error()) return std::unexpected(e);
    return parse_error(line, ParseErrorKind::Tag);
  };
  if (begins_with_key(line, "description")) {
    auto description = parse_quoted_value_line(line, "description");
    if (!description) return refused(description.error());
    if (!description->value) return Parsed<DataGroupAttribute>{description->rest, DataGroupAttribute{}};
    return Parsed<DataGroupAttribute>{
        description->rest, {DataGroupAttributeKind::Description, *description->value}};
  }
  if (begins_with_key(line, "records")) {
    auto records = parse_records_block(line);
    if (!records) return refused(records.error());
    return Parsed<DataGroupAttribute>{
        records->rest, {DataGroupAttributeKind::Records, std::move(records->value)}};
  }
  if (begins_with_key(line, "type")) {
    auto type = parse_quoted_value_line(line, "type");
    if (!type) return refused(type.error());
    if (!type->value) return Parsed<DataGroupAttribute>{type->rest, DataGroupAttribute{}};
    return Parsed<DataGroupAttribute>{type->rest, {DataGroupAttributeKind::Type, *type->value}};
  }
  auto skipped = skip_unread_line(line);
  if (!skipped) return parse_error(line, ParseErrorKind::Tag);
  return Parsed<DataGroupAttribute>{skip_white_space(*skipped), DataGroupAttribute{}};
}

void fold_data_group_attribute(DataGroupEntity& entity, DataGroupAttribute&& attribute) {
  switch (attribute.kind) {
    case DataGroupAttributeKind::Description:
      entity.description = std::get<std::string_view>(attribute.value);
      break;
    case DataGroupAttributeKind::Records:
      entity.records = std::move(std::get<DataGroupRecords>(attribute.value));
      break;
    case DataGroupAttributeKind::Type: entity.type = std::get<std::string_view>(attribute.value); break;
    case DataGroupAttributeKind::Ignored: break;
  }
}

}  // namespace tolvek::reference
