// Helpers that turn grammar outcomes into short comparable texts, so that each case of a table
// is one line: "ok|<rest>" or "error|<kind>|<input>" or "incomplete|<needed>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ltm/grammar.hpp"

namespace tolvek::testing {

// The generator of the tables that generate their cases: the same cases on every run.
class XorShift {
 public:
  explicit XorShift(std::uint64_t seed) : state_(seed) {}
  std::uint64_t operator()() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

 private:
  std::uint64_t state_;
};

inline std::string describe_error(const ParseError& e) {
  switch (e.outcome) {
    case ParseOutcome::Incomplete:
      return "incomplete|" + (e.needed ? std::to_string(*e.needed) : std::string("?"));
    case ParseOutcome::Error:
      return "error|" + std::string(parse_error_kind_name(e.record.code)) + "|" + std::string(e.record.input);
    case ParseOutcome::Failure:
      return "failure|" + std::string(parse_error_kind_name(e.record.code)) + "|" + std::string(e.record.input);
  }
  return "?";
}

template <class T>
std::string describe_rest(const ParseResult<T>& r) {
  return r ? "ok|" + std::string(r->rest) : describe_error(r.error());
}

inline std::string describe_rest(const SkipResult& r) {
  return r ? "ok|" + std::string(*r) : describe_error(r.error());
}

inline std::string join(const std::vector<std::string_view>& items) {
  std::string out;
  for (const auto item : items) {
    out += '[';
    out += item;
    out += ']';
  }
  return out;
}

}  // namespace tolvek::testing
