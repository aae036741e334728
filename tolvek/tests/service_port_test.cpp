#include "ltm/service_port.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace tolvek {
namespace {

TEST(ServicePort, WellKnownNamesResolve) {
  const std::pair<const char*, std::uint16_t> rows[] = {
      {"tcpmux", 1},         {"compressnet", 2}, {"rje", 5},           {"echo", 7},
      {"netstat", 15},       {"ftp-data", 20},   {"ftp", 21},          {"ssh", 22},
      {"telnet", 23},        {"smtp", 25},       {"domain", 53},       {"gopher", 70},
      {"http", 80},          {"kerberos", 88},   {"ntp", 123},         {"snmp", 161},
      {"snmptrap", 162},     {"bgp", 179},       {"ldap", 389},        {"https", 443},
      {"microsoft-ds", 445}, {"printer", 515},   {"ipp", 631},         {"ldaps", 636},
      {"imaps", 993},        {"ms-sql-s", 1433}, {"radius", 1812},     {"nfs", 2049},
      {"mon", 2583},         {"mysql", 3306},    {"ms-wbt-server", 3389}, {"rdp", 3389},
      {"sip", 5060},         {"postgres", 5432}, {"webcache", 8080},   {"pcsync-https", 8443},
      {"Mon", 9255},         {"memcache", 11211}, {"fido", 60179},
  };
  for (const auto& [name, port] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lookup_service_port(name), port);
  }
}

TEST(ServicePort, UnknownNamesAnswer65535) {
  for (const char* name : {"any", "postgresql", "syslog", "shell", "login", "whois", "http-alt",
                           "pop3", "x11", "HTTP", "Http", "http ", " http", "htt", "https-",
                           "MON", "", "exec", "comsat", "who"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lookup_service_port(name), kUnknownServicePort);
  }
  // A name is compared by its bytes, not as a C string.
  EXPECT_EQ(lookup_service_port(std::string_view("http\0", 5)), kUnknownServicePort);
}

TEST(ServicePort, TableHasOneNamePerPortExcept3389) {
  const auto rows = service_port_rows();
  EXPECT_GT(rows.size(), 4000u);
  std::set<std::string_view> names;
  std::map<std::uint16_t, std::set<std::string_view>> names_at;
  std::uint16_t previous = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(names.insert(row.name).second) << "duplicate name";
    names_at[row.port].insert(row.name);
    EXPECT_GE(row.port, previous);
    EXPECT_NE(row.port, kUnknownServicePort);
    EXPECT_FALSE(row.port >= 512 && row.port <= 514);
    previous = row.port;
    // Letters with single inner hyphens, 2 to 15 long.
    EXPECT_GE(row.name.size(), 2u);
    EXPECT_LE(row.name.size(), 15u);
    EXPECT_NE(row.name.front(), '-');
    EXPECT_NE(row.name.back(), '-');
    EXPECT_EQ(row.name.find("--"), std::string_view::npos);
    for (const char ch : row.name) {
      EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '-');
    }
  }
  for (const auto& [port, at] : names_at) {
    if (port == 3389) {
      EXPECT_EQ(at, (std::set<std::string_view>{"ms-wbt-server", "rdp"}));
    } else {
      EXPECT_EQ(at.size(), 1u) << "port " << port;
    }
  }
  // Every row is reachable through the built map, and through the process's table.
  const auto table = build_service_port_table();
  EXPECT_EQ(table.size(), rows.size());
  EXPECT_EQ(&init_service_port_table(), &init_service_port_table());
  for (const auto& row : rows) EXPECT_EQ(lookup_service_port(row.name), row.port);
}

}  // namespace
}  // namespace tolvek
