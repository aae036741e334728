#include "records/pool_record.hpp"

#include "ltm/destination.hpp"
#include "ltm/pool.hpp"
#include "memory/large_blocks.hpp"
#include "records/list_memory.hpp"
#include "records/record_text.hpp"

namespace qarn {

PoolMember make_pool_member(std::string_view name) {
  PoolMember member;
  member.name = new_ltm_path(name);
  return member;
}

MemberFqdn make_member_fqdn(std::string_view name) {
  return {std::string(kDefaultAutopopulate), std::string(name)};
}

bool lb_mode_is_round_robin(std::string_view text) {
  return trimmed_equals_folded(text, kDefaultLbMode);
}

bool pool_partition_is_common(std::string_view text) {
  return trimmed_equals_folded(text, kCommonPartition);
}

bool monitor_is_default(std::string_view text) {
  return is_blank_text(text) || trimmed_equals_folded(text, kDefaultMonitor);
}

bool autopopulate_is_disabled(std::string_view text) {
  return is_blank_text(text) || trimmed_equals_folded(text, kDefaultAutopopulate);
}

bool fqdn_is_disabled(const MemberFqdn& fqdn) { return autopopulate_is_disabled(fqdn.autopopulate); }

bool ratio_is_default(std::uint16_t ratio) { return ratio == kDefaultRatio; }

std::string pool_str(const Pool& pool) { return pool.name.text; }
std::string pool_repr(const Pool& pool, std::uintptr_t address) {
  return address_text("Pool: ", address, ",  ", pool.name.text);
}
std::string pool_member_str(const PoolMember& member) { return member.name.text; }
std::string pool_member_repr(const PoolMember& member, std::uintptr_t address) {
  return address_text("PoolMember: ", address, ",  ", member.name.text);
}
std::string member_fqdn_str(const MemberFqdn& fqdn) { return fqdn.name; }
std::string member_fqdn_repr(const MemberFqdn& fqdn, std::uintptr_t address) {
  return address_text("MemberFqdn: ", address, ",  ", fqdn.name);
}

std::string get_pool_partition(const Pool& pool, std::optional<std::string_view> fallback) {
  return std::string(get_path_partition(pool.name, fallback).value_or(kCommonPartition));
}

std::expected<std::string, std::string_view> get_pool_full_path(
    const Pool& pool, std::optional<std::string_view> fallback) {
  return make_full_path(pool.name, fallback);
}

std::string get_pool_member_dest_ip(const PoolMember& member) {
  const auto destination = tolvek::parse_member_destination(member.destination);
  return destination ? std::string(destination->value.address) : std::string();
}

namespace {

// The partition part of a pool's name, else "Common". The path pattern's partition group,
// when a name has one, is the run before the name's first "/" after at most one leading "/",
// and it needs that "/" behind it. So a name without "/" has none, and a name whose run is
// "Common" gives "Common" whether it matches or not; the matcher, which checks every
// character of the name, is asked only about the others.
std::string_view pool_partition_of(const tolvek::PoolEntity& entity) {
  const std::string_view name = entity.name.text;
  const std::string_view run = name.starts_with('/') ? name.substr(1) : name;
  if (run.starts_with("Common/") || name.find('/') == std::string_view::npos)
    return kCommonPartition;
  return tolvek::get_pool_entity_partition(entity, std::nullopt).value_or(kCommonPartition);
}

}  // namespace

PoolMember pool_member_from_entity(const tolvek::PoolMemberEntity& entity) {
  // The name comes trimmed from the grammar.
  return PoolMember{
      .name = LtmPath{std::string(entity.name.text)},
      .destination = std::string(entity.address.empty() ? entity.fqdn.name : entity.address),
      .priority_group = entity.priority_group,
      .session = std::string(entity.session),
      .state = std::string(entity.state),
      .fqdn = MemberFqdn{std::string(entity.fqdn.autopopulate), std::string(entity.fqdn.name)},
      .monitor = std::string(entity.monitor),
      .ratio = entity.ratio,
  };
}

namespace {

// Entity: a PoolEntity kept (const&) or consumed (an rvalue).
template <class Entity>
void fill_pool(Pool& pool, Entity&& entity) {
  set_text(pool.name.text, entity.name.text);
  tolvek::reserve_block(pool.members, entity.members.size(), tolvek::kFilledWhileGivenBack);
  for_each_entity(std::forward<Entity>(entity).members,
                  [&pool](const tolvek::PoolMemberEntity& member) {
                    // Built whole and moved in: a member value-initialised in place to be
                    // set afterwards is first cleared with a string instruction slow to start.
                    pool.members.push_back(pool_member_from_entity(member));
                  });
  set_text(pool.monitor, entity.monitor);
  set_text(pool.description, entity.description);
  pool.min_active_members = entity.min_active_members;
  set_text(pool.lb_mode, entity.load_balancing_mode);
  set_text(pool.partition, pool_partition_of(entity));
}

}  // namespace

void fill_pool_from_entity(Pool& pool, const tolvek::PoolEntity& entity) { fill_pool(pool, entity); }
void fill_pool_from_entity(Pool& pool, tolvek::PoolEntity&& entity) {
  fill_pool(pool, std::move(entity));
}

Pool pool_from_entity(const tolvek::PoolEntity& entity) {
  Pool pool;
  fill_pool_from_entity(pool, entity);
  return pool;
}

}  // namespace qarn
