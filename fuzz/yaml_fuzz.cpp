// The YAML record readers (format_fuzz.hpp).
#include "format_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qarn::fuzz::run_reader_target<qarn::fuzz::Yaml>(data, size);
}
