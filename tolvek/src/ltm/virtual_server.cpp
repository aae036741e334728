#include "ltm/virtual_server.hpp"

#include <array>
#include <utility>

#include "ltm/unread_text.hpp"
#include "ltm/stanza_lines.hpp"

namespace tolvek {
namespace {

// An entry of a profiles or persist block, its lines read in place with the entry's table: a
// line of another key (or the key without a value) is passed over instead of failing the entry,
// since a failed entry would cost the profile or the persistence. An entry on one line reads as
// the same entry on lines. The outcome is the rest after the entry's "}".
template <class Entry, std::size_t N>
SkipResult read_entry(std::string_view text, Entry& entry, const KeyedFields<Entry, N>& fields,
                      WalkMemo* memo) {
  auto header = parse_entry_header(text);
  if (!header) return pass_on(header);
  entry.name = header->value;
  return read_entry_body(header->rest, memo, [&](std::string_view body, WalkMemo* body_memo) {
    return read_attributes_in_place(body, fields, entry, false, [&](std::string_view t) -> SkipResult {
      auto r = fields.run(t, entry, body_memo);
      if (settled(r)) return r;
      return skip_unread_text(t, fields, body_memo);
    });
  });
}

using Profile = ProfileEntity;
constexpr KeyedFields<Profile, 1> kProfileFields{std::array{
    KeyedField<Profile>::line<&Profile::context>("context"),
}, true};

using Persistence = PersistenceEntity;
constexpr KeyedFields<Persistence, 1> kPersistenceFields{std::array{
    KeyedField<Persistence>::line<&Persistence::default_>("default"),
}, true};

using V = VirtualEntity;

// "profiles {", zero or more entries, "}"; the entries replace the virtual server's.
SkipResult read_profiles(std::string_view text, std::string_view key, V& v, WalkMemo* memo) {
  auto opener = parse_block_opener(text, key);
  if (!opener) return opener;
  std::vector<Profile> profiles;
  auto rest = read_entries(*opener, memo, [&profiles, memo](std::string_view t) {
    if (profiles.empty()) profiles.reserve(kFewEntries);
    auto entry = read_entry(t, profiles.emplace_back(), kProfileFields, memo);
    if (!entry) profiles.pop_back();
    return entry;
  });
  if (!rest) return rest;
  auto close = parse_block_close(*rest);
  if (close) v.profiles = std::move(profiles);
  return close;
}

// "persist {", zero or more entries, "}": the entry whose default is exactly "yes", else the
// first (an entry without a "default" line is still a persistence, only without a default); an
// empty block is no persistence. Else the one-line form "persist <name>".
SkipResult read_persist(std::string_view text, std::string_view key, V& v, WalkMemo* memo) {
  auto block = [&]() -> SkipResult {
    auto opener = parse_block_opener(text, key);
    if (!opener) return opener;
    std::optional<Persistence> chosen;
    bool chosen_by_default = false;
    auto rest = read_entries(*opener, memo, [&](std::string_view t) {
      Persistence entry;
      auto read = read_entry(t, entry, kPersistenceFields, memo);
      if (read && !chosen_by_default) {
        chosen_by_default = entry.default_ == std::string_view("yes");
        if (chosen_by_default || !chosen) chosen = entry;
      }
      return read;
    });
    if (!rest) return rest;
    auto close = parse_block_close(*rest);
    if (close) v.persist = chosen;
    return close;
  }();
  if (settled(block)) return block;
  auto line = parse_entry_value_line(text, key);
  if (!line) return pass_on(line);
  v.persist = Persistence{line->value, std::nullopt};
  return line->rest;
}

constexpr std::array<PairField<SnatEntity>, 2> kSnatPairs{{
    {"type", &SnatEntity::type},
    {"pool", &SnatEntity::pool},
}};

// The attributes of a virtual server, in the order in which they are tried.
using Field = KeyedField<V>;
constexpr KeyedFields<V, 22> kFields{std::array{
    Field::block("profiles", read_profiles),
    Field::block("persist", read_persist),
    Field::line("fallback-persistence",
                [](V& v, std::string_view value) {
                  // "none" means "no fallback" in the device's own output, so it never clears a
                  // value that an earlier line set.
                  if (value != "none") v.fallback_persistence = value;
                }),
    Field::pairs<&V::snat, kSnatPairs>("source-address-translation"),
    Field::list<&V::security_log_profiles>("security-log-profiles"),
    Field::line<&V::fw_enforced_policy>("fw-enforced-policy"),
    Field::word_blocks<&V::policies>("policies"),
    // The device writes this key without its second "t"; "partition" is not this attribute.
    Field::line<&V::partition>("parition"),
    Field::list<&V::vlans>("vlans"),
    Field::flag<&V::vlans_enabled>("vlans-enabled"),
    Field::line<&V::translate_address>("translate-address"),
    Field::line<&V::translate_port>("translate-port"),
    Field::line<&V::destination>("destination"),
    Field::line<&V::mask>("mask"),
    Field::line<&V::description>("description"),
    Field::line<&V::creation_time>("creation-time"),
    Field::line<&V::last_modified_time>("last-modified-time"),
    Field::line<&V::ip_protocol>("ip-protocol"),
    Field::line<&V::pool>("pool"),
    Field::line<&V::source>("source"),
    Field::list<&V::rules>("rules"),
    Field::flag<&V::disabled>("disabled"),
}};

// An attribute: the table, then what it does not read.
SkipResult read_attribute(std::string_view text, V& entity, WalkMemo* memo) {
  text = skip_white_space(text);
  if (auto r = kFields.run(text, entity, memo); settled(r)) return r;
  return skip_unread_text(text, kFields, memo);
}

ParseResult<VirtualEntity> read_ltm_virtual(std::string_view text, WalkMemo* memo) {
  auto header = parse_virtual_header(text);
  if (!header) return pass_on(header);
  VirtualEntity entity;
  entity.name = make_path_entity(header->value);
  auto body = read_attributes_in_place(header->rest, kFields, entity, true,
                                       [&entity, memo](std::string_view t) {
                                         return read_attribute(t, entity, memo);
                                       });
  if (!body) return pass_on(body);
  auto close = parse_block_close(*body);
  if (!close) return pass_on(close);
  return Parsed<VirtualEntity>{*close, std::move(entity)};
}

}  // namespace

ParseResult<VirtualEntity> parse_ltm_virtual(std::string_view text, WalkMemo* memo) {
  return read_bounded_by_stanza_line(skip_white_space(text), memo, [memo](std::string_view t) {
    return read_ltm_virtual(t, memo);
  });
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

ParseResult<std::string_view> parse_entry_header(std::string_view text) {
  auto name = take_name_before_block(skip_white_space(text));
  if (!name) return name;
  if (quote_runs_past_name(name->value)) return parse_error(skip_white_space(text), ParseErrorKind::Tag);
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{*after_brace, name->value};
}

}  // namespace tolvek
