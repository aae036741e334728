// Feeds texts to the object-path matcher so that another implementation of the same pattern
// can be held against it. One text per input line, as hexadecimal UTF-8 bytes (so any byte,
// line feeds included, can be sent); one answer per output line:
//   "-"                            the text does not match
//   "M" partition name rd port svc otherwise, the five groups after a space each: "-" when
//                                  the group took no part, else "=" and its bytes in hex
// With --classes, each input line is a code point in hexadecimal and each answer is "s" or "-"
// (White_Space) followed by "d" or "-" (decimal digit), as the matcher sees the character.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "ltm/ltm_path.hpp"
#include "ltm/unicode.hpp"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_value(hex[i]);
    const int lo = hex_value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return bytes;
}

void put_group(std::string& out, const std::optional<std::string_view>& group) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += ' ';
  if (!group) {
    out += '-';
    return;
  }
  out += '=';
  for (const char ch : *group) {
    const auto byte = static_cast<unsigned char>(ch);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const bool classes = argc > 1 && std::string_view(argv[1]) == "--classes";
  std::string line;
  std::string out;
  while (std::getline(std::cin, line)) {
    if (classes) {
      std::uint32_t cp = 0;
      const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), cp, 16);
      if (error != std::errc() || end != line.data() + line.size()) {
        std::cerr << "path_probe: not a code point: " << line << '\n';
        return 2;
      }
      out += tolvek::is_unicode_space(cp) ? 's' : '-';
      out += tolvek::is_unicode_digit(cp) ? 'd' : '-';
      out += '\n';
      continue;
    }
    const auto text = from_hex(line);
    if (!text) {
      std::cerr << "path_probe: not hexadecimal: " << line << '\n';
      return 2;
    }
    const auto groups = tolvek::match_ltm_path(*text);
    if (!groups) {
      out += "-\n";
      continue;
    }
    out += 'M';
    put_group(out, groups->partition);
    put_group(out, groups->name);
    put_group(out, groups->rd);
    put_group(out, groups->port);
    put_group(out, groups->svc);
    out += '\n';
  }
  std::cout << out;
  return std::cout.good() ? 0 : 1;
}
