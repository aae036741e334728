// What the fuzz targets share: the check that stops a run, the UTF-8 test that the readers'
// contract asks of their input, and the choice of a record class from the input's first byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "records/ltm_record.hpp"

namespace qarn::fuzz {

// A broken property is a finding: report it and abort, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  if (!detail.empty())
    std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

// The comparisons of a text's reading with the plain grammar's. A difference is a finding,
// unless QARN_FUZZ_DIFFERENCES names a folder: the input is then kept there (named by its hash)
// and the run goes on, so that a bounded run lists every difference it meets instead of
// stopping at the first; what decides them is read by hand. Crashes and sanitizer reports
// stop the run either way.
struct Comparison {
  bool same;
  const char* what;
};
inline void against_plain_grammar(std::string_view text, std::initializer_list<Comparison> all) {
  for (const auto& c : all) {
    if (c.same) continue;
    static const char* const folder = std::getenv("QARN_FUZZ_DIFFERENCES");
    if (folder == nullptr || *folder == '\0') fail(c.what);
    std::uint64_t hash = 14695981039346656037ull;
    for (const char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(hash));
    const std::string path = std::string(folder) + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return;
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. The text of a
// Python str, which is all the module ever hands to the readers, is always such text.
inline bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t length;
    unsigned low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += length;
  }
  return true;
}

// Calls `visit` with a default-constructed value of the record class that `selector` picks,
// so that one target reaches every record reader of its format. The digits "0" to "9" pick
// LTM, Partition, Virtual, Profile, Snat, Pool, PoolMember, MemberFqdn, SnatPool, DataGroup.
template <class Visit>
void with_record_class(std::uint8_t selector, Visit&& visit) {
  switch (static_cast<std::uint8_t>(selector - '0') % 10) {
    case 0: return visit(Ltm{});
    case 1: return visit(Partition{});
    case 2: return visit(Virtual{});
    case 3: return visit(Profile{});
    case 4: return visit(Snat{});
    case 5: return visit(Pool{});
    case 6: return visit(PoolMember{});
    case 7: return visit(MemberFqdn{});
    case 8: return visit(SnatPool{});
    default: return visit(DataGroup{});
  }
}

// The input split into the selector byte and the text after it.
struct Selected {
  std::uint8_t selector;
  std::string_view text;
};

inline bool split_selector(const std::uint8_t* data, std::size_t size, Selected& out) {
  if (size == 0) return false;
  out.selector = data[0];
  out.text = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  return true;
}

}  // namespace qarn::fuzz
