#include "ltm/grammar.hpp"

#include <gtest/gtest.h>

#include <string>

#include "grammar_test_support.hpp"
#include "reference_grammar.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;
using testing::join;

struct Case {
  std::string_view text;
  std::string_view value;     // the value as shown by the test, when the piece succeeds
  std::string_view expected;  // "ok|<rest>" or "error|<kind>|<input>" or "incomplete|<n>"
};

TEST(Literal, CompleteAndStreamingModes) {
  struct LiteralCase {
    std::string_view text;
    std::string_view complete;
    std::string_view streaming;
  };
  const LiteralCase cases[] = {
      {"ltm snatpool x", "ok| x", "ok| x"},
      {"ltm snatpool", "ok|", "ok|"},
      {"ltm snat", "error|Tag|ltm snat", "incomplete|4"},
      {"", "error|Tag|", "incomplete|12"},
      {"ltm pool p", "error|Tag|ltm pool p", "error|Tag|ltm pool p"},
      {"LTM snatpool", "error|Tag|LTM snatpool", "error|Tag|LTM snatpool"},
      {"ltm x", "error|Tag|ltm x", "error|Tag|ltm x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe_rest(parse_literal(c.text, "ltm snatpool")), c.complete);
    EXPECT_EQ(describe_rest(parse_literal_streaming(c.text, "ltm snatpool")), c.streaming);
  }
}

TEST(Scanning, RunsAndWhiteSpace) {
  // Only space, TAB, CR and LF are white space; form feed and the no-break space are not.
  EXPECT_EQ(skip_white_space(" \t\r\n x"), "x");
  EXPECT_EQ(skip_white_space("\fx"), "\fx");
  EXPECT_EQ(skip_white_space("\u00a0x"), "\u00a0x");
  EXPECT_EQ(describe_rest(parse_white_space1("x")), "error|MultiSpace|x");
  EXPECT_EQ(describe_rest(parse_white_space1("\n x")), "ok|x");
  EXPECT_EQ(describe_rest(take_till1("abc", CharSet{"}"})), "ok|");
  EXPECT_EQ(describe_rest(take_till1("}abc", CharSet{"}"})), "error|IsNot|}abc");
  EXPECT_EQ(describe_rest(take_while1("x", kBlanks)), "error|IsA|x");
  EXPECT_EQ(describe_rest(parse_digits("12a")), "ok|a");
  EXPECT_EQ(describe_rest(parse_digits("a")), "error|Digit|a");
  EXPECT_EQ(describe_rest(parse_char("a", '/')), "error|Char|a");
  EXPECT_EQ(describe_rest(parse_char("", '/')), "error|Char|");
}

// The word-at-a-time line-end scan against the byte scan it replaces: a line end (or a byte
// next to one in value) at every place of texts longer than a few words, bytes above 0x7f
// around it included, where a borrow of the word test would show first.
TEST(Scanning, LineEndMatchesTheByteScan) {
  const std::string fillers[] = {"a", "\x80", "\xff", "\x0b", "\x0c", "\x8a", "\x8d", "\x0e", "\x09"};
  for (const auto& filler : fillers) {
    for (std::size_t length = 0; length <= 20; ++length) {
      std::string base;
      for (std::size_t i = 0; i < length; ++i) base += filler;
      for (std::size_t at = 0; at <= length; ++at) {
        for (const char end : {'\n', '\r'}) {
          std::string text = base;
          if (at < length) text[at] = end;
          SCOPED_TRACE(::testing::PrintToString(text));
          EXPECT_EQ(line_end_offset(text), take_till(text, kLineEnds).value.size());
          if (at + 1 < length) text[at + 1] = end == '\n' ? '\r' : '\n';
          EXPECT_EQ(line_end_offset(text), take_till(text, kLineEnds).value.size());
        }
      }
    }
  }
}

TEST(Scanning, SixteenBitValues) {
  EXPECT_EQ(parse_u16_value("0"), 0);
  EXPECT_EQ(parse_u16_value("+7"), 7);
  EXPECT_EQ(parse_u16_value("007"), 7);
  EXPECT_EQ(parse_u16_value("65535"), 65535);
  EXPECT_EQ(parse_u16_value("0000065535"), 65535);
  for (const std::string_view bad : {"", "+", "++1", "-1", "65536", "99999999999999999999", "1 ", " 1",
                                     "1.5", "0x10", "abc", "\u0661"}) {
    EXPECT_EQ(parse_u16_value(bad), std::nullopt) << bad;
  }
}

TEST(KeyValueLine, ValueRunsRawToTheLineEnd) {
  const Case cases[] = {
      {"description  two words  \r\nnext", "two words  ", "ok|\r\nnext"},
      {"description 255.255.255.0", "255.255.255.0", "ok|"},
      {"description \"quoted\" {x}\n", "\"quoted\" {x}", "ok|\n"},
      {"description\t\tx\ny", "x", "ok|\ny"},
      {"description\n", "", "error|IsA|\n"},
      {"description   \n", "", "error|IsNot|\n"},
      {"description   ", "", "error|IsNot|"},
      {"description-x y", "", "error|IsA|-x y"},
      {"Description x", "", "error|Tag|Description x"},
      {" description x", "", "error|Tag| description x"},
      {"descr", "", "error|Tag|descr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_key_value_line(c.text, "description");
    EXPECT_EQ(describe_rest(r), c.expected);
    if (r) {
      EXPECT_EQ(r->value, c.value);
    }
  }
}

TEST(BraceLiterals, OpenersAndClosers) {
  EXPECT_EQ(describe_rest(parse_block_opener("\n  members {\n  a", "members")), "ok|a");
  EXPECT_EQ(describe_rest(parse_block_opener("members{}", "members")), "ok|}");
  EXPECT_EQ(describe_rest(parse_block_opener(" members x {", "members")), "error|Tag|x {");
  EXPECT_EQ(describe_rest(parse_block_close("\n }\n\nnext")), "ok|next");
  EXPECT_EQ(describe_rest(parse_block_close("  x }")), "error|Tag|x }");
  EXPECT_EQ(describe_rest(parse_list_close(" }")), "error|Tag| }");
  EXPECT_EQ(describe_rest(parse_list_close("} \n x")), "ok|x");
}

TEST(ListBlock, ItemsSeparatedByWhiteSpace) {
  const Case cases[] = {
      {"{ a \"b c\" d }", "[a][b c][d]", "ok|"},
      {"  {\n  a\n  b\n}\n next", "[a][b]", "ok|next"},
      {"{ a b }x", "[a][b]", "ok|x"},
      {"{ a}", "", "error|SeparatedList|}"},
      {"{ a b}", "", "error|SeparatedList|}"},
      {"{}", "", "ok|"},
      {"{ }", "", "ok|"},
      {"{\n}", "", "ok|"},
      // Two double quotes with nothing between them are a bare item of those two characters.
      {"{ \"\" }", "[\"\"]", "ok|"},
      // A quote that is not closed on its line falls back to a bare item that keeps it.
      {"{ \"a b }", "[\"a][b]", "ok|"},
      // A quote ends at CR as at LF, as in a `vlans`, `rules` or snat-pool members list.
      {"{ \"a\rb\" }", "[\"a][b\"]", "ok|"},
      {"{ \"a\r\nb\" }", "[\"a][b\"]", "ok|"},
      {"{ \"a}\" }", "[a}]", "ok|"},
      {"{ a{b }", "[a{b]", "ok|"},
      // A form feed is no white space: it begins the item.
      {"{\fa }", "[\fa]", "ok|"},
      {"{ a", "", "error|SeparatedList|"},
      {"{ a\n", "", "error|Tag|"},
      {"x { a }", "", "error|Tag|x { a }"},
      {"", "", "error|Tag|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_list_block(c.text);
    EXPECT_EQ(describe_rest(r), c.expected);
    if (r) {
      EXPECT_EQ(join(r->value), c.value);
    }
  }
}

TEST(ListItem, QuotedElseBare) {
  const Case cases[] = {
      {"\"a b\" c", "a b", "ok| c"},
      {"abc}", "abc", "ok|}"},
      {"\"\" x", "\"\"", "ok| x"},
      // Unclosed before the line ends (CR or LF): a bare item that keeps the quote.
      {"\"a\rb\" c", "\"a", "ok|\rb\" c"},
      {"\"a\nb\" c", "\"a", "ok|\nb\" c"},
      {"}", "", "error|IsNot|}"},
      {" a", "", "error|IsNot| a"},
      {"", "", "error|IsNot|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_list_item(c.text);
    EXPECT_EQ(describe_rest(r), c.expected);
    if (r) {
      EXPECT_EQ(r->value, c.value);
    }
  }
}

TEST(KeyValueBlock, PairsInTextOrder) {
  auto show = [](const ParseResult<std::vector<KeyValuePair>>& r) {
    std::string out;
    if (r) {
      for (const auto& [k, v] : r->value) out.append("(").append(k).append("=").append(v).append(")");
    }
    return out;
  };
  const Case cases[] = {
      {"fqdn { autopopulate enabled name example.com }", "(autopopulate=enabled)(name=example.com)", "ok|"},
      {"fqdn {\n  name a\n  interval\t3600\n}\n next", "(name=a)(interval=3600)", "ok|\n next"},
      {"fqdn {\n}", "", "ok|"},
      {"fqdn{}", "", "ok|"},
      {"fqdn { name x}", "(name=x)", "ok|"},
      // A key without a value ends the list before it; the block then misses its brace.
      {"fqdn { name }", "", "error|Tag|name }"},
      {"fqdn { a b name }", "", "error|Tag|name }"},
      // A line whose run stops at a "{" goes with that block, glued or not; a quoted value with
      // more than blanks after it on its line is no stretch, and the block's "}" cuts it short.
      {"fqdn {\n  e b{}\n  name a\n}", "(name=a)", "ok|"},
      {"fqdn {\n  e b{ x } c\n  name a\n}", "(name=a)", "ok|"},
      {"fqdn { e \"}\"}", "", "error|Tag|}\"}"},
      // A quote that opens no stretch is an ordinary character, of a key too.
      {"fqdn{\" a}", "(\"=a)", "ok|"},
      {" fqdn { }", "", "error|Tag| fqdn { }"},
      {"fqdn x", "", "error|Tag|x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = reference::parse_key_value_block(c.text, "fqdn");
    EXPECT_EQ(describe_rest(r), c.expected);
    EXPECT_EQ(show(r), c.value);
    // The library's reader hands over the same pairs where the block reads.
    std::vector<KeyValuePair> taken;
    const auto read = read_key_value_block(c.text, "fqdn", nullptr,
                                           [&](const KeyValuePair& pair) { taken.push_back(pair); });
    EXPECT_EQ(describe_rest(read), c.expected);
    if (read) {
      EXPECT_EQ(show(Parsed<std::vector<KeyValuePair>>{*read, taken}), c.value);
    }
  }
}

TEST(WordBlock, WordAndItemsThatRunOverSpaces) {
  const Case cases[] = {
      {"p1 {\n    a b\n    c\n}", "p1:[a b][c]", "ok|"},
      {"\n p1 {\n}\n x", "p1:", "ok|\n x"},
      {"p1 { }", "p1:", "ok|"},
      {"p1 { a }", "", "error|SeparatedList|}"},
      // A name glued to its block's brace ends before it; the brace alone is no name.
      {"p1{ {\n}", "p1:[{]", "ok|"},
      {"/Common/pol{ }", "/Common/pol:", "ok|"},
      // A name that begins with a quote is no bare name: its brace stays in it.
      {"\"k{ {\n}", "\"k{:", "ok|"},
      // A nested block ends the word block at its own closing brace.
      {"m {\n  k {\n    v 1\n  }\n}\n", "m:[k {][v 1]", "ok|\n}\n"},
      {"p1 x {\n}", "", "error|Tag|x {\n}"},
      {"{\n}", "", "error|Tag|}"},
      {"", "", "error|IsNot|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse_word_block(c.text);
    EXPECT_EQ(describe_rest(r), c.expected);
    if (r) {
      EXPECT_EQ(std::string(r->value.first) + ":" + join(r->value.second), c.value);
    }
  }
}

TEST(SkipAttributeLine, StopsAtBracesAndLineEnds) {
  EXPECT_EQ(describe_rest(reference::skip_attribute_line("  foo bar {")), "ok|{");
  EXPECT_EQ(describe_rest(reference::skip_attribute_line("\n  foo bar\n  next")), "ok|next");
  EXPECT_EQ(describe_rest(reference::skip_attribute_line("  }")), "error|IsNot|}");
  EXPECT_EQ(describe_rest(reference::skip_attribute_line("   ")), "error|IsNot|");
}

TEST(Repetition, NoProgressIsAnError) {
  auto nothing = [](std::string_view t) -> ParseResult<int> { return Parsed<int>{t, 0}; };
  int taken = 0;
  auto take = [&](int) { ++taken; };
  EXPECT_EQ(describe_rest(repeat0("abc", nothing, take)), "error|Many0|abc");
  EXPECT_EQ(describe_rest(repeat1("abc", nothing, take)), "error|Many1|abc");
  EXPECT_EQ(taken, 0);

  auto letter = [](std::string_view t) -> ParseResult<std::string_view> {
    if (t.empty() || t.front() == ' ') return parse_error(t, ParseErrorKind::IsNot);
    return Parsed<std::string_view>{t.substr(1), t.substr(0, 1)};
  };
  std::string seen;
  auto keep = [&](std::string_view v) { seen += v; };
  EXPECT_EQ(describe_rest(repeat0("ab c", letter, keep)), "ok| c");
  EXPECT_EQ(seen, "ab");
  EXPECT_EQ(describe_rest(repeat0(" c", letter, keep)), "ok| c");
  EXPECT_EQ(describe_rest(repeat1(" c", letter, keep)), "error|IsNot| c");

  // Incomplete passes through a repetition unchanged.
  auto streaming = [](std::string_view t) -> ParseResult<int> {
    auto r = parse_literal_streaming(t, "ab");
    if (!r) return std::unexpected(r.error());
    return Parsed<int>{*r, 1};
  };
  EXPECT_EQ(describe_rest(repeat0("aba", streaming, [](int) {})), "incomplete|1");
}

}  // namespace
}  // namespace tolvek
