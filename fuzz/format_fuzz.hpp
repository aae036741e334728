// The body of the three reader targets (JSON, YAML, TOML): the record class is picked by the
// first byte, the rest is read as that record in the target's format. A failed read has a
// UTF-8 message; a record read is taken by every writer, and written in each of the three
// formats and read back, it writes the same text again. The two ways of reading YAML, and the
// two of TOML, are held together on every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/csv_writer.hpp"
#include "formats/json_reader.hpp"
#include "formats/json_writer.hpp"
#include "formats/toml_reader.hpp"
#include "formats/toml_writer.hpp"
#include "formats/yaml_reader.hpp"
#include "formats/yaml_writer.hpp"
#include "fuzz_support.hpp"

namespace qarn::fuzz {

struct Json {
  static constexpr const char* name = "JSON";
  template <class R>
  static ReadResult<R> read(const R&, std::string_view text) { return read_record_json<R>(text); }
  template <class R>
  static auto write(const R& record, std::string& out) { return write_record_json(record, out); }
};
struct Yaml {
  static constexpr const char* name = "YAML";
  template <class R>
  static ReadResult<R> read(const R&, std::string_view text) { return read_record_yaml<R>(text); }
  template <class R>
  static auto write(const R& record, std::string& out) { return write_record_yaml(record, out); }
  // Where the streaming way reads a record, the loading way reads the same one.
  template <class R>
  static void check_ways(const R&, std::string_view text) {
    auto streamed = yaml_ways::read_streaming<R>(text);
    if (!streamed) return;
    auto loaded = yaml_ways::read_loaded<R>(text);
    check(loaded && *loaded == *streamed, "the two ways of reading YAML give different records", text);
  }
};
struct Toml {
  static constexpr const char* name = "TOML";
  template <class R>
  static ReadResult<R> read(const R&, std::string_view text) { return read_record_toml<R>(text); }
  template <class R>
  static auto write(const R& record, std::string& out) { return write_record_toml(record, out); }
  // Where the streaming way reads a record, the loading way reads the same one.
  template <class R>
  static void check_ways(const R&, std::string_view text) {
    auto streamed = toml_ways::read_streaming<R>(text);
    if (!streamed) return;
    auto loaded = toml_ways::read_loaded<R>(text);
    check(loaded && *loaded == *streamed, "the two ways of reading TOML give different records", text);
  }
};

template <class F, class R>
std::string written(const R& record) {
  std::string text;
  auto result = F::write(record, text);
  if (!result) fail("a writer refused a record that was read", F::name);
  check(is_valid_utf8(text), "a writer's text is not UTF-8", F::name);
  return text;
}

template <class F, class R>
R read_back(const R& tag, const std::string& text) {
  auto back = F::read(tag, text);
  if (!back) fail("a written text does not read back", text + "\n" + back.error().message);
  return std::move(*back);
}

// Written in format F and read back in F, the record writes the same text again and reads as
// the same record. The first write may normalise: the write rules leave out a value that
// stands for the default ("Common", " round-robin ", a blank monitor), which reads back as the
// default itself; after that nothing may change.
template <class F, class R>
void check_round_trip(const R& record) {
  const std::string first = written<F>(record);
  const R once = read_back<F>(record, first);
  const std::string second = written<F>(once);
  check(first == second, "a record read back writes another text", first + "\n" + second);
  check(read_back<F>(record, second) == once, "a record read back twice differs", second);
}

template <class Format>
int run_reader_target(const std::uint8_t* data, std::size_t size) {
  Selected input;
  if (!split_selector(data, size, input) || !is_valid_utf8(input.text)) return 0;
  with_record_class(input.selector, [&](const auto& tag) {
    auto read = Format::read(tag, input.text);
    if constexpr (requires { Format::check_ways(tag, input.text); }) Format::check_ways(tag, input.text);
    if (!read) {
      check(is_valid_utf8(read.error().message), "a message is not UTF-8", read.error().message);
      return;
    }
    check_round_trip<Json>(*read);
    check_round_trip<Yaml>(*read);
    check_round_trip<Toml>(*read);
    // CSV may refuse a record (lists, maps and nested records have no cell), but not fail
    // otherwise.
    std::string csv;
    if (write_record_csv(*read, csv)) check(is_valid_utf8(csv), "the CSV text is not UTF-8");
  });
  return 0;
}

}  // namespace qarn::fuzz
