#include "ltm/snat_pool.hpp"

#include <array>

#include "ltm/unread_text.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/stanza_support.hpp"

namespace tolvek {
namespace {

using SnatPool = SnatPoolEntity;
using Field = KeyedField<SnatPool>;
constexpr KeyedFields<SnatPool, 2> kFields{std::array{
    Field::list<&SnatPool::members>("members"),
    Field::line<&SnatPool::partition>("partition"),
}};

// A line that begins with a key of the table must follow its rule (`members none` fails the
// stanza); every other line (the `app-service` line of a snat pool that an application template
// made, a description) is passed over, and an unknown line must end at its line end.
SkipResult read_attribute(std::string_view text, SnatPool& entity, WalkMemo* memo) {
  if (kFields.key_begins(text)) return kFields.run(text, entity, memo);
  return skip_unread_line_to_its_end(text, memo);
}

}  // namespace

ParseResult<std::string_view> parse_snatpool_header(std::string_view text) {
  auto after_keyword = parse_literal_streaming(skip_white_space(text), "ltm snatpool");
  if (!after_keyword) return pass_on(after_keyword);
  auto name = take_till1(skip_white_space(*after_keyword), kWhiteSpace);
  if (!name) return name;
  auto after_brace = parse_literal_streaming(skip_white_space(name->rest), "{");
  if (!after_brace) return pass_on(after_brace);
  return Parsed<std::string_view>{*after_brace, name->value};
}

SkipResult parse_snatpool_close(std::string_view text) {
  auto after = parse_literal_streaming(skip_white_space(text), "}");
  if (!after) return after;
  return skip_white_space(*after);
}

namespace {

ParseResult<SnatPoolEntity> read_ltm_snatpool(std::string_view text, WalkMemo* memo) {
  auto header = parse_snatpool_header(text);
  if (!header) return pass_on(header);
  SnatPoolEntity entity{{}, make_path_entity(header->value), {}};
  auto after_attributes = skip_many0(header->rest, [&entity, memo](std::string_view t) {
    return read_attribute(skip_white_space(t), entity, memo);
  });
  if (!after_attributes) return pass_on(after_attributes);
  auto rest = parse_snatpool_close(*after_attributes);
  if (!rest) return pass_on(rest);
  return Parsed<SnatPoolEntity>{*rest, std::move(entity)};
}

}  // namespace

ParseResult<SnatPoolEntity> parse_ltm_snatpool(std::string_view text, WalkMemo* memo) {
  return read_bounded_by_stanza_line(skip_white_space(text), memo, [memo](std::string_view t) {
    return read_ltm_snatpool(t, memo);
  });
}

}  // namespace tolvek
