// The pool-member destination reader on any bytes: a success holds a dotted address of four
// digit runs taken from the text, a port that is not empty, and a rest that is a suffix.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ltm/destination.hpp"
#include "fuzz_support.hpp"

namespace {

// Compares addresses, not contents, so an equal string held elsewhere fails. An empty part whose
// start is text's end passes.
bool inside(std::string_view part, std::string_view text) {
  return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
}

bool is_dotted_quad(std::string_view address) {
  int groups = 0;
  std::size_t digits = 0;
  for (const char c : address) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && digits > 0) {
      ++groups;
      digits = 0;
    } else {
      return false;
    }
  }
  return groups == 3 && digits > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qarn::fuzz::check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = tolvek::parse_member_destination(text);
  // Any refusal is allowed except Incomplete, because the reader is given the whole input.
  if (!read) {
    check(read.error().outcome != tolvek::ParseOutcome::Incomplete,
          "the destination reader asked for more text");
    return 0;
  }
  const auto& destination = read->value;
  // The rest must end exactly where the input ends.
  check(inside(read->rest, text) && read->rest.data() + read->rest.size() == text.data() + text.size(),
        "the rest is not a suffix of the text");
  check(inside(destination.address, text) && is_dotted_quad(destination.address),
        "the address is not a dotted quad of the text");
  if (destination.partition)
    check(inside(*destination.partition, text) && !destination.partition->empty() &&
              destination.partition->find_first_of("/:%") == std::string_view::npos,
          "the partition is not a plain part of the text");
  // When there is no port, only blanks and line ends may follow the address.
  if (destination.port) check(inside(*destination.port, text) && !destination.port->empty(),
                              "the port is empty or not part of the text");
  else
    check(read->rest.find_first_not_of(" \t\r\n") == std::string_view::npos,
          "a destination without port leaves text behind");
  return 0;
}
