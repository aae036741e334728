#include "records/ltm_path_record.hpp"

#include <gtest/gtest.h>

namespace qarn {
namespace {

TEST(GetPathPort, DigitsFirstThenServiceNames) {
  const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
      {"/Common/10.1.1.1%2:80", 80},
      {"/Common/a:0080", 80},
      {"Common/web:https", 443},
      {"/Common/0.0.0.0:any", 65535},
      {"/Common/host:HTTP", 65535},
      {"/Common/host:Mon", 9255},
      {"/Common/host:mon", 2583},
      {"/Common/host:rdp", 3389},
      {"/Common/host:ms-wbt-server", 3389},
      {"/Common/host:pop3", 65535},
      {"/Common/host:postgresql", 65535},
      {"/Common/host:syslog", 65535},
      {"/Common/host:http-alt", 65535},
      // Digits that do not read are not looked up as a name.
      {"/Common/a:99999", std::nullopt},
      {"/Common/a:\u0668\u0660", std::nullopt},
      // The svc group takes the rest of the text, which is then no name.
      {"/Common/a::80", 65535},
      {"/Common/Common/a", 65535},
      {"/Common/", 65535},
      {"/Common/vs_http", std::nullopt},
      {"/Common/a%2", std::nullopt},
      {"", std::nullopt},
      {"//x", std::nullopt},
      {"/Common/a b:http", std::nullopt},
  };
  for (const auto& [text, port] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(get_path_port(LtmPath{text}), port);
  }
}

}  // namespace
}  // namespace qarn
