/*
 * Renders the str and repr texts of virtual servers, profiles and snats, and fills a Virtual from
 * a parsed VirtualEntity. The fill writes text fields through set_text, so a Virtual that already
 * holds strings writes into their existing buffers when they are large enough. The const& and &&
 * overloads share one template, which forwards the entity only where a list's contents may be
 * consumed.
 */
#include "records/vs_record.hpp"

#include "ltm/error_text.hpp"
#include "ltm/virtual_server.hpp"
#include "records/list_memory.hpp"
#include "records/record_text.hpp"

namespace qarn {

bool snat_is_blank(const Snat& snat) {
  // Both type and pool must be empty once Unicode White_Space is trimmed.
  return is_blank_text(snat.type) && is_blank_text(snat.pool);
}

std::string profile_str(const Profile& profile) {
  std::string out = "name: ";
  out += profile.name;
  out += ", context: ";
  // An absent context gives "name: x, context: None"; a present one gives Some( with the context
  // quoted by tolvek, then a closing parenthesis.
  if (profile.context) {
    out += "Some(";
    tolvek::append_quoted_text(out, *profile.context);
    out += ')';
  } else {
    out += "None";
  }
  return out;
}

std::string profile_repr(const Profile& profile, std::uintptr_t address) {
  return address_text("Profile: ", address, ", ", profile_str(profile));
}

std::string snat_str(const Snat& snat) {
  std::string out = "type: ";
  out += snat.type;
  out += ", pool: ";
  out += snat.pool;
  return out;
}

std::string snat_repr_(const Snat& snat, std::uintptr_t address) {
  return address_text("Snat ", address, ", ", snat_str(snat));
}

std::string virtual_str(const Virtual& vs) {
  std::string out = "VS: ";
  out += vs.name.text;
  out += " , destination: ";
  out += vs.destination.text;
  return out;
}

std::string virtual_repr(const Virtual& vs, std::uintptr_t address) {
  std::string out = "VS: ";
  append_address(out, address);
  out += ", name: ";
  out += vs.name.text;
  out += " , destination: ";
  out += vs.destination.text;
  return out;
}

void set_virtual_name(Virtual& vs, std::string_view text) {
  // The partition is read from the parsed path before the path is moved into vs, since name cannot
  // be read after the move; a path with no partition part gives an empty partition.
  LtmPath name = new_ltm_path(text);
  std::string partition(get_path_partition(name, std::nullopt).value_or(std::string_view{}));
  vs.name = std::move(name);
  vs.partition = std::move(partition);
}

namespace {

// Texts: a list of views kept (const&) or consumed (an rvalue).
template <class Texts>
std::vector<std::string> copy_texts(Texts&& texts) {
  std::vector<std::string> copies;
  copies.reserve(texts.size());
  for_each_entity(std::forward<Texts>(texts),
                  [&copies](std::string_view text) { copies.emplace_back(text); });
  return copies;
}

}  // namespace

namespace {

// Entity: a VirtualEntity kept (const&) or consumed (an rvalue).
template <class Entity>
void fill_virtual(Virtual& vs, Entity&& entity) {
  // The paths come trimmed from the grammar, so they are copied as they are.
  set_text(vs.name.text, entity.name.text);
  set_text(vs.destination.text, entity.destination.text);
  set_text(vs.description, entity.description);
  set_text(vs.partition, entity.partition);
  set_text(vs.ip_protocol, entity.ip_protocol);
  // An absent optional text resets the field, so an earlier value is not kept.
  set_optional_text(vs.creation_time, entity.creation_time);
  set_optional_text(vs.last_modified_time, entity.last_modified_time);
  vs.profiles.reserve(entity.profiles.size());
  for_each_entity(std::forward<Entity>(entity).profiles,
                  [&vs](const tolvek::ProfileEntity& profile) {
                    Profile& out = vs.profiles.emplace_back();
                    set_text(out.name, profile.name);
                    set_optional_text(out.context, profile.context);
                  });
  if (entity.persist) {
    // emplace replaces any earlier persistence with a fresh one before its fields are set.
    Persistence& persist = vs.persist.emplace();
    set_text(persist.name, entity.persist->name);
    set_optional_text(persist.default_, entity.persist->default_);
  }
  set_optional_text(vs.fallback_persistance, entity.fallback_persistence);
  set_text(vs.mask, entity.mask);
  set_text(vs.pool.text, entity.pool.text);
  set_text(vs.snat.type, entity.snat.type);
  set_text(vs.snat.pool, entity.snat.pool);
  set_text(vs.translate_address, entity.translate_address);
  set_text(vs.translate_port, entity.translate_port);
  // vlans, rules and security_log_profiles are each forwarded once, so the rvalue overload lets
  // copy_texts consume each list, and no list is read after it has been consumed.
  vs.vlans = copy_texts(std::forward<Entity>(entity).vlans);
  vs.vlans_enabled = entity.vlans_enabled;
  set_text(vs.source, entity.source);
  vs.disabled = entity.disabled;
  vs.rules = copy_texts(std::forward<Entity>(entity).rules);
  vs.policies.reserve(entity.policies.size());
  // Policies are always copied, never consumed, even from an rvalue entity; each pair becomes a
  // name and its copied texts.
  for (const auto& [name, texts] : entity.policies)
    vs.policies.emplace_back(std::string(name), copy_texts(texts));
  set_optional_text(vs.fw_enforced_policy, entity.fw_enforced_policy);
  vs.security_log_profiles = copy_texts(std::forward<Entity>(entity).security_log_profiles);
}

}  // namespace

void fill_virtual_from_entity(Virtual& vs, const tolvek::VirtualEntity& entity) {
  fill_virtual(vs, entity);
}
void fill_virtual_from_entity(Virtual& vs, tolvek::VirtualEntity&& entity) {
  fill_virtual(vs, std::move(entity));
}

// Fills a fresh Virtual through the const overload, so the entity is left intact.
Virtual virtual_from_entity(const tolvek::VirtualEntity& entity) {
  Virtual vs;
  fill_virtual_from_entity(vs, entity);
  return vs;
}

}  // namespace qarn
