// Text signatures known at compile time: "full_path($self, default_partition:str=None)".
//
// One literal per method gives everything the interpreter and our argument errors need: the
// method's name, whether it has a receiver, its parameter names, which of them are optional,
// and the doc text (the signature followed by "\n--\n\n"). Nothing here includes Python.h.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qarn::binding {

// A string literal usable as a template argument: `method<"val($self)", val>`.
template <std::size_t N>
struct Text {
  char chars[N]{};
  consteval Text(const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = literal[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

struct Parameter {
  std::string_view name;
  bool optional = false;  // written with a default ("=None"); absent means None
};

namespace detail {

// Plain index loops: the sanitizer build's null checks keep the library's pointer-based
// string_view searches out of constant evaluation.
constexpr std::size_t find_char(std::string_view s, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

constexpr bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

constexpr std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
  while (!s.empty() && s[s.size() - 1] == ' ') s.remove_suffix(1);
  return s;
}

// The text between the parentheses; the whole signature must be "name(...)".
constexpr std::string_view parameter_list(std::string_view sig) {
  const auto open = find_char(sig, '(');
  if (open == std::string_view::npos || sig.empty() || sig[sig.size() - 1] != ')') throw "a text signature is name(...)";
  return sig.substr(open + 1, sig.size() - open - 2);
}

// Calls `each` with every entry of the parameter list, "$self" included.
template <class F>
constexpr void for_each_entry(std::string_view sig, F each) {
  std::string_view rest = parameter_list(sig);
  if (trim_blanks(rest).empty()) return;
  while (true) {
    const auto comma = find_char(rest, ',');
    each(trim_blanks(rest.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    rest.remove_prefix(comma + 1);
  }
}

constexpr bool has_self(std::string_view sig) {
  bool found = false;
  for_each_entry(sig, [&](std::string_view entry) { found = found || same(entry, "$self"); });
  return found;
}

constexpr std::size_t count_parameters(std::string_view sig) {
  std::size_t count = 0;
  for_each_entry(sig, [&](std::string_view entry) { count += !same(entry, "$self"); });
  return count;
}

}  // namespace detail

// Everything read from one text signature; `Sig` stays the single source of truth.
template <Text Sig>
struct Signature {
  static constexpr std::string_view text = Sig.view();
  static constexpr std::string_view name = text.substr(0, detail::find_char(text, '('));
  static constexpr bool has_self = detail::has_self(text);
  static constexpr std::size_t count = detail::count_parameters(text);

  static constexpr std::array<Parameter, count> parameters = [] {
    std::array<Parameter, count> out{};
    std::size_t i = 0;
    bool first = true;
    bool seen_optional = false;
    detail::for_each_entry(text, [&](std::string_view entry) {
      const bool self = detail::same(entry, "$self");
      if (self && !first) throw "$self must come first";
      first = false;
      if (self) return;
      if (entry.empty() || entry[0] == '*' || entry[0] == '/') throw "only plain parameters are supported";
      const auto colon = detail::find_char(entry, ':');
      const auto equals = detail::find_char(entry, '=');
      const auto end = colon < equals ? colon : equals;
      const bool optional = equals != std::string_view::npos;
      if (seen_optional && !optional) throw "a required parameter follows an optional one";
      seen_optional = seen_optional || optional;
      out[i++] = {detail::trim_blanks(entry.substr(0, end)), optional};
    });
    return out;
  }();

  static constexpr std::size_t required = [] {
    std::size_t n = 0;
    for (const auto& p : parameters) n += !p.optional;
    return n;
  }();

  // Null-terminated copies for the interpreter's tables.
  static constexpr auto c_name = [] {
    std::array<char, name.size() + 1> out{};
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = name[i];
    return out;
  }();
  static constexpr auto doc = [] {
    constexpr std::string_view tail = "\n--\n\n";
    std::array<char, text.size() + tail.size() + 1> out{};
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = text[i];
    for (std::size_t i = 0; i < tail.size(); ++i) out[text.size() + i] = tail[i];
    return out;
  }();
};

// Joins texts known at compile time into one null-terminated array.
template <const std::string_view&... Parts>
struct Joined {
  static constexpr auto value = [] {
    std::array<char, (Parts.size() + ... + 0) + 1> out{};
    std::size_t at = 0;
    ((void)[&] {
      for (char c : Parts) out[at++] = c;
    }(), ...);
    return out;
  }();
};

}  // namespace qarn::binding
