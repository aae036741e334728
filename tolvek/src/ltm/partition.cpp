#include "ltm/partition.hpp"

#include "ltm/nested_block.hpp"

namespace tolvek {

ParseResult<std::string_view> parse_partition_header(std::string_view text) {
  static constexpr CharSet kNameStop{" \t\r\n{"};
  auto after_keyword = parse_literal(skip_white_space(text), "auth partition");
  if (!after_keyword) return pass_on(after_keyword);
  auto space = parse_white_space1(*after_keyword);
  if (!space) return pass_on(space);
  auto name = take_till1(space->rest, kNameStop);
  if (!name) return name;
  auto after_brace = parse_literal(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{skip_white_space(*after_brace), name->value};
}

ParseResult<PartitionAttribute> parse_partition_attribute(std::string_view text, WalkMemo* memo) {
  const auto at_key = skip_white_space(text);
  // Lines of the keys read here must follow their rule; every other line (traffic-group lines,
  // which every partition of a device group carries) is passed over.
  if (!begins_with_key(at_key, "default-route-domain") && !begins_with_key(at_key, "description")) {
    auto skipped = skip_unread_line(at_key, memo);
    if (!skipped) return pass_on(skipped);
    return Parsed<PartitionAttribute>{*skipped, PartitionAttribute{}};
  }
  // A route domain that is not a number from 0 to 65535 is an ordinary error, so that a stanza
  // with a bad route domain is refused like any other broken stanza instead of ending the read.
  auto route_domain = parse_number_line(at_key, "default-route-domain");
  if (settled(route_domain))
    return as_attribute<PartitionAttribute>(std::move(route_domain), PartitionAttributeKind::RouteDomain);
  return as_attribute<PartitionAttribute>(parse_key_value_line(at_key, "description"),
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

ParseResult<PartitionEntity> parse_auth_partition(std::string_view text, WalkMemo* memo) {
  auto header = parse_partition_header(text);
  if (!header) return pass_on(header);
  PartitionEntity entity{header->value, {}, 0};
  auto attribute = [memo](std::string_view t) { return parse_partition_attribute(t, memo); };
  auto after_attributes = repeat0(header->rest, attribute, [&](PartitionAttribute&& a) {
    fold_partition_attribute(entity, std::move(a));
  });
  if (!after_attributes) return pass_on(after_attributes);
  auto rest = parse_closing_brace(*after_attributes, "}");
  if (!rest) return pass_on(rest);
  return Parsed<PartitionEntity>{*rest, entity};
}

}  // namespace tolvek
