// The TOML record readers (format_fuzz.hpp), and under them the document parser: it either
// fails at a place inside the text, with a message that renders, or gives items whose spans
// lie inside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format_fuzz.hpp"
#include "formats/toml_parser.hpp"

namespace {

using namespace qarn;

bool inside(toml::Span span, std::string_view text) {
  return span.start <= span.end && span.end <= text.size();
}

void check_items(const toml::Document& document) {
  const std::string_view text = document.text();
  // An explicit stack: the parser's nesting limit bounds arrays and inline tables, but not
  // the depth of tables made by dotted keys and headers.
  std::vector<const toml::Node*> pending{&document.root()};
  while (!pending.empty()) {
    const toml::Node& node = *pending.back();
    pending.pop_back();
    if (node.span()) fuzz::check(inside(*node.span(), text), "an item's span leaves the text");
    fuzz::check(inside(node.key_span(), text), "a key's span leaves the text");
    if (node.kind() == toml::Kind::string)
      fuzz::check(fuzz::is_valid_utf8(node.string()), "a string is not UTF-8");
    if (node.is_table_like() || node.is_array_like()) {
      std::uint32_t count = 0;
      for (const toml::Node& child : document.children(node)) {
        pending.push_back(&child);
        ++count;
      }
      fuzz::check(count == node.size(), "a container's size differs from its children");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Selected input;
  if (!fuzz::split_selector(data, size, input) || !fuzz::is_valid_utf8(input.text)) return 0;
  auto document = toml::parse(input.text);
  if (!document) {
    const auto& error = document.error();
    fuzz::check(inside(error.span, input.text), "the error's span leaves the text");
    const std::string shown = toml::render_error(input.text, error.span, error.message);
    fuzz::check(fuzz::is_valid_utf8(shown), "the rendered error is not UTF-8", shown);
    return 0;
  }
  check_items(*document);
  return fuzz::run_reader_target<fuzz::Toml>(data, size);
}
