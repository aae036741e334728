#include "ltm/partition.hpp"

#include <array>

#include "ltm/unread_text.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/stanza_support.hpp"

namespace tolvek {
namespace {

using Partition = PartitionEntity;
using Field = KeyedField<Partition>;
constexpr KeyedFields<Partition, 2> kFields{std::array{
    Field::number<&Partition::route_domain>("default-route-domain"),
    Field::line<&Partition::description>("description"),
}};

// A line of a key of the table must follow its rule; every other line (traffic-group lines,
// which every partition of a device group carries) is passed over. A route domain that is not
// a number is an ordinary error, so that a stanza with a bad route domain is refused like any
// other broken stanza instead of ending the read.
SkipResult read_attribute(std::string_view text, Partition& partition, WalkMemo* memo) {
  const auto at_key = skip_white_space(text);
  if (kFields.key_begins(at_key)) return kFields.run(at_key, partition, memo);
  return skip_unread_line(at_key, memo);
}

}  // namespace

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

namespace {

ParseResult<PartitionEntity> read_auth_partition(std::string_view text, WalkMemo* memo) {
  auto header = parse_partition_header(text);
  if (!header) return pass_on(header);
  PartitionEntity entity{header->value, {}, 0};
  auto after_attributes = skip_many0(header->rest, [&entity, memo](std::string_view t) {
    return read_attribute(t, entity, memo);
  });
  if (!after_attributes) return pass_on(after_attributes);
  auto rest = parse_block_close(*after_attributes);
  if (!rest) return pass_on(rest);
  return Parsed<PartitionEntity>{*rest, entity};
}

}  // namespace

ParseResult<PartitionEntity> parse_auth_partition(std::string_view text, WalkMemo* memo) {
  return read_bounded_by_stanza_line(skip_white_space(text), memo, [memo](std::string_view t) {
    return read_auth_partition(t, memo);
  });
}

}  // namespace tolvek
