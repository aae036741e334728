// What the reader tests share: a read reduced to its message, so that each case of a table is
// one line of text and expected message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "formats/record_reader.hpp"

namespace qarn::testing {

template <class R>
using Reader = ReadResult<R> (*)(std::string_view);

// The message of a failed read, which must be placed, or "(read)".
template <class R>
std::string message_of(Reader<R> read, std::string_view text) {
  auto result = read(text);
  if (result) return "(read)";
  EXPECT_TRUE(result.error().placed) << text;
  return result.error().message;
}

struct Case {
  std::string text;
  std::string message;  // "(read)" when the text must be read
};

template <class R>
void expect_cases(Reader<R> read, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(message_of(read, c.text), c.message) << c.text;
}

}  // namespace qarn::testing
