#include "ltm/pool.hpp"

#include <array>
#include <utility>

#include "ltm/unread_text.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/stanza_support.hpp"
#include "ltm/walk_memo.hpp"

namespace tolvek {
namespace {

using Pool = PoolEntity;
using Member = PoolMemberEntity;

constexpr std::array<PairField<MemberFqdnEntity>, 2> kFqdnPairs{{
    {"autopopulate", &MemberFqdnEntity::autopopulate},
    {"name", &MemberFqdnEntity::name},
}};

// The attributes of a member, in the order in which they are tried.
using MemberField = KeyedField<Member>;
constexpr KeyedFields<Member, 7> kMemberFields{std::array{
    MemberField::pairs<&Member::fqdn, kFqdnPairs>("fqdn"),
    MemberField::line<&Member::address>("address"),
    MemberField::number<&Member::priority_group>("priority-group"),
    MemberField::line<&Member::session>("session"),
    MemberField::line<&Member::state>("state"),
    MemberField::line<&Member::monitor>("monitor"),
    MemberField::number<&Member::ratio>("ratio"),
}, true};

SkipResult read_member_attribute(std::string_view text, Member& member, WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kMemberFields.run(text, member, memo); settled(r)) return r;
  return skip_unread_text(text, kMemberFields, memo);
}

// A member with every default. Copying it into place costs less than value-initialising one
// there, which clears the whole member with a string instruction slow to start.
constexpr Member kDefaultMember{};

// Each member is read in its place at the end of `members`, and taken out again when it fails.
// An empty body reads as a member with every default: refusing it would fail the whole members
// block and so drop every member of the pool. A member on one line reads as on lines.
SkipResult read_member_into(std::string_view text, std::vector<Member>& members,
                            WalkMemo* memo) {
  auto header = parse_pool_member_header(text);
  if (!header) return pass_on(header);
  // Pools hold a handful of members: room for them at once instead of growing one by one.
  if (members.capacity() == 0) members.reserve(kFewEntries);
  Member& member = members.emplace_back(kDefaultMember);
  member.name = make_path_entity(header->value);
  auto close = read_entry_body(header->rest, memo, [&member](std::string_view body, WalkMemo* m) {
    return read_attributes_in_place(body, kMemberFields, member, false,
                                    [&member, m](std::string_view t) {
                                      return read_member_attribute(t, member, m);
                                    });
  });
  if (!close) members.pop_back();
  return close;
}

// "members {", zero or more members (`read_entries`), "}": they replace the pool's. In a walk
// the members are gathered in the walk's room for them, which the pool keeps as keep_gathered
// (walk_memo.hpp) says.
SkipResult read_members_block(std::string_view text, std::string_view key, Pool& pool,
                              WalkMemo* memo) {
  auto opener = parse_block_opener(text, key);
  if (!opener) return opener;
  std::vector<Member> own;
  std::vector<Member>& members = memo != nullptr ? memo->room.members : own;
  members.clear();
  auto rest = read_entries(*opener, memo, [&members, memo](std::string_view t) {
    return read_member_into(t, members, memo);
  });
  auto close = rest ? parse_block_close(*rest) : rest;
  if (close) {
    pool.members = keep_gathered(members);
  } else {
    let_go_if_long(members);
  }
  return close;
}

// The attributes of a pool, in the order in which they are tried.
using PoolField = KeyedField<Pool>;
constexpr KeyedFields<Pool, 6> kPoolFields{std::array{
    PoolField::block("members", read_members_block),
    PoolField::line<&Pool::load_balancing_mode>("load-balancing-mode"),
    PoolField::line<&Pool::description>("description"),
    PoolField::number<&Pool::min_active_members>("min-active-members"),
    PoolField::line<&Pool::partition>("partition"),
    PoolField::line<&Pool::monitor>("monitor"),
}};

SkipResult read_pool_attribute(std::string_view text, Pool& pool, WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kPoolFields.run(text, pool, memo); settled(r)) return r;
  return skip_unread_text(text, kPoolFields, memo);
}

ParseResult<PoolEntity> read_ltm_pool(std::string_view text, WalkMemo* memo) {
  auto header = parse_pool_header(text);
  if (!header) return pass_on(header);
  PoolEntity pool;
  pool.name = make_path_entity(header->value);
  auto body = read_attributes_in_place(header->rest, kPoolFields, pool, false,
                                       [&pool, memo](std::string_view t) {
                                         return read_pool_attribute(t, pool, memo);
                                       });
  if (!body) return pass_on(body);
  auto close = parse_block_close(*body);
  if (!close) return pass_on(close);
  return Parsed<PoolEntity>{*close, std::move(pool)};
}

}  // namespace

ParseResult<PoolEntity> parse_ltm_pool(std::string_view text, WalkMemo* memo) {
  return read_bounded_by_stanza_line(skip_white_space(text), memo, [memo](std::string_view t) {
    return read_ltm_pool(t, memo);
  });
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

ParseResult<std::string_view> parse_pool_member_header(std::string_view text) {
  auto name = take_name_before_block(skip_white_space(text));
  if (!name) return name;
  if (quote_runs_past_name(name->value)) return parse_error(skip_white_space(text), ParseErrorKind::Tag);
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{*after_brace, name->value};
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
