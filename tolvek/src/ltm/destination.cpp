/*
 * Reads a pool-member destination into a DestinationEntity by chaining pieces, each taking the
 * rest left by the one before: an optional partition, the dotted address, an optional route-domain
 * suffix, then a port or the end of the text. Every value is a view into the input. An address or
 * port that fails passes its inner error record on unchanged.
 */
#include "ltm/destination.hpp"

namespace tolvek {
namespace {

constexpr CharSet kPartitionStop{"/:%"};

}  // namespace

ParseResult<std::string_view> parse_destination_partition(std::string_view text) {
  std::size_t slashes = 0;
  while (slashes < text.size() && text[slashes] == '/') ++slashes;
  auto partition = take_till1(text.substr(slashes), kPartitionStop);
  if (!partition) return partition;
  auto after_slash = parse_char(partition->rest, '/');
  if (!after_slash) return pass_on(after_slash);
  return Parsed<std::string_view>{*after_slash, partition->value};
}

ParseResult<std::string_view> parse_dotted_quad(std::string_view text) {
  // Digits and dots in a fixed order: the only text that a permutation of four digit runs and
  // three dots, each tried in that order at every step, can take.
  std::string_view rest = text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      auto after_dot = parse_char(rest, '.');
      if (!after_dot) return pass_on(after_dot);
      rest = *after_dot;
    }
    auto digits = parse_digits(rest);
    if (!digits) return pass_on(digits);
    rest = digits->rest;
  }
  return Parsed<std::string_view>{rest, text.substr(0, text.size() - rest.size())};
}

Parsed<std::optional<std::uint16_t>> parse_route_domain_suffix(std::string_view text) {
  auto after_percent = parse_char(text, '%');
  // A "%" without digits consumes nothing; the "%" then fails the port or bare-address test.
  if (!after_percent) return {text, std::nullopt};
  auto digits = parse_digits(*after_percent);
  if (!digits) return {text, std::nullopt};
  // A digit run that parse_u16_ascii rejects, such as "70000", is stored as 65535.
  return {digits->rest, parse_u16_ascii(digits->value).value_or(65535)};
}

ParseResult<DestinationEntity> parse_member_destination(std::string_view text) {
  static constexpr CharSet kPortStop{" \t\r\n"};
  DestinationEntity entity;
  std::string_view rest = skip_white_space(text);

  if (auto partition = parse_destination_partition(rest)) {
    entity.partition = partition->value;
    rest = partition->rest;
  }

  // White space is skipped again because it may stand between the partition's "/" and the address.
  auto address = parse_dotted_quad(skip_white_space(rest));
  if (!address) return pass_on(address);
  entity.address = address->value;
  rest = skip_white_space(address->rest);

  auto route_domain = parse_route_domain_suffix(rest);
  entity.route_domain = route_domain.value;
  rest = route_domain.rest;

  auto after_colon = parse_char(rest, ':');
  if (!after_colon) {
    // A bare address: nothing but white space may follow it.
    if (skip_white_space(rest).empty()) return Parsed<DestinationEntity>{rest.substr(rest.size()), entity};
    return pass_on(after_colon);
  }
  auto port = take_till1(*after_colon, kPortStop);
  if (!port) return pass_on(port);
  entity.port = port->value;
  return Parsed<DestinationEntity>{skip_white_space(port->rest), entity};
}

}  // namespace tolvek
