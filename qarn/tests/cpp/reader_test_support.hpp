// What the reader tests share: a read reduced to its message, so that each case of a table is
// one line of text and expected message.
#pragma once

#include <gtest/gtest.h>

#include <optional>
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

// What one text gave through a reader's two ways.
struct WaysOutcome {
  bool streamed = false;  // the streaming way read a record
  bool loaded = false;    // the loading way read a record
};

// A reader with a streaming way beside its loading way: where the streaming way gives a record,
// the loading way gives the same one, and the entry point gives what the loading way gives, the
// record or the exact message.
template <class R>
WaysOutcome expect_ways_agree(Streamed<R> (*streaming)(std::string_view),
                              Reader<R> loading, Reader<R> entry, const std::string& text) {
  const auto fast = streaming(text);
  const auto plain = loading(text);
  const auto read = entry(text);
  if (fast) {
    EXPECT_TRUE(plain) << text << "\n" << plain.error().message;
    if (plain) {
      EXPECT_EQ(*fast, *plain) << text;
    }
  }
  EXPECT_EQ(read.has_value(), plain.has_value()) << text;
  if (read && plain) {
    EXPECT_EQ(*read, *plain) << text;
  } else if (!read && !plain) {
    EXPECT_EQ(read.error().message, plain.error().message) << text;
  }
  return {fast.has_value(), plain.has_value()};
}

}  // namespace qarn::testing
