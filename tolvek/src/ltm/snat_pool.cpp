#include "ltm/snat_pool.hpp"

namespace tolvek {

ParseResult<std::string_view> parse_snatpool_header(std::string_view text) {
  auto after_keyword = parse_literal_streaming(skip_white_space(text), "ltm snatpool");
  if (!after_keyword) return pass_on(after_keyword);
  auto name = take_till1(skip_white_space(*after_keyword), kWhiteSpace);
  if (!name) return name;
  auto after_brace = parse_literal_streaming(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{*after_brace, name->value};
}

ParseResult<std::vector<std::string_view>> parse_snatpool_members_block(std::string_view text,
                                                                        WalkMemo* memo) {
  auto after_key = parse_literal(skip_white_space(text), "members");
  if (!after_key) return pass_on(after_key);
  auto members = parse_list_block(*after_key, memo);
  if (!members) return members;
  members->rest = skip_white_space(members->rest);
  return members;
}

ParseResult<SnatPoolAttribute> parse_snatpool_attribute(std::string_view text, WalkMemo* memo) {
  auto members = parse_snatpool_members_block(text, memo);
  if (settled(members))
    return as_attribute<SnatPoolAttribute>(std::move(members), SnatPoolAttributeKind::Members);
  return as_attribute<SnatPoolAttribute>(parse_entry_value_line(text, "partition"),
                                         SnatPoolAttributeKind::Partition);
}

SkipResult parse_snatpool_close(std::string_view text) {
  auto after = parse_literal_streaming(skip_white_space(text), "}");
  if (!after) return after;
  return skip_white_space(*after);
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

ParseResult<SnatPoolEntity> parse_ltm_snatpool(std::string_view text, WalkMemo* memo) {
  auto header = parse_snatpool_header(text);
  if (!header) return pass_on(header);
  SnatPoolEntity entity{{}, make_path_entity(header->value), {}};
  auto attribute = [memo](std::string_view t) { return parse_snatpool_attribute(t, memo); };
  auto after_attributes = repeat0(header->rest, attribute, [&](SnatPoolAttribute&& a) {
    fold_snatpool_attribute(entity, std::move(a));
  });
  if (!after_attributes) return pass_on(after_attributes);
  auto rest = parse_snatpool_close(*after_attributes);
  if (!rest) return pass_on(rest);
  return Parsed<SnatPoolEntity>{*rest, std::move(entity)};
}

}  // namespace tolvek
