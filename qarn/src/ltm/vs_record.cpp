/*
 * Provides the default virtual server records, the blank test for a snat block, the str and repr
 * texts of Profile, Snat and Virtual, and the name setter that keeps a virtual's partition in step
 * with its name. Each repr takes its address from the caller and places it before the record's own
 * text.
 */
#include "ltm/vs_record.hpp"

#include "entities/f5/ltm/error_text.hpp"
#include "ltm/record_text.hpp"

namespace qarn {

Profile make_default_profile() { return {}; }
Snat make_default_snat() { return {}; }
Virtual make_default_virtual() { return {}; }

// A snat counts as blank only when both its type and its pool are blank.
bool snat_is_blank(const Snat& snat) { return is_blank_text(snat.type) && is_blank_text(snat.pool); }

std::string profile_str(const Profile& profile) {
  std::string out = "name: ";
  out += profile.name;
  out += ", context: ";
  // An absent context prints None, and a present one prints Some(...) around the text as
  // `append_quoted_text` quotes it.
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
  std::string out = "Profile: ";
  append_address(out, address);
  out += ", ";
  out += profile_str(profile);
  return out;
}

std::string snat_str(const Snat& snat) {
  std::string out = "type: ";
  out += snat.type;
  out += ", pool: ";
  out += snat.pool;
  return out;
}

std::string snat_repr_(const Snat& snat, std::uintptr_t address) {
  std::string out = "Snat ";
  append_address(out, address);
  out += ", ";
  out += snat_str(snat);
  return out;
}

std::string virtual_str(const Virtual& vs) {
  std::string out = "VS: ";
  out += vs.name.text;
  // The space before the comma is part of the text, and `virtual_repr` writes the same separator.
  out += " , destination: ";
  out += vs.destination.text;
  return out;
}

// Writes the fields itself rather than calling `virtual_str`, so the name gets a "name: " label
// that the str text lacks.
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
  LtmPath name = new_ltm_path(text);
  // The partition is taken from the trimmed path before the name is moved into `vs`; a path
  // without a partition leaves it empty.
  std::string partition(get_path_partition(name, std::nullopt).value_or(std::string_view{}));
  // Both fields are assigned only after both values are ready, so the name and the partition
  // change together.
  vs.name = std::move(name);
  vs.partition = std::move(partition);
}

}  // namespace qarn
