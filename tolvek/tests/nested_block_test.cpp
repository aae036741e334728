#include "entities/f5/ltm/nested_block.hpp"

#include <gtest/gtest.h>

#include <string>

#include "grammar_test_support.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;

TEST(NestedBlock, TakesOnlyBlocksThatHoldBlocks) {
  struct Case {
    std::string_view text;
    std::string_view expected;
    bool may_open;  // may_open_word_block on the text without its leading white space
  };
  const Case cases[] = {
      {"\n  metadata {\n    k {\n      v 1\n    }\n  }\n}", "ok|\n}", true},
      {"m{ a { } }x", "ok|x", true},
      {"m {{}}", "ok|", true},
      // Flat blocks are left to the flat skippers.
      {"metadata {\n  a b\n}\n", "error|Tag|{\n  a b\n}\n", true},
      {"m { }", "error|Tag|{ }", true},
      // A block that never closes is no block.
      {"m {\n  k {\n  }\n", "error|Tag|{\n  k {\n  }\n", true},
      {"m x {\n k { }\n}", "error|Tag|x {\n k { }\n}", false},
      {"{ a { } }", "error|IsNot|{ a { } }", false},
      {"} {\n k { }\n}", "error|IsNot|} {\n k { }\n}", true},
      {"vs-index 2\n", "error|Tag|2\n", false},
      {"", "error|IsNot|", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe_rest(skip_nested_block(c.text)), c.expected);
    EXPECT_EQ(may_open_word_block(skip_white_space(c.text)), c.may_open);
  }
}

TEST(NestedBlock, DeepNestingNeedsNoStack) {
  const std::size_t depth = 1'000'000;
  std::string text = "m ";
  text.append(depth, '{');
  text.append(depth, '}');
  text += " rest";
  EXPECT_EQ(describe_rest(skip_nested_block(text)), "ok| rest");
  text.pop_back();
  text.resize(text.size() - 6);  // one closing brace short
  EXPECT_EQ(describe_rest(skip_nested_block(text)).substr(0, 10), "error|Tag|");
}

}  // namespace
}  // namespace tolvek
