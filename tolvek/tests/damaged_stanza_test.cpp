// A damaged stanza costs at most itself: each case is a damaged text and a clean text that must
// read the same, with LF and with CRLF line ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grammar_test_support.hpp"
#include "reference_walk.hpp"
#include "ltm/data_group.hpp"
#include "ltm/partition.hpp"
#include "ltm/snat_pool.hpp"
#include "ltm/stanza_lines.hpp"
#include "ltm/walk_memo.hpp"
#include "ltm/walker.hpp"

namespace tolvek {
namespace {

using testing::describe_rest;

std::string with_crlf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct SameReading {
  std::string_view why;
  std::string damaged;
  std::string clean;
};

void expect_same_reading(const SameReading& c) {
  for (const bool crlf : {false, true}) {
    const std::string damaged = crlf ? with_crlf(c.damaged) : std::string(c.damaged);
    const std::string clean = crlf ? with_crlf(c.clean) : std::string(c.clean);
    SCOPED_TRACE(std::string(c.why) + (crlf ? " (CRLF)" : " (LF)"));
    const auto got = parse_ltm_config(damaged);
    const auto expected = parse_ltm_config(clean);
    ASSERT_TRUE(got && expected);
    EXPECT_TRUE(got->value == expected->value) << damaged;
  }
}

// The stanzas after a damaged one, as every case below has them.
constexpr std::string_view kAfter =
    "ltm pool /Common/B {\n    monitor m\n}\n"
    "ltm snatpool /Common/E {\n    members {\n        /Common/2.2.2.2\n    }\n}\n"
    "auth partition T {\n    default-route-domain 4\n}\n"
    "ltm data-group internal /Common/D {\n    records {\n        k { data v }\n    }\n"
    "    type string\n}\n"
    "ltm virtual /Common/V2 {\n    mask 2\n}\n";

std::string text(std::string_view before) { return std::string(before) + std::string(kAfter); }

// A quoted word is that whole stretch wherever a skipper takes a word: a line that begins with
// one is skipped whole, a block with a quoted header is one block.
TEST(DamagedStanza, QuotedWordsAreWords) {
  const std::string clean_vs = text("ltm virtual /Common/A {\n    mask 1\n}\n");
  const std::string clean_pool = text("ltm pool /Common/A {\n    monitor q\n}\n");
  const std::string clean_member = text(
      "ltm pool /Common/A {\n    members {\n        /Common/a:80 {\n            ratio 3\n"
      "        }\n    }\n}\n");
  const std::string clean_group = text(
      "ltm data-group internal /Common/A {\n    records {\n        a { }\n    }\n"
      "    type ip\n}\n");
  const std::string clean_partition = text("auth partition A {\n    description d\n}\n");
  const std::string clean_http = text("ltm pool /Common/p {\n    monitor /Common/http\n}\n");
  const SameReading cases[] = {
      {"virtual, brace and blank", text("ltm virtual /Common/A {\n    \"{ x\"\n    mask 1\n}\n"),
       clean_vs},
      {"virtual, glued brace", text("ltm virtual /Common/A {\n    \"a{ x\" y\n    mask 1\n}\n"),
       clean_vs},
      {"virtual, spaced brace", text("ltm virtual /Common/A {\n    \"a { x\" y\n    mask 1\n}\n"),
       clean_vs},
      {"virtual, quoted key", text("ltm virtual /Common/A {\n    \"k { x\" {\n        value y\n"
                                   "    }\n    mask 1\n}\n"),
       clean_vs},
      {"virtual, quote on the header line",
       text("ltm virtual /Common/A { \"{ x\"\n    mask 1\n}\n"), clean_vs},
      {"pool", text("ltm pool /Common/A {\n    \"{ x\" y\n    monitor q\n}\n"), clean_pool},
      {"pool, quoted key", text("ltm pool /Common/A {\n    \"k { x\" {\n        value \"}\"\n"
                                "    }\n    monitor q\n}\n"),
       clean_pool},
      {"member", text("ltm pool /Common/A {\n    members {\n        /Common/a:80 {\n"
                      "            \"a { x\" y\n            ratio 3\n        }\n    }\n}\n"),
       clean_member},
      {"data group", text("ltm data-group internal /Common/A {\n    \"{ x\"\n    records {\n"
                          "        a { }\n    }\n    \"k { x\" {\n        value y\n    }\n"
                          "    type ip\n}\n"),
       clean_group},
      {"partition", text("auth partition A {\n    \"a{ x\" y\n    description d\n}\n"),
       clean_partition},
      // An item of a flat block that the stanza skips: a quoted stretch in it is one unit, and
      // it ends at a line end, a CR alone included.
      // A block left open, as the skippers count its braces, leaves its stanza open: no object.
      {"flat block, quoted item",
       text("ltm pool /Common/p {\n    x {\n        \"q } r\" {{\n    }\n"
            "    monitor /Common/http\n}\n"),
       text("")},
      {"flat block, item before a CR",
       text("ltm pool /Common/p {\n    x {\n        a\r}\n    monitor /Common/http\n}\n"),
       clean_http},
      // A quote after a TAB begins a word.
      {"quote after a TAB", text("ltm pool /Common/p {\n    x\t\"{\"\n    monitor /Common/http\n}\n"),
       clean_http},
      // A word that begins with a brace heads no block, in the flat skipper either: the
      // stanza's closing brace stays its own.
      {"a brace line after a stanza", text("ltm pool /Common/A {\n    monitor q\n}\n{\n}\n"),
       clean_pool},
  };
  for (const auto& c : cases) expect_same_reading(c);
}

// A bare name glued to its block's brace ends before that brace.
TEST(DamagedStanza, NamesGluedToTheirBrace) {
  const SameReading cases[] = {
      {"member", "ltm pool /Common/p {\n    members {\n        /Common/a:80{\n"
                 "            ratio 3\n        }\n        /Common/b:80{ }\n    }\n}\n",
       "ltm pool /Common/p {\n    members {\n        /Common/a:80 {\n"
       "            ratio 3\n        }\n        /Common/b:80 { }\n    }\n}\n"},
      {"profiles, policies, persist",
       "ltm virtual /Common/v {\n    profiles {\n        /Common/tcp{ }\n"
       "        /Common/ssl{\n            context clientside\n        }\n    }\n"
       "    policies {\n        /Common/pol{ }\n    }\n    persist {\n        /Common/cookie{\n"
       "            default yes\n        }\n    }\n    rules {\n        /Common/r\n    }\n}\n",
       "ltm virtual /Common/v {\n    profiles {\n        /Common/tcp { }\n"
       "        /Common/ssl {\n            context clientside\n        }\n    }\n"
       "    policies {\n        /Common/pol { }\n    }\n    persist {\n        /Common/cookie {\n"
       "            default yes\n        }\n    }\n    rules {\n        /Common/r\n    }\n}\n"},
      {"data-group record", "ltm data-group internal /Common/d {\n    records {\n        k1{\n"
                            "            data v\n        }\n        k2{ }\n    }\n    type string\n}\n",
       "ltm data-group internal /Common/d {\n    records {\n        k1 {\n"
       "            data v\n        }\n        k2 { }\n    }\n    type string\n}\n"},
  };
  for (const auto& c : cases) expect_same_reading(c);

  // A quoted name keeps its rule, a brace glued to it included, whether its quote closes or not;
  // "{" alone is no name.
  const std::pair<std::string_view, std::string_view> quoted[] = {
      {"\"k{\" {", "k{"},
      {"\"abc{ {", "abc{"},
  };
  for (const auto& [line, name] : quoted) {
    const std::string group_text =
        "ltm data-group internal /Common/dg {\n    records {\n        " + std::string(line) +
        "\n            data x\n        }\n    }\n    type string\n}\n";
    const auto group = parse_ltm_data_group(group_text);
    ASSERT_TRUE(group) << line;
    ASSERT_EQ(group->value.records.size(), 1u) << line;
    EXPECT_EQ(group->value.records[0].first, name);
    EXPECT_EQ(group->value.type, "string") << line;
  }
  EXPECT_FALSE(parse_ltm_pool("ltm pool p {\n    members {\n        { {\n        }\n    }\n}\n")
                   ->value.members.empty());
  // A stanza header keeps its own rule.
  EXPECT_FALSE(parse_ltm_pool("ltm pool p{\n    monitor m\n}\n"));
}

// One brace left open, or a quote, costs only its own stanza: whatever it opens ends at the
// next stanza line, and a stanza still open there is dropped.
TEST(DamagedStanza, NothingRunsPastTheNextStanzaLine) {
  const std::string clean = std::string(kAfter);
  const SameReading cases[] = {
      {"virtual, x {", text("ltm virtual /Common/A {\n    x {\n    mask 1\n}\n"), clean},
      {"virtual, x{{", text("ltm virtual /Common/A {\n    x{{\n    mask 1\n}\n"), clean},
      {"virtual, {{", text("ltm virtual /Common/A {\n    {{\n    mask 1\n}\n"), clean},
      {"virtual, metadata", text("ltm virtual /Common/A {\n    metadata {\n        k {\n"
                                 "            value v\n    }\n    mask 1\n}\n"),
       clean},
      {"virtual, no closing brace", text("ltm virtual /Common/A {\n    mask 1\n"), clean},
      {"pool, open members", text("ltm pool /Common/A {\n    members {\n        m:80 {\n"
                                  "        }\n}\n"),
       clean},
      {"pool, x {", text("ltm pool /Common/A {\n    x {\n    monitor q\n}\n"), clean},
      {"snat pool, open members", text("ltm snatpool /Common/A {\n    members {\n        a\n}\n"),
       clean},
      {"data group, open record", text("ltm data-group internal /Common/A {\n    records {\n"
                                       "        k {\n            data v\n    }\n}\n"),
       clean},
      {"partition, x {", text("auth partition A {\n    x {\n}\n"), clean},
      // Between stanzas: the walk's word block and bare list stop there too.
      {"unknown block", text("x {\n    y\n"), clean},
      {"bare list", text("{\n    y\n"), clean},
      {"unknown stanza", text("ltm rule /Common/r {\n    when HTTP_REQUEST {\n        if { 1 } {\n"), clean},
      // An open quote in skipped text stops there, from any line.
      {"open quote", text("ltm pool /Common/A {\n    description \"moved\n    x \"a {\n}\n"),
       clean},
  };
  for (const auto& c : cases) expect_same_reading(c);

  // What a stanza line leaves as it is: unindented nested text, a line whose word after "ltm "
  // begins with a CR or a TAB, and quoted text over several lines whose lines begin with "ltm "
  // or "auth " without a word and a brace.
  const std::string clean_pool = "ltm pool /Common/p {\n    monitor /Common/http\n}\n";
  const SameReading left[] = {
      {"a word that begins with CR",
       "ltm pool /Common/p {\n    metadata {\nltm \rx { }\n    }\n    monitor /Common/http\n}\n",
       clean_pool},
      {"a word that begins with TAB",
       "ltm pool /Common/p {\n    metadata {\nltm \tx { }\n    }\n    monitor /Common/http\n}\n",
       clean_pool},
  };
  for (const auto& c : left) expect_same_reading(c);
  const auto kept = parse_ltm_pool(
      "ltm pool /Common/p {\n    metadata {\nauth {\n    value 1\n}\n    }\n"
      "    description \"moved from\nauth partition Old\nby ops\"\n    monitor m\n}\n");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->value.description, "\"moved from\nauth partition Old\nby ops\"");
  EXPECT_EQ(kept->value.monitor, "m");
}

// An open quote stops at a stanza header line even when blanks end that line, and a quote
// inside a word opens nothing, even in a line that the stanza loop takes whole.
TEST(DamagedStanza, QuotesThatOpenNothing) {
  const auto walked = parse_ltm_config(
      "ltm pool /Common/p {\n    foo \"abc\n}\nnet vlan /Common/q {\t\n    description \"x\"\n"
      "    monitor m\n}\nltm pool /Common/r {\t\n    description \"y\"\n}\n");
  ASSERT_TRUE(walked);
  ASSERT_EQ(walked->value.pools.size(), 2u);
  EXPECT_EQ(walked->value.pools[0].monitor, "");
  EXPECT_EQ(walked->value.pools[1].description, "\"y\"");
  // The "}" inside bar"x}" closes the pool, so the line after it is no attribute of the pool.
  const auto pool = parse_ltm_pool("ltm pool /Common/p {\n    foo bar\"x}\"\n    description d\n}\n");
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->value.description, "");
}

// A stanza still open at a stanza line fails there, with "Tag" and the text from that line on.
TEST(DamagedStanza, OpenStanzaFailsAtTheNextStanzaLine) {
  constexpr std::string_view kNext = "ltm pool /Common/n {\n}\n";
  const auto open = [&](std::string_view stanza) { return std::string(stanza) + std::string(kNext); };
  const std::string expected = "error|Tag|" + std::string(kNext);
  EXPECT_EQ(describe_rest(parse_ltm_virtual(open("ltm virtual v {\n    mask 1\n"))), expected);
  EXPECT_EQ(describe_rest(parse_ltm_virtual(open("ltm virtual v {\n"))), expected);
  EXPECT_EQ(describe_rest(parse_ltm_pool(open("ltm pool p {\n    x {\n    monitor m\n}\n"))),
            expected);
  // Where the old rule asked for more text, the stanza line answers.
  EXPECT_EQ(describe_rest(parse_ltm_snatpool(open("ltm snatpool s {\n    partition P\n"))),
            expected);
  EXPECT_EQ(describe_rest(parse_auth_partition(open("auth partition P {\n"))), expected);
  EXPECT_EQ(describe_rest(parse_ltm_data_group(open("ltm data-group internal d {\n    type ip\n"))),
            expected);
  // A stanza that fails before that line fails where it did, its record told of the whole text.
  EXPECT_EQ(describe_rest(parse_auth_partition(open("auth partition P {\n    default-route-domain x\n}\n"))),
            "error|Tag|default-route-domain x\n}\n" + std::string(kNext));
  // A closed stanza's rest runs over the whole text.
  EXPECT_EQ(describe_rest(parse_ltm_pool(open("ltm pool p {\n}\n"))), "ok|" + std::string(kNext));
}

TEST(StanzaLines, WhichLinesOpenAStanza) {
  struct Case {
    std::string_view line;
    bool opens;
  };
  const Case cases[] = {
      {"ltm pool /Common/B {", true},
      {"ltm node /Common/n { address 1.1.1.1 }", true},
      {"auth partition T {", true},
      {"ltm x{", true},
      {"ltm pool /Common/q {\t\r\n", true},
      {"ltm rule r { \"}\" }", true},
      {"ltm {", false},
      {"auth {", false},
      {"ltm  pool p {", false},
      {"ltm\tpool p {", false},
      {"ltm \rx { }", false},
      {"ltm \tx { }", false},
      {"ltmx pool p {", false},
      {"ltm pool p", false},
      {"ltm pool p\n{", false},
      {"auth partition Old", false},
      {"sys folder / {", false},
      {" ltm pool p {", false},
      {"LTM pool p {", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_stanza_line(c.line), c.opens) << c.line;
}

// The next stanza line after the first byte, found the same with and without a walk's memo
// and across the blocks of the fast scan.
TEST(StanzaLines, NextStanzaLine) {
  std::string text = "ltm pool a {\n";
  for (int i = 0; i < 40; ++i) text += "    ltm pool indented {\n    lt\n    auth x {\n";
  const std::size_t first = text.size();
  text += "ltm virtual v {\n}\nauth partition P {\n}\n";
  EXPECT_EQ(next_stanza_line(text), first);
  EXPECT_EQ(next_stanza_line(std::string_view(text).substr(first)), 18u);
  EXPECT_EQ(next_stanza_line("ltm pool a {\n"), 13u);
  EXPECT_EQ(next_stanza_line(""), 0u);
  WalkMemo memo(text);
  for (std::size_t at = 0; at <= text.size(); ++at) {
    const auto from = std::string_view(text).substr(at);
    ASSERT_EQ(next_stanza_line(from, &memo), next_stanza_line(from)) << at;
  }
  // A memo asked out of order still answers right.
  for (std::size_t at = text.size() + 1; at-- > 0;) {
    const auto from = std::string_view(text).substr(at);
    ASSERT_EQ(next_stanza_line(from, &memo), next_stanza_line(from)) << at;
  }
}

const char* form_name(LineScanForm form) {
  switch (form) {
    case LineScanForm::kBytes: return "bytes";
    case LineScanForm::kSse2: return "sse2";
    case LineScanForm::kAvx2: return "avx2";
  }
  return "?";
}

// Texts of every length up to a few blocks of the scan, most of their bytes the ones that the
// scan decides on: line feeds, the two letters, the words after them, and bytes that a vector
// compare may take for them (CR, NUL, bytes of 0x80 and above).
std::vector<std::string> scan_texts() {
  constexpr std::string_view kPieces[] = {
      "\n", "\n", "l", "a", "ltm ", "auth ", "\nltm pool p {", "\nauth partition P {\n", "\nltm",
      "\nauth", "\r\n", std::string_view("\0", 1), "\x80", "\xff", "\xea", "x", " ", "{", "}",
      "\t", "m", "u"};
  std::vector<std::string> texts;
  testing::XorShift next(0x2545f4914f6cdd1du);
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const auto size = next() % 400;
    while (text.size() < size) text += kPieces[next() % std::size(kPieces)];
    texts.push_back(std::move(text));
  }
  // A line that begins a stanza keyword at the very end, without its line feed.
  for (std::string_view tail : {"\nltm", "\nauth", "\nl", "\na", "\nltm x {", "\nauth p {"}) {
    for (std::size_t size = 0; size < 200; ++size) {
      std::string text(size, size % 3 == 0 ? '\n' : 'x');
      texts.push_back(text + std::string(tail));
    }
  }
  return texts;
}

// Every form of the stanza-line scan that this build holds, on this machine, finds the places
// and gives the answers of the byte-by-byte rule, from every offset within a block.
TEST(StanzaLines, EveryScanFormFollowsTheByteRule) {
  ASSERT_FALSE(line_scan_forms().empty());
  EXPECT_EQ(line_scan_forms().front(), LineScanForm::kBytes);
  EXPECT_EQ(line_scan_form(), line_scan_forms().back());
  const auto texts = scan_texts();
  // The rule, byte by byte: a line feed followed by one of the two letters.
  const auto begins = [](const char* at) {
    return at[0] == '\n' && (at[1] == 'l' || at[1] == 'a');
  };
  with_each_line_scan_form([&](LineScanForm form) {
    SCOPED_TRACE(form_name(form));
    for (const std::string& whole : texts) {
      for (std::size_t offset = 0; offset < kLineScanBytes && offset <= whole.size(); ++offset) {
        const std::string_view text = std::string_view(whole).substr(offset);
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
          if (begins(text.data() + i)) expected.push_back(i);
        std::vector<std::size_t> found;
        const auto end = visit_stanza_line_places(text, [&](std::size_t at) {
          found.push_back(at);
          return false;
        });
        ASSERT_EQ(end, std::string_view::npos);
        ASSERT_EQ(found, expected) << offset << ": " << text;
        // A visit that answers true ends the scan at that place.
        if (!expected.empty()) {
          const std::size_t stop = expected[expected.size() / 2];
          ASSERT_EQ(visit_stanza_line_places(text, [&](std::size_t at) { return at >= stop; }),
                    stop);
        }
        ASSERT_EQ(next_stanza_line(text), reference::plain_next_stanza_line(text))
            << offset << ": " << text;
      }
    }
  });
  EXPECT_EQ(line_scan_form(), line_scan_forms().back());

  // Each vector form's places of one block, bit for bit.
  const auto byte_places = [&](const char* at) {
    std::uint64_t places = 0;
    for (std::size_t i = 0; i < kLineScanBytes; ++i) places |= std::uint64_t{begins(at + i)} << i;
    return places;
  };
  for (const LineScanForm form : line_scan_forms()) {
    if (form == LineScanForm::kBytes) continue;
    SCOPED_TRACE(form_name(form));
    for (const std::string& text : texts) {
      for (std::size_t at = 0; at + kLineScanBytes < text.size(); ++at) {
        const char* const block = text.data() + at;
        std::uint64_t places = 0;
#if defined(TOLVEK_LINE_SCAN_SSE2)
        if (form == LineScanForm::kSse2) places = stanza_line_places_sse2(block);
#endif
#if defined(TOLVEK_LINE_SCAN_AVX2)
        if (form == LineScanForm::kAvx2) places = stanza_line_places_avx2(block);
#endif
        ASSERT_EQ(places, byte_places(block)) << at << ": " << text;
      }
    }
  }
  // A form that this machine does not run cannot be turned on.
  if (line_scan_forms().back() != LineScanForm::kAvx2) {
    EXPECT_FALSE(set_line_scan_form(LineScanForm::kAvx2));
  }
}

// The count notes the same stanza lines as the scan finds one after another, and none of a text
// that holds more than it keeps room for.
TEST(StanzaLines, NotedByTheCount) {
  std::string text = "ltm pool a {\n}\n";
  for (int i = 0; i < 300; ++i) {
    text += "ltm virtual /Common/v" + std::to_string(i) + " {\n    destination /Common/10.0.0.1:80\n";
    text += "    description \"a long enough text to keep the lines apart\"\n    mask 1\n}\n";
    text += i % 3 == 0 ? "auth {\n  ltm x {\n}\nltm node n { address 1.1.1.1 }\r\n" : "ltm rule r\n";
  }
  NotedStanzaLines noted;
  count_stanza_lines(text, &noted);
  ASSERT_TRUE(noted.complete);
  std::vector<const char*> scanned;
  for (std::string_view rest = text; !rest.empty();) {
    rest.remove_prefix(next_stanza_line(rest));
    if (!rest.empty()) scanned.push_back(rest.data());
  }
  EXPECT_EQ(noted.starts, scanned);

  std::string dense;
  for (int i = 0; i < 100; ++i) dense += "ltm a {\n";
  count_stanza_lines(dense, &noted);
  EXPECT_FALSE(noted.complete);
  EXPECT_TRUE(noted.starts.empty());
}

}  // namespace
}  // namespace tolvek
