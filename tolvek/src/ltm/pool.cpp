#include "ltm/pool.hpp"

#include <array>
#include <utility>

#include "ltm/nested_block.hpp"
#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

using PoolKind = PoolAttributeKind;
using MemberKind = PoolMemberAttributeKind;

}  // namespace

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

namespace {

// The attributes that no rule of a pool or a member reads: a block that holds further blocks,
// a flat word block, else a line.
SkipResult skip_unknown_attribute(std::string_view text, WalkMemo* memo) {
  if (may_open_skipped_block(text)) {
    if (auto r = skip_nested_block(text, memo); settled(r)) return r;
    if (auto r = skip_flat_block(text, memo); settled(r)) return r;
  }
  return skip_unknown_line(text, memo);
}

template <class Sink>
SkipResult read_member_attributes(std::string_view text, WalkMemo* memo, Sink&& sink) {
  return repeat0(
      text, [memo](std::string_view t) { return parse_pool_member_attribute(t, memo); }, sink);
}

constexpr KeyedAlternatives<PoolAttribute, 6> kKeyedPoolAttributes{
    std::array<Keyed<PoolAttribute>, 6>{{
    {"members",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<PoolAttribute>(parse_pool_members_block(t, memo), PoolKind::Members);
     }},
    {"load-balancing-mode",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolAttribute>(parse_entry_value_line(t, "load-balancing-mode"),
                                          PoolKind::LoadBalancingMode);
     }},
    {"description",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolAttribute>(parse_entry_value_line(t, "description"), PoolKind::Description);
     }},
    {"min-active-members",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolAttribute>(parse_number_line(t, "min-active-members"),
                                          PoolKind::MinActiveMembers);
     }},
    {"partition",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolAttribute>(parse_entry_value_line(t, "partition"), PoolKind::Partition);
     }},
    {"monitor",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolAttribute>(parse_entry_value_line(t, "monitor"), PoolKind::Monitor);
     }},
}}};

constexpr KeyedAlternatives<PoolMemberAttribute, 7> kKeyedMemberAttributes{
    std::array<Keyed<PoolMemberAttribute>, 7>{{
    {"fqdn",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<PoolMemberAttribute>(parse_member_fqdn_block(t, memo), MemberKind::Fqdn);
     }},
    {"address",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolMemberAttribute>(parse_entry_value_line(t, "address"), MemberKind::Address);
     }},
    {"priority-group",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolMemberAttribute>(parse_number_line(t, "priority-group"),
                                                MemberKind::PriorityGroup);
     }},
    {"session",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolMemberAttribute>(parse_entry_value_line(t, "session"), MemberKind::Session);
     }},
    {"state",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolMemberAttribute>(parse_entry_value_line(t, "state"), MemberKind::State);
     }},
    {"monitor",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolMemberAttribute>(parse_entry_value_line(t, "monitor"), MemberKind::Monitor);
     }},
    {"ratio",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<PoolMemberAttribute>(parse_number_line(t, "ratio"), MemberKind::Ratio);
     }},
}}};

// The stanza's own reading, which stores every attribute straight into the pool or member
// being built (KeyedField, stanza_support.hpp, says why that is the record that folding the
// attributes of parse_pool_attribute and parse_pool_member_attribute gives). The alternatives
// are those of the tables above, in the same order.

using Pool = PoolEntity;
using Member = PoolMemberEntity;

// parse_member_fqdn_block's fold, without gathering the pairs.
SkipResult read_fqdn_block(std::string_view text, Member& member, WalkMemo* memo) {
  MemberFqdnEntity fqdn;
  auto rest = read_key_value_block(text, "fqdn", memo, [&fqdn](const KeyValuePair& pair) {
    if (pair.first == "autopopulate") {
      fqdn.autopopulate = pair.second;
    } else if (pair.first == "name") {
      fqdn.name = pair.second;
    }
  });
  if (rest) member.fqdn = fqdn;
  return rest;
}

using MemberField = KeyedField<Member>;
constexpr KeyedFields<Member, 7> kMemberFields{std::array<MemberField, 7>{{
    MemberField::block("fqdn", read_fqdn_block),
    MemberField::line("address", set<&Member::address>),
    MemberField::number("priority-group", set<&Member::priority_group>),
    MemberField::line("session", set<&Member::session>),
    MemberField::line("state", set<&Member::state>),
    MemberField::line("monitor", set<&Member::monitor>),
    MemberField::number("ratio", set<&Member::ratio>),
}}};

SkipResult read_member_attribute(std::string_view text, Member& member, WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kMemberFields.run(text, member, memo); settled(r)) return r;
  return skip_unknown_attribute(text, memo);
}

// A member with every default. Copying it into place costs less than value-initialising one
// there, which clears the whole member with a string instruction slow to start.
constexpr Member kDefaultMember{};

// Each member is read in its place at the end of `members`, and taken out again when it fails.
SkipResult read_member_into(std::string_view text, std::vector<Member>& members,
                            WalkMemo* memo) {
  auto header = parse_pool_member_header(text);
  if (!header) return pass_on(header);
  // Pools hold a handful of members: room for them at once instead of growing one by one.
  if (members.capacity() == 0) members.reserve(kFewEntries);
  Member& member = members.emplace_back(kDefaultMember);
  member.name = make_path_entity(header->value);
  auto body = read_attributes_in_place(header->rest, kMemberFields, member, false,
                                       [&member, memo](std::string_view t) {
                                         return read_member_attribute(t, member, memo);
                                       });
  auto close = body ? parse_block_close(*body) : body;
  if (!close) members.pop_back();
  return close;
}

// In a walk the members are gathered in the walk's room for them, which the pool keeps as
// keep_gathered (walk_memo.hpp) says.
SkipResult read_members_block(std::string_view text, Pool& pool, WalkMemo* memo) {
  auto opener = parse_block_opener(text, "members");
  if (!opener) return opener;
  std::vector<Member> own;
  std::vector<Member>& members = memo != nullptr ? memo->members : own;
  members.clear();
  auto rest = skip_many0(*opener, [&members, memo](std::string_view t) {
    return read_member_into(t, members, memo);
  });
  auto close = rest ? parse_closing_brace(*rest, "}") : rest;
  if (close) {
    pool.members = keep_gathered(members);
  } else {
    let_go_if_long(members);
  }
  return close;
}

using PoolField = KeyedField<Pool>;
constexpr KeyedFields<Pool, 6> kPoolFields{std::array<PoolField, 6>{{
    PoolField::block("members", read_members_block),
    PoolField::line("load-balancing-mode", set<&Pool::load_balancing_mode>),
    PoolField::line("description", set<&Pool::description>),
    PoolField::number("min-active-members", set<&Pool::min_active_members>),
    PoolField::line("partition", set<&Pool::partition>),
    PoolField::line("monitor", set<&Pool::monitor>),
}}};

SkipResult read_pool_attribute(std::string_view text, Pool& pool, WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kPoolFields.run(text, pool, memo); settled(r)) return r;
  return skip_unknown_attribute(text, memo);
}

}  // namespace

ParseResult<PoolEntity> parse_ltm_pool(std::string_view text, WalkMemo* memo) {
  auto header = parse_pool_header(text);
  if (!header) return pass_on(header);
  PoolEntity pool;
  pool.name = make_path_entity(header->value);
  auto body = read_attributes_in_place(header->rest, kPoolFields, pool, false,
                                       [&pool, memo](std::string_view t) {
                                         return read_pool_attribute(t, pool, memo);
                                       });
  if (!body) return pass_on(body);
  auto close = parse_closing_brace(*body, "}");
  if (!close) return pass_on(close);
  return Parsed<PoolEntity>{*close, std::move(pool)};
}

ParseResult<std::string_view> parse_pool_header(std::string_view text) {
  auto after_keyword = parse_literal(skip_white_space(text), "ltm pool");
  if (!after_keyword) return pass_on(after_keyword);
  auto name = take_till1(skip_white_space(*after_keyword), kWhiteSpace);
  if (!name) return name;
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{skip_white_space(*after_brace), name->value};
}

// Every alternative begins with white space, so it is skipped once here; the alternatives then
// see the same text as they would after skipping it themselves.
ParseResult<PoolAttribute> parse_pool_attribute(std::string_view text, WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kKeyedPoolAttributes.run(text, memo); settled(r)) return r;
  return as_ignored<PoolAttribute>(skip_unknown_attribute(text, memo));
}

ParseResult<std::vector<PoolMemberEntity>> parse_pool_members_block(std::string_view text,
                                                                   WalkMemo* memo) {
  auto opener = parse_block_opener(text, "members");
  if (!opener) return pass_on(opener);
  auto members = parse_pool_members(*opener, memo);
  if (!members) return members;
  auto close = parse_closing_brace(members->rest, "}");
  if (!close) return pass_on(close);
  return Parsed<std::vector<PoolMemberEntity>>{*close, std::move(members->value)};
}

ParseResult<std::vector<PoolMemberEntity>> parse_pool_members(std::string_view text,
                                                             WalkMemo* memo) {
  std::vector<PoolMemberEntity> members;
  auto member = [memo](std::string_view t) { return parse_pool_member(t, memo); };
  auto rest = repeat0(text, member, [&](PoolMemberEntity&& member) {
    // Pools hold a handful of members: room for them at once instead of growing one by one.
    if (members.empty()) members.reserve(kFewEntries);
    members.push_back(std::move(member));
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::vector<PoolMemberEntity>>{*rest, std::move(members)};
}

ParseResult<PoolMemberEntity> parse_pool_member(std::string_view text, WalkMemo* memo) {
  auto header = parse_pool_member_header(text);
  if (!header) return pass_on(header);
  PoolMemberEntity member;
  member.name = make_path_entity(header->value);
  // An empty body reads as a member with every default: refusing it would fail the whole
  // members block and so drop every member of the pool.
  auto body = read_member_attributes(header->rest, memo, [&](PoolMemberAttribute&& attribute) {
    fold_pool_member_attribute(member, std::move(attribute));
  });
  if (!body) return pass_on(body);
  auto close = parse_block_close(*body);
  if (!close) return pass_on(close);
  return Parsed<PoolMemberEntity>{*close, member};
}

ParseResult<std::string_view> parse_pool_member_header(std::string_view text) {
  auto name = take_till1(skip_white_space(text), kWhiteSpace);
  if (!name) return name;
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{*after_brace, name->value};
}

ParseResult<PoolMemberAttribute> parse_pool_member_attribute(std::string_view text,
                                                         WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kKeyedMemberAttributes.run(text, memo); settled(r)) return r;
  return as_ignored<PoolMemberAttribute>(skip_unknown_attribute(text, memo));
}

ParseResult<MemberFqdnEntity> parse_member_fqdn_block(std::string_view text, WalkMemo* memo) {
  auto pairs = parse_key_value_block(skip_white_space(text), "fqdn", memo);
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

std::optional<std::string_view> get_pool_member_entity_name(const PoolMemberEntity& member) {
  return get_path_entity_name(member.name);
}

std::optional<std::string_view> get_pool_entity_name(const PoolEntity& pool) {
  return get_path_entity_name(pool.name);
}

std::optional<std::string_view> get_pool_entity_partition(
    const PoolEntity& pool, std::optional<std::string_view> fallback) {
  return get_path_entity_partition(pool.name, fallback);
}

std::vector<PoolMemberEntity> clone_pool_entity_members(const PoolEntity& pool) {
  return pool.members;
}

}  // namespace tolvek
