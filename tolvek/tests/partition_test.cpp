/*
 * Tests the reader of an "auth partition" stanza, which yields a name, a route domain, a
 * description and the text after the closing brace. One table reads stanzas, one holds refused
 * texts as describe_error strings, and one feeds bad route-domain values through a fixed stanza.
 * show flattens an entity to "name|route_domain|description", so an unset route domain shows as 0.
 */
#include "ltm/partition.hpp"

#include <gtest/gtest.h>

#include "ltm/error_text.hpp"
#include "grammar_test_support.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;

std::string show(const PartitionEntity& e) {
  return std::string(e.name) + "|" + std::to_string(e.route_domain) + "|" + std::string(e.description);
}

// The rows fix the rules. A repeated key keeps its last value, and a description keeps quotes and
// trailing blanks verbatim. A route domain accepts a plus sign and leading zeros, and blanks or CR
// before the line end are dropped. Reading stops at the stanza's own brace, so a following stanza
// is left as rest. Unknown keys are skipped, and "descriptions" is not read as description.
TEST(AuthPartition, ReadsStanzas) {
  struct Case {
    std::string_view text;
    std::string_view entity;
    std::string_view rest;
  };
  const Case cases[] = {
      {"auth partition Tenant1 {\n    default-route-domain 10\n    description Production tenant\n}\n",
       "Tenant1|10|Production tenant", ""},
      {"auth partition Common {\n}", "Common|0|", ""},
      {"auth partition P1{}", "P1|0|", ""},
      {"auth partition\n/x {\n}", "/x|0|", ""},
      {"auth partition a\u00a0b {}", "a\u00a0b|0|", ""},
      {"auth partition P {\n default-route-domain 1\n default-route-domain 2\n}", "P|2|", ""},
      {"auth partition P {\n description one\n description two\n}", "P|0|two", ""},
      {"auth partition P {\n description \"quoted\"  \n}", "P|0|\"quoted\"  ", ""},
      {"auth partition P {\n default-route-domain +7\n}", "P|7|", ""},
      {"auth partition P {\n default-route-domain 007\n}", "P|7|", ""},
      {"auth partition P {\n default-route-domain 65535\n}", "P|65535|", ""},
      // Blanks after the number, up to the line end, are no part of it.
      {"auth partition P {\n    default-route-domain 3 \n}", "P|3|", ""},
      {"auth partition P {\r\n    default-route-domain 3\t \r\n}\r\n", "P|3|", ""},
      {"auth partition P { } auth partition Q { }", "P|0|", "auth partition Q { }"},
      // Lines of other keys are passed over (blocks by their braces, quoted text as one unit).
      {"auth partition P {\n inherited-traffic-group true\n default-route-domain 3\n}", "P|3|", ""},
      {"auth partition P {\n description d\n traffic-group /Common/traffic-group-1\n}", "P|0|d", ""},
      {"auth partition P {\n status active\n x {\n y { \"}\" }\n }\n note \"a }\n b\"\n}", "P|0|", ""},
      {"auth partition P {\n descriptions x\n}", "P|0|", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_auth_partition(c.text);
    // On a row that fails to read, the message prints the kind and input of the error.
    ASSERT_TRUE(r) << describe_rest(r);
    EXPECT_EQ(show(r->value), c.entity);
    EXPECT_EQ(r->rest, c.rest);
  }
}

// The input of each error is where reading stopped. A missing blank after "partition" gives
// MultiSpace at "P1 {". A stanza that never closes fails at the text end with empty input. A line
// with a bad key fails at the start of that key.
TEST(AuthPartition, Failures) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  const Case cases[] = {
      {"auth partitionP1 {", "error|MultiSpace|P1 {"},
      {"auth partition P1 extra {", "error|Tag|extra {"},
      {"auth partition {", "error|IsNot|{"},
      {"auth partition ", "error|IsNot|"},
      {"Auth partition P {}", "error|Tag|Auth partition P {}"},
      {"auth partition P {", "error|Tag|"},
      {"auth partition P {\n default-route-domain   \n}", "error|Tag|default-route-domain   \n}"},
      // A line that begins with a read key must follow its rule.
      {"auth partition P {\n description\n}", "error|Tag|description\n}"},
      {"auth partition P {\n inherited-traffic-group true\n default-route-domain x\n}",
       "error|Tag|default-route-domain x\n}"},
      {"auth partition P {\n description x }", "error|Tag|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_auth_partition(c.text);
    ASSERT_FALSE(r);
    EXPECT_EQ(testing::describe_error(r.error()), c.outcome);
  }
}

// A route domain that is no number from 0 to 65535 refuses the stanza with an ordinary error
// at that line, never with anything that would stop a whole configuration being read.
TEST(AuthPartition, BadRouteDomainIsAnOrdinaryError) {
  // Covers a value out of range, signs, non-digits, a value too long for 64 bits and a trailing
  // word. It also covers a trailing vertical tab, which, unlike space and tab, is not a blank
  // allowed after the number.
  for (const std::string_view value :
       {"65536", "-1", "abc", "+", "1.5", "99999999999999999999", "1 x", "70000 ", " ", "1\v"}) {
    SCOPED_TRACE(value);
    const std::string text = "auth partition P {\n    default-route-domain " + std::string(value) + "\n}";
    const auto r = parse_auth_partition(text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().outcome, ParseOutcome::Error);
    const std::string rest = "default-route-domain " + std::string(value) + "\n}";
    EXPECT_EQ(testing::describe_error(r.error()), "error|Tag|" + rest);
    // parse_error_text gives the same Tag error in its long form, with the remaining text quoted
    // by quoted_text.
    EXPECT_EQ(parse_error_text(r.error()), "Parsing Error: Error { input: " + quoted_text(rest) + ", code: Tag }");
  }
}

}  // namespace
}  // namespace tolvek
