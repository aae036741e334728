#include "ltm/unread_text.hpp"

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
      // The header is the whole word up to white space; a word that ends in "{" opens its
      // block at that brace (which the walker's own word-block rule does not take).
      {"m{ a { } }x", "ok|x", false},
      {"a{b {\n k { }\n}x", "ok|x", true},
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
    EXPECT_EQ(describe_rest(skip_block(c.text, /*need_inner=*/true)), c.expected);
    EXPECT_EQ(may_open_word_block(skip_white_space(c.text)), c.may_open);
  }
}

// A header glued to its brace opens the block at that brace, as if a blank stood before it, in
// the nested and the flat skipper alike; a word that begins with a brace is no such header.
TEST(NestedBlock, HeaderGluedToItsBrace) {
  struct Case {
    std::string_view text;
    std::string_view nested;  // skip_block, needing an inner block
    std::string_view flat;    // skip_flat_block
    bool may_open;            // may_open_skipped_block, after the leading white space
  };
  const Case cases[] = {
      {"  metadata{\n    k { }\n  }\n  monitor m\n}", "ok|\n  monitor m\n}",
       "error|SeparatedList|}\n  }\n  monitor m\n}", true},
      {"metadata{\r\n    k { }\r\n}\r\nx", "ok|\r\nx", "error|SeparatedList|}\r\n}\r\nx", true},
      {"x{\n  a b\n}\nratio 3", "error|Tag|{\n  a b\n}\nratio 3", "ok|\nratio 3", true},
      // An empty block glued into a word is that word's block, wherever it stands in the word.
      {"x{}y", "error|Tag|{}y", "ok|y", true},
      {"x{}}\nratio 3", "error|Tag|{}}\nratio 3", "ok|}\nratio 3", true},
      // A first "{" that opens more than an empty block leaves the word no header.
      {"n{{}\n}", "error|Tag|}", "error|Tag|}", false},
      {"x{ }\ny", "error|Tag|{ }\ny", "ok|\ny", true},
      // Only the last brace of the word opens the block; a blank and a brace after it are body.
      {"a{b{ {\n k { }\n}\n}x", "ok|x", "error|SeparatedList|}\n}\n}x", true},
      {"s{{ {}}\nx", "ok|\nx", "error|SeparatedList|}}\nx", true},
      // A word that does not end in "{" keeps the header rule of a word followed by white space.
      {"s{{}}\nx", "error|Tag|x", "error|Tag|x", false},
      {"e} {{{{}}}}\nx", "ok|\nx", "error|SeparatedList|}}}}\nx", true},
      // A brace that begins the word is no header.
      {"{{\n a\n}", "error|IsNot|{{\n a\n}", "error|IsNot|{{\n a\n}", false},
      {"}{\n}\nx", "error|IsNot|}{\n}\nx", "error|IsNot|}{\n}\nx", false},
      {"}\n{\n}\n", "error|IsNot|}\n{\n}\n", "error|IsNot|}\n{\n}\n", false},
      // A glued block that never closes is no block.
      {"metadata{\n  k { }\n", "error|Tag|{\n  k { }\n", "error|SeparatedList|}\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe_rest(skip_block(c.text, /*need_inner=*/true)), c.nested);
    EXPECT_EQ(describe_rest(skip_flat_block(c.text)), c.flat);
    EXPECT_EQ(may_open_skipped_block(skip_white_space(c.text)), c.may_open);
  }
  // The walker's own rule is the one of a word followed by white space.
  EXPECT_FALSE(may_open_word_block("metadata{\n  k { }\n}"));
}

// Quoted text is one unit: its braces count for nothing, and a block that holds one is taken
// even when it holds no other block. A quote opens only at the start of a word and only when a
// closing quote follows before the next stanza header.
TEST(NestedBlock, QuotedTextIsOneUnit) {
  struct Case {
    std::string_view text;
    std::string_view nested;   // skip_block, needing an inner block
    std::string_view unknown;  // skip_unknown_line
  };
  const Case cases[] = {
      {"m {\n v \"a { b\"\n}\n}", "ok|\n}", "ok|{\n v \"a { b\"\n}\n}"},
      {"m {\n v \"a } b\"\n}x", "ok|x", "ok|{\n v \"a } b\"\n}x"},
      {"m {\n v \"a \\\" } b\"\n}x", "ok|x", "ok|{\n v \"a \\\" } b\"\n}x"},
      {"d \"web { primary\"\n}", "error|Tag|\"web { primary\"\n}", "ok|}"},
      {"d \"two\nlines {\"\n}", "error|Tag|\"two\nlines {\"\n}", "ok|}"},
      // Inside a word a quote is an ordinary character: an inch mark, or the end of the
      // second line of a multi-line text.
      {"note 5\"\n}", "error|Tag|5\"\n}", "ok|}"},
      {"second\"\n}", "error|Tag|}", "ok|}"},
      // No closing quote, or only one beyond a stanza header: the quote is ordinary.
      {"d \"open {\n}", "error|Tag|\"open {\n}", "ok|{\n}"},
      {"d \"open {\n}\nltm pool p {\n d \"x\"\n}", "error|Tag|\"open {\n}\nltm pool p {\n d \"x\"\n}",
       "ok|{\n}\nltm pool p {\n d \"x\"\n}"},
      {"m {\n k { }\n v \"a\n}\nltm pool p {\n}\"\n", "ok|\nltm pool p {\n}\"\n",
       "ok|{\n k { }\n v \"a\n}\nltm pool p {\n}\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe_rest(skip_block(c.text, /*need_inner=*/true)), c.nested);
    EXPECT_EQ(describe_rest(skip_unknown_line(c.text)), c.unknown);
  }
  EXPECT_EQ(quoted_stretch_end("\"a\\\"b\" c", 0), 6u);
  EXPECT_EQ(quoted_stretch_end("\"a\n  ltm pool p {\n\"", 0), 19u);  // indented: no header
  EXPECT_EQ(quoted_stretch_end("\"a\r\nltm pool p { \r\n\"", 0), std::string_view::npos);
  // Any header line ends a stretch, blanks before its line end or not.
  EXPECT_EQ(quoted_stretch_end("\"a\nsys x {\t\n\"", 0), std::string_view::npos);
  EXPECT_EQ(quoted_stretch_end("\"a\r\nsys x { \r\n\"", 0), std::string_view::npos);
  // A stanza line ends it even when it does not end in "{".
  EXPECT_EQ(quoted_stretch_end("\"a\nltm node n { address 1.1.1.1 }\n\"", 0), std::string_view::npos);
  EXPECT_EQ(quoted_stretch_end("\"a\\\"", 0), std::string_view::npos);
}

TEST(NestedBlock, DeepNestingNeedsNoStack) {
  const std::size_t depth = 1'000'000;
  std::string text = "m ";
  text.append(depth, '{');
  text.append(depth, '}');
  text += " rest";
  EXPECT_EQ(describe_rest(skip_block(text, /*need_inner=*/true)), "ok| rest");
  text.pop_back();
  text.resize(text.size() - 6);  // one closing brace short
  EXPECT_EQ(describe_rest(skip_block(text, /*need_inner=*/true)).substr(0, 10), "error|Tag|");
}

// The text of a case as it stands inside a block, at the start of a line: what the skippers
// look back at.
std::string_view inside_a_block(std::string& holder, std::string_view text) {
  holder = "{\n" + std::string(text);
  return std::string_view(holder).substr(2);
}

// What no rule reads, taken whole: a comment line (its braces and quotes count for nothing), a
// block under a header with or without inner blocks, a block without a header that begins its
// line, else the line up to a brace. A "}" and a brace that nothing closes are refused.
TEST(UnreadText, EachShapeTakenWhole) {
  struct Case {
    std::string_view text;
    std::string_view expected;  // skip_unread_line
    std::string_view blocks;    // the rest after skip_unread_blocks
  };
  const Case cases[] = {
      {"# old {\n  next", "ok|next", "next"},
      {"#\"open\r\nnext", "ok|next", "next"},
      {"zzb { zzq }\nnext", "ok|\nnext", "next"},
      {"zzb {\n  zzq zzr\n}\nnext", "ok|\nnext", "next"},
      {"zzb {\n  zzc {\n    zzq zzr\n  }\n}\nnext", "ok|\nnext", "next"},
      {"zzb {\n  # x }\n}\nnext", "ok|\nnext", "next"},
      {"\"k { x\" { v }\nnext", "ok|\nnext", "next"},
      {"{ a { b } }\nnext", "ok|\nnext", "next"},
      {"zzk zzv\nnext", "ok|next", "zzk zzv\nnext"},
      {"zzb zzc {\n  zzq\n}\nnext", "ok|next", "next"},
      // Among items, a line of several words goes with the block that its last word opens, on
      // its line or beyond; a "{" glued to more than a "}", or to a word that begins with a
      // quote, opens none there.
      {"zzk zzv { }\nnext", "ok|next", "next"},
      {"zzk zzv{}\nnext", "ok|next", "next"},
      {"zzk zzv {x}\nnext", "ok|next", "zzk zzv {x}\nnext"},
      {"zzk \"zzv\" { }\nnext", "ok|next", "next"},
      {"zzk \"zzv{ }\nnext", "ok|next", "zzk \"zzv{ }\nnext"},
      {"zzb{}\nnext", "ok|\nnext", "next"},
      // Items are read on their line: a quote closed only on a later line heads no block there.
      {"\" }\r\"{ }\n}", "ok|\n}", "\" }\r\"{ }\n}"},
      {"zzk\n}", "ok|}", "zzk\n}"},
      {"zzk zzv }", "ok|}", "zzk zzv }"},
      {"}", "error|IsNot|}", "}"},
      {"zzb {\n  zzq\n", "ok|{\n  zzq\n", "zzb {\n  zzq\n"},
      {"", "error|IsNot|", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string holder;
    const auto text = inside_a_block(holder, c.text);
    EXPECT_EQ(describe_rest(skip_unread_line(text)), c.expected);
    EXPECT_EQ(skip_unread_blocks(text), c.blocks);
  }
  // Not first on its line, a "#" begins no comment, and a brace list there is no block.
  const std::string mid = "{ # x }\n";
  EXPECT_FALSE(skip_comment_line(std::string_view(mid).substr(2)));
  const std::string list = "vlans { a}\n";
  EXPECT_EQ(describe_rest(skip_unread_line(std::string_view(list).substr(6))), "error|IsNot|{ a}\n");
}

// An entry whose "}" stands on the line of its "{" is read from the body between them.
TEST(UnreadText, OneLineBody) {
  struct Case {
    std::string_view after_open;
    std::string_view body;  // "-" when the entry is not on one line
    std::string_view rest;
  };
  const Case cases[] = {
      {" address 10.0.0.1 }\nx", " address 10.0.0.1", "\nx"},
      {" }", "", ""},
      {"}}", "", "}"},
      {" context clientside\t}  y", " context clientside", "  y"},
      {" fqdn { name x } }\n", " fqdn { name x }", "\n"},
      {" description \"a } b\" }", " description \"a } b\"", ""},
      {" description \"a } b }", " description \"a", " b }"},
      {" fqdn { name x }\n}", "-", ""},
      {"\n  address 1\n}", "-", ""},
      {" address 1", "-", ""},
      {" address 1\r\n}", "-", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after_open);
    const auto one = one_line_body(c.after_open);
    if (c.body == "-") {
      EXPECT_FALSE(one);
      continue;
    }
    ASSERT_TRUE(one);
    EXPECT_EQ(one->body, c.body);
    EXPECT_EQ(one->rest, c.rest);
  }
}

// The items of a stanza body's lists and pairs skip comment lines and blocks; a key/value block
// also skips whole lines that read as no pair, but not a line that a brace cuts short.
TEST(UnreadText, ListsAndPairsSkipWhatIsNoItem) {
  struct ListCase {
    std::string_view text;
    std::string_view items;  // joined by "," or the outcome of a failure
  };
  const ListCase lists[] = {
      {"{\n  a\n  # b {\n  zzb { zzq }\n  c\n  zzb {\n    d\n  }\n}\n", "a,c"},
      {"{\n  a\n  {\n    x\n  }\n}", "a"},
      {"{ a b }", "a,b"},
      {"{ /Common/vlan_a}", "error|SeparatedList|}"},
      {"{\n  a\n  # last\n}", "a"},
  };
  for (const auto& c : lists) {
    SCOPED_TRACE(c.text);
    std::string holder;
    const auto r = parse_body_list_block(inside_a_block(holder, c.text));
    std::string shown;
    if (r) {
      for (const auto item : r->value) {
        if (!shown.empty()) shown += ',';
        shown += item;
      }
    } else {
      shown = testing::describe_error(r.error());
    }
    EXPECT_EQ(shown, c.items);
  }
  struct PairCase {
    std::string_view text;
    std::string_view pairs;
  };
  const PairCase pairs[] = {
      {"fqdn {\n  # old {\n  name a\n  zzk\n  zzb { zzq }\n  autopopulate enabled\n  zzk\n}",
       "(name=a)(autopopulate=enabled)|ok|"},
      {"fqdn { name }", "|error|Tag|name }"},
      // A line is read whole or not at all: the pair before the key without its value is never
      // handed over.
      {"fqdn { a b name }", "|error|Tag|name }"},
      {"fqdn {\n  a b name\n  name c\n}", "(name=c)|ok|"},
      // A quoted value with only blanks after it is its whole stretch; with more after it, the
      // run up to white space, and a line that then does not read whole is skipped.
      {"fqdn {\n  name \"a b\"  \n  autopopulate \"x\" y\n}", "(name=\"a b\")|ok|"},
  };
  for (const auto& c : pairs) {
    SCOPED_TRACE(c.text);
    std::string holder;
    std::string shown;
    const auto r = read_key_value_block(inside_a_block(holder, c.text), "fqdn", nullptr,
                                        [&](const KeyValuePair& pair) {
                                          shown.append("(").append(pair.first).append("=");
                                          shown.append(pair.second).append(")");
                                        });
    EXPECT_EQ(shown + "|" + describe_rest(r), c.pairs);
  }
}

}  // namespace
}  // namespace tolvek
