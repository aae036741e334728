#include "ltm/virtual_server.hpp"

#include <array>
#include <utility>

#include "ltm/nested_block.hpp"

namespace tolvek {
namespace {

using Kind = VirtualAttributeKind;
using A = VirtualAttribute;

// White space, the key, blanks and the raw rest of the line.
ParseResult<VirtualAttribute> one_line(std::string_view text, std::string_view key, Kind kind) {
  return as_attribute<A>(parse_entry_value_line(text, key), kind);
}

ParseResult<bool> parse_flag(std::string_view text, std::string_view keyword) {
  auto after = parse_literal(skip_white_space(text), keyword);
  if (!after) return pass_on(after);
  return Parsed<bool>{skip_white_space(*after), true};
}

// The lines inside a profile or persist entry; the value is the last line with `key`, if any.
// A line the entry does not know (or the key without a value) is passed over instead of
// failing the entry: a failed profiles block would lose every profile of the virtual server,
// and a failed persist block would fall back to the one-line form, naming the persistence "{"
// and ending the stanza at the entry's closing brace.
ParseResult<std::optional<std::string_view>> parse_entry_lines(std::string_view text,
                                                               std::string_view key,
                                                               WalkMemo* memo) {
  std::optional<std::string_view> last;
  auto line = [key, memo](std::string_view t) -> ParseResult<std::optional<std::string_view>> {
    auto value = parse_entry_value_line(t, key);
    if (value) return Parsed<std::optional<std::string_view>>{value->rest, value->value};
    if (!value.error().is_error()) return pass_on(value);
    auto skipped = skip_unknown_line(t, memo);
    if (!skipped) return pass_on(skipped);
    return Parsed<std::optional<std::string_view>>{*skipped, std::nullopt};
  };
  auto rest = repeat0(text, line, [&](std::optional<std::string_view>&& value) {
    if (value) last = value;
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::optional<std::string_view>>{*rest, last};
}

ParseResult<VirtualAttribute> read_virtual_attribute(std::string_view text, WalkMemo* memo);

template <class Sink>
SkipResult read_virtual_attributes(std::string_view text, WalkMemo* memo, Sink&& sink) {
  return repeat1(text, [memo](std::string_view t) { return read_virtual_attribute(t, memo); },
                 sink);
}

}  // namespace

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
      // "none" means "no fallback" in the device's own output, so it never clears a value
      // that an earlier line set.
      if (text() != "none") entity.fallback_persistence = text();
      break;
    case Kind::Persist: entity.persist = std::get<PersistenceEntity>(attribute.value); break;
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

namespace {

// The first group of attributes, in the order in which they are tried.
constexpr KeyedAlternatives<VirtualAttribute, 20> kKeyedAttributes{
    std::array<Keyed<VirtualAttribute>, 20>{{
    {"profiles",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<A>(parse_profiles_block(t, memo), Kind::Profiles);
     }},
    {"persist",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<A>(parse_persist_attribute(t, memo), Kind::Persist);
     }},
    {"fallback-persistence",
     [](std::string_view t, WalkMemo*) {
       return one_line(t, "fallback-persistence", Kind::FallbackPersistence);
     }},
    {"source-address-translation",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<A>(parse_snat_block(t, memo), Kind::SourceAddressTranslation);
     }},
    {"security-log-profiles",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<A>(parse_name_list_block(t, "security-log-profiles", memo),
                           Kind::SecurityLogProfiles);
     }},
    {"fw-enforced-policy",
     [](std::string_view t, WalkMemo*) {
       return one_line(t, "fw-enforced-policy", Kind::FwEnforcedPolicy);
     }},
    {"policies",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<A>(parse_policies_block(t, memo), Kind::Policies);
     }},
    // The device writes this key without its second "t"; "partition" is not this attribute.
    {"parition",
         [](std::string_view t, WalkMemo*) {
           return one_line(t, "parition", Kind::Partition);
         }},
    {"vlans",
     [](std::string_view t, WalkMemo* memo) {
       return as_attribute<A>(parse_name_list_block(t, "vlans", memo), Kind::Vlans);
     }},
    {"vlans-enabled",
     [](std::string_view t, WalkMemo*) {
       return as_attribute<A>(parse_vlans_enabled_flag(t), Kind::VlansEnabled);
     }},
    {"translate-address",
     [](std::string_view t, WalkMemo*) {
       return one_line(t, "translate-address", Kind::TranslateAddress);
     }},
    {"translate-port",
     [](std::string_view t, WalkMemo*) {
       return one_line(t, "translate-port", Kind::TranslatePort);
     }},
    {"destination",
     [](std::string_view t, WalkMemo*) { return one_line(t, "destination", Kind::Destination); }},
    {"mask", [](std::string_view t, WalkMemo*) { return one_line(t, "mask", Kind::Mask); }},
    {"description",
     [](std::string_view t, WalkMemo*) { return one_line(t, "description", Kind::Description); }},
    {"creation-time",
     [](std::string_view t, WalkMemo*) {
       return one_line(t, "creation-time", Kind::CreationTime);
     }},
    {"last-modified-time",
     [](std::string_view t, WalkMemo*) {
       return one_line(t, "last-modified-time", Kind::LastModifiedTime);
     }},
    {"ip-protocol",
     [](std::string_view t, WalkMemo*) { return one_line(t, "ip-protocol", Kind::IpProtocol); }},
    {"pool", [](std::string_view t, WalkMemo*) { return one_line(t, "pool", Kind::Pool); }},
    {"source", [](std::string_view t, WalkMemo*) { return one_line(t, "source", Kind::Source); }},
}}};

// The attributes that no rule reads: a block that holds further blocks, a flat word block, a
// bare brace list, else a line.
SkipResult skip_unknown_attribute(std::string_view text, WalkMemo* memo) {
  if (may_open_skipped_block(text)) {
    if (auto r = skip_nested_block(text, memo); settled(r)) return r;
    if (auto r = skip_flat_block(text, memo); settled(r)) return r;
  }
  if (auto r = skip_list_block(text, memo); settled(r)) return r;
  return skip_unknown_line(text, memo);
}

// The profiles block as the stanza reads it, each entry stored in place: parse_profiles_block's
// outcome (an entry's lines as parse_profile_context_lines reads them: the last "context" value,
// any other line passed over by the line skipper).
using Profile = ProfileEntity;
using ProfileField = KeyedField<Profile>;
constexpr KeyedFields<Profile, 1> kProfileFields{std::array<ProfileField, 1>{{
    ProfileField::line("context", set<&Profile::context>),
}}};

SkipResult read_profile_into(std::string_view text, std::vector<Profile>& profiles,
                             WalkMemo* memo) {
  auto header = parse_entry_header(text, kWhiteSpace);
  if (!header) return pass_on(header);
  if (profiles.empty()) profiles.reserve(kFewEntries);
  Profile& profile = profiles.emplace_back();
  profile.name = header->value;
  auto lines = read_attributes_in_place(header->rest, kProfileFields, profile, false,
                                        [&profile, memo](std::string_view t) -> SkipResult {
                                          auto r = kProfileFields.run(t, profile, memo);
                                          if (settled(r)) return r;
                                          return skip_unknown_line(t, memo);
                                        });
  auto close = lines ? parse_closing_brace(*lines, "}") : lines;
  if (!close) profiles.pop_back();
  return close;
}

SkipResult read_profiles_block(std::string_view text, VirtualEntity& entity, WalkMemo* memo) {
  auto opener = parse_block_opener(text, "profiles");
  if (!opener) return opener;
  std::vector<Profile> profiles;
  auto rest = skip_many0(*opener, [&profiles, memo](std::string_view t) {
    return read_profile_into(t, profiles, memo);
  });
  if (!rest) return rest;
  auto close = parse_closing_brace(*rest, "}");
  if (close) entity.profiles = std::move(profiles);
  return close;
}

// parse_snat_block's fold, without gathering the pairs.
SkipResult read_snat_block(std::string_view text, VirtualEntity& entity, WalkMemo* memo) {
  SnatEntity snat;
  auto rest = read_key_value_block(text, "source-address-translation", memo,
                                   [&snat](const KeyValuePair& pair) {
                                     if (pair.first == "type") {
                                       snat.type = pair.second;
                                     } else if (pair.first == "pool") {
                                       snat.pool = pair.second;
                                     }
                                   });
  if (rest) entity.snat = snat;
  return rest;
}

// The stanza's own reading, which stores every attribute straight into the virtual server
// being built (KeyedField, stanza_support.hpp, says why that is the record that folding the
// attributes of parse_virtual_attributes gives). The alternatives are those of
// read_virtual_attribute in the same order: the keyed group above, then rules and disabled.
using V = VirtualEntity;
using Field = KeyedField<V>;

constexpr KeyedFields<V, 22> kFields{std::array<Field, 22>{{
    Field::block("profiles", read_profiles_block),
    Field::block("persist",
                 [](std::string_view t, V& v, WalkMemo* memo) {
                   return store(parse_persist_attribute(t, memo), v.persist);
                 }),
    Field::line("fallback-persistence",
                [](V& v, std::string_view value) {
                  // As in the fold: "none" keeps an earlier value.
                  if (value != "none") v.fallback_persistence = value;
                }),
    Field::block("source-address-translation", read_snat_block),
    Field::block("security-log-profiles",
                 [](std::string_view t, V& v, WalkMemo* memo) {
                   return store(parse_name_list_block(t, "security-log-profiles", memo),
                                v.security_log_profiles);
                 }),
    Field::line("fw-enforced-policy", set<&V::fw_enforced_policy>),
    Field::block("policies",
                 [](std::string_view t, V& v, WalkMemo* memo) {
                   return store(parse_policies_block(t, memo), v.policies);
                 }),
    Field::line("parition", set<&V::partition>),
    Field::block("vlans",
                 [](std::string_view t, V& v, WalkMemo* memo) {
                   return store(parse_name_list_block(t, "vlans", memo), v.vlans);
                 }),
    Field::block("vlans-enabled",
                 [](std::string_view t, V& v, WalkMemo*) {
                   return store(parse_vlans_enabled_flag(t), v.vlans_enabled);
                 }),
    Field::line("translate-address", set<&V::translate_address>),
    Field::line("translate-port", set<&V::translate_port>),
    Field::line("destination",
                [](V& v, std::string_view value) { v.destination = make_path_entity(value); }),
    Field::line("mask", set<&V::mask>),
    Field::line("description", set<&V::description>),
    Field::line("creation-time", set<&V::creation_time>),
    Field::line("last-modified-time", set<&V::last_modified_time>),
    Field::line("ip-protocol", set<&V::ip_protocol>),
    Field::line("pool", [](V& v, std::string_view value) { v.pool = make_path_entity(value); }),
    Field::line("source", set<&V::source>),
    Field::block("rules",
                 [](std::string_view t, V& v, WalkMemo* memo) {
                   return store(parse_name_list_block(t, "rules", memo), v.rules);
                 }),
    Field::block("disabled",
                 [](std::string_view t, V& v, WalkMemo*) {
                   return store(parse_disabled_flag(t), v.disabled);
                 }),
}}};

SkipResult read_attribute_into(std::string_view text, V& entity, WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kFields.run(text, entity, memo); settled(r)) return r;
  return skip_unknown_attribute(text, memo);
}

}  // namespace

ParseResult<VirtualEntity> parse_ltm_virtual(std::string_view text, WalkMemo* memo) {
  auto header = parse_virtual_header(text);
  if (!header) return pass_on(header);
  VirtualEntity entity;
  entity.name = make_path_entity(header->value);
  auto body = read_attributes_in_place(header->rest, kFields, entity, true,
                                       [&entity, memo](std::string_view t) {
                                         return read_attribute_into(t, entity, memo);
                                       });
  if (!body) return pass_on(body);
  auto close = parse_block_close(*body);
  if (!close) return pass_on(close);
  return Parsed<VirtualEntity>{*close, std::move(entity)};
}

ParseResult<std::string_view> parse_virtual_header(std::string_view text) {
  auto after_keyword = parse_literal(skip_white_space(text), "ltm virtual");
  if (!after_keyword) return pass_on(after_keyword);
  auto space = parse_white_space1(*after_keyword);
  if (!space) return pass_on(space);
  auto name = take_till1(space->rest, kWhiteSpace);
  if (!name) return name;
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{*after_brace, name->value};
}

ParseResult<std::vector<VirtualAttribute>> parse_virtual_attributes(std::string_view text,
                                                                    WalkMemo* memo) {
  std::vector<VirtualAttribute> attributes;
  auto rest = read_virtual_attributes(
      text, memo, [&](VirtualAttribute&& attribute) { attributes.push_back(std::move(attribute)); });
  if (!rest) return pass_on(rest);
  return Parsed<std::vector<VirtualAttribute>>{*rest, std::move(attributes)};
}

namespace {

// One attribute: the keyed group (kKeyedAttributes), then rules, disabled, and the skippers: a
// nested block, a word block, a bare brace list, a line. Every alternative begins with white
// space, so it is skipped once here and the alternatives see the same text as they would after
// skipping it themselves.
ParseResult<VirtualAttribute> read_virtual_attribute(std::string_view text, WalkMemo* memo) {
  text = skip_white_space(text);
  const auto t = text;
  if (auto r = kKeyedAttributes.run(t, memo); settled(r)) return r;
  if (t.starts_with("rules")) {
    auto r = as_attribute<A>(parse_name_list_block(text, "rules", memo), Kind::Rules);
    if (settled(r)) return r;
  }
  if (t.starts_with("disabled")) {
    auto r = as_attribute<A>(parse_disabled_flag(text), Kind::Disabled);
    if (settled(r)) return r;
  }
  return as_ignored<A>(skip_unknown_attribute(text, memo));
}

}  // namespace

ParseResult<std::vector<ProfileEntity>> parse_profiles_block(std::string_view text,
                                                             WalkMemo* memo) {
  auto opener = parse_block_opener(text, "profiles");
  if (!opener) return pass_on(opener);
  auto entries = parse_profile_entries(*opener, memo);
  if (!entries) return entries;
  auto close = parse_closing_brace(entries->rest, "}");
  if (!close) return pass_on(close);
  return Parsed<std::vector<ProfileEntity>>{*close, std::move(entries->value)};
}

ParseResult<std::vector<ProfileEntity>> parse_profile_entries(std::string_view text,
                                                              WalkMemo* memo) {
  std::vector<ProfileEntity> entries;
  auto entry = [memo](std::string_view t) { return parse_profile_entry(t, memo); };
  auto rest = repeat0(text, entry, [&](ProfileEntity&& entry) {
    if (entries.empty()) entries.reserve(kFewEntries);
    entries.push_back(entry);
  });
  if (!rest) return pass_on(rest);
  return Parsed<std::vector<ProfileEntity>>{*rest, std::move(entries)};
}

ParseResult<ProfileEntity> parse_profile_entry(std::string_view text, WalkMemo* memo) {
  auto header = parse_entry_header(text, kWhiteSpace);
  if (!header) return pass_on(header);
  auto lines = parse_profile_context_lines(header->rest, memo);
  if (!lines) return pass_on(lines);
  auto close = parse_closing_brace(lines->rest, "}");
  if (!close) return pass_on(close);
  return Parsed<ProfileEntity>{*close, {header->value, lines->value}};
}

ParseResult<std::optional<std::string_view>> parse_profile_context_lines(std::string_view text,
                                                                         WalkMemo* memo) {
  return parse_entry_lines(text, "context", memo);
}

ParseResult<std::string_view> parse_entry_header(std::string_view text, const CharSet& name_stop) {
  auto name = take_till1(skip_white_space(text), name_stop);
  if (!name) return name;
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{skip_white_space(*after_brace), name->value};
}

ParseResult<PersistenceEntity> parse_persist_attribute(std::string_view text, WalkMemo* memo) {
  auto block = [&]() -> ParseResult<PersistenceEntity> {
    auto opener = parse_block_opener(text, "persist");
    if (!opener) return pass_on(opener);
    auto entry = parse_persist_entry(*opener, memo);
    if (!entry) return entry;
    auto close = parse_closing_brace(entry->rest, "}");
    if (!close) return pass_on(close);
    return Parsed<PersistenceEntity>{*close, entry->value};
  }();
  if (settled(block)) return block;
  auto line = parse_entry_value_line(text, "persist");
  if (!line) return pass_on(line);
  return Parsed<PersistenceEntity>{line->rest, {line->value, std::nullopt}};
}

ParseResult<PersistenceEntity> parse_persist_entry(std::string_view text, WalkMemo* memo) {
  auto header = parse_entry_header(text, kWhiteSpace);
  if (!header) return pass_on(header);
  // An entry without a "default" line is still this persistence, only without a default.
  auto lines = parse_entry_lines(header->rest, "default", memo);
  if (!lines) return pass_on(lines);
  auto close = parse_closing_brace(lines->rest, "}");
  if (!close) return pass_on(close);
  return Parsed<PersistenceEntity>{*close, {header->value, lines->value}};
}

ParseResult<SnatEntity> parse_snat_block(std::string_view text, WalkMemo* memo) {
  auto pairs = parse_key_value_block(skip_white_space(text), "source-address-translation", memo);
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
                                                                 std::string_view key,
                                                                 WalkMemo* memo) {
  auto after_key = parse_literal(skip_white_space(text), key);
  if (!after_key) return pass_on(after_key);
  auto list = parse_list_block(*after_key, memo);
  if (!list) return list;
  list->rest = skip_white_space(list->rest);
  return list;
}

ParseResult<std::vector<PolicyEntry>> parse_policies_block(std::string_view text,
                                                           WalkMemo* memo) {
  auto after_key = parse_literal(skip_white_space(text), "policies");
  if (!after_key) return pass_on(after_key);
  return parse_policies_body(*after_key, memo);
}

ParseResult<std::vector<PolicyEntry>> parse_policies_body(std::string_view text,
                                                          WalkMemo* memo) {
  auto after_brace = parse_literal(skip_white_space(text), "{");
  if (!after_brace) return pass_on(after_brace);
  auto entries = parse_policy_entries(skip_white_space(*after_brace), memo);
  if (!entries) return entries;
  auto after_close = parse_literal(skip_white_space(entries->rest), "}");
  if (!after_close) return pass_on(after_close);
  return Parsed<std::vector<PolicyEntry>>{*after_close, std::move(entries->value)};
}

ParseResult<std::vector<PolicyEntry>> parse_policy_entries(std::string_view text,
                                                           WalkMemo* memo) {
  return parse_spaced_list<PolicyEntry>(
      text, [memo](std::string_view t) { return parse_word_block(t, memo); });
}

ParseResult<bool> parse_disabled_flag(std::string_view text) {
  return parse_flag(text, "disabled");
}

ParseResult<bool> parse_vlans_enabled_flag(std::string_view text) {
  return parse_flag(text, "vlans-enabled");
}

}  // namespace tolvek
