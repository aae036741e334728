/*
 * Tests parse_member_destination, which reads an address with an optional partition prefix, an
 * optional route domain after "%" and an optional port after ":", and returns the entity together
 * with the unread rest. One table of readable inputs compares a comma-joined rendering and the
 * rest. A list of bad inputs checks that each one ends in an Error outcome.
 */
#include "ltm/destination.hpp"

#include <gtest/gtest.h>

#include "grammar_test_support.hpp"

namespace tolvek {
namespace {

std::string show(const DestinationEntity& e) {
  auto opt = [](const auto& v) {
    if (!v) return std::string("-");
    // Only the route domain is a 16-bit number, so it goes through to_string. The partition and
    // port are built as strings from their text, which is why a port like "http" or ":80" shows as
    // written.
    if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, std::uint16_t>) return std::to_string(*v);
    else return std::string(*v);
  };
  return std::string(e.address) + "," + opt(e.partition) + "," + opt(e.route_domain) + "," + opt(e.port);
}

TEST(MemberDestination, Reads) {
  struct Case {
    std::string_view text;
    std::string_view entity;  // address, partition, route domain, port; "-" when absent
    std::string_view rest;
  };
  // "%99999" and "%70000" both show 65535: route domains above the 16-bit range are clamped, not
  // rejected. Blanks around the address are skipped. Words after a blank that follows the port
  // stay in rest, while "/x" glued to the port becomes part of it.
  const Case cases[] = {
      {"10.0.0.1:80", "10.0.0.1,-,-,80", ""},
      {"/Common/10.0.0.1%2:80", "10.0.0.1,Common,2,80", ""},
      {"Common/1.2.3.4:http", "1.2.3.4,Common,-,http", ""},
      {"//Common/1.2.3.4:80", "1.2.3.4,Common,-,80", ""},
      {"999.1.1.1:80", "999.1.1.1,-,-,80", ""},
      {"999.999.999.999:1", "999.999.999.999,-,-,1", ""},
      {"01.02.03.04:80", "01.02.03.04,-,-,80", ""},
      {"10.0.0.1%99999:80", "10.0.0.1,-,65535,80", ""},
      {"10.0.0.1%70000:80", "10.0.0.1,-,65535,80", ""},
      {"10.0.0.1%0:80", "10.0.0.1,-,0,80", ""},
      {"  10.0.0.1 :80", "10.0.0.1,-,-,80", ""},
      {"Common/ 1.2.3.4 %3:80 trailing", "1.2.3.4,Common,3,80", "trailing"},
      {"a b/1.2.3.4:80", "1.2.3.4,a b,-,80", ""},
      {"1.2.3.4::80", "1.2.3.4,-,-,:80", ""},
      {"/Common/10.0.0.1:80/x", "10.0.0.1,Common,-,80/x", ""},
      {"Common/10.0.0.1:80", "10.0.0.1,Common,-,80", ""},
      {"10.0.0.1:80 x y", "10.0.0.1,-,-,80", "x y"},
      // A bare address, as on a member's "address" line: the port is absent.
      {"10.0.0.1", "10.0.0.1,-,-,-", ""},
      {"10.0.0.1 \n", "10.0.0.1,-,-,-", ""},
      {"10.0.0.1%2", "10.0.0.1,-,2,-", ""},
      {"/Common/10.0.0.1%2 ", "10.0.0.1,Common,2,-", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_member_destination(c.text);
    ASSERT_TRUE(r) << testing::describe_rest(r);
    EXPECT_EQ(show(r->value), c.entity);
    EXPECT_EQ(r->rest, c.rest);
  }
}

TEST(MemberDestination, Fails) {
  // Each of these is an Error and never an incomplete result: an empty or space-led port, a
  // non-numeric route domain, a nested partition, a wrong octet count, a host name, an IPv6 form,
  // or blank input.
  for (const std::string_view text :
       {"10.0.0.1:", "10.0.0.1: 80", "10.0.0.1%x:80", "10.0.0.1%x", "10.0.0.1 x", "/10.0.0.1:80",
        "/Common/Sub/1.2.3.4:80", "1.2.3.4.5:80", "1.2.3:80", "host:80", "/Common/2001:db8::1.80", "", "  "}) {
    SCOPED_TRACE(text);
    const auto r = parse_member_destination(text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().outcome, ParseOutcome::Error);
  }
}

}  // namespace
}  // namespace tolvek
