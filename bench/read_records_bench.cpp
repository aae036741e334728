// Throughput of the record readers, and of libyaml's own event loop as the floor under the
// YAML reader. Each benchmark reads one text named by an environment variable:
//   QARN_BENCH_JSON, QARN_BENCH_YAML, QARN_BENCH_TOML
// bench.py writes the module's own YAML of the generated configuration and runs the event loop
// on it; the readers' own benchmarks are for profiling by hand, with those variables set.
// A benchmark whose text is not given is skipped. The figure is input bytes per second of wall
// time, as bench.py times the module; the record read is destroyed outside the timing, as a
// caller would keep it.
#include <benchmark/benchmark.h>
#include <yaml.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/json_reader.hpp"
#include "formats/toml_parser.hpp"
#include "formats/toml_reader.hpp"
#include "formats/yaml_reader.hpp"

namespace {

const std::string* text_of(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr) return nullptr;
  std::ifstream in(path, std::ios::binary);
  auto* text = new std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text;
}

const std::string* json_text() {
  static const std::string* text = text_of("QARN_BENCH_JSON");
  return text;
}
const std::string* yaml_text() {
  static const std::string* text = text_of("QARN_BENCH_YAML");
  return text;
}
const std::string* toml_text() {
  static const std::string* text = text_of("QARN_BENCH_TOML");
  return text;
}

template <const std::string* (*Text)(), auto Read>
void BM_Read(benchmark::State& state) {
  const std::string* text = Text();
  if (text == nullptr) {
    state.SkipWithError("no text given");
    return;
  }
  for (auto _ : state) {
    auto read = Read(*text);
    if (!read) {
      state.SkipWithError(read.error().message.c_str());
      return;
    }
    state.PauseTiming();
    { auto dropped = std::move(read); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

// The TOML document alone, before any record is read from it.
void BM_ParseToml(benchmark::State& state) {
  const std::string* text = toml_text();
  if (text == nullptr) {
    state.SkipWithError("no text given");
    return;
  }
  for (auto _ : state) {
    auto document = qarn::toml::parse(*text);
    if (!document) {
      state.SkipWithError(document.error().message.c_str());
      return;
    }
    state.PauseTiming();
    { auto dropped = std::move(document); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

// libyaml's parser over the whole text, every event taken and freed, nothing kept: no YAML
// reader built on that parser can be faster.
void BM_YamlEventLoop(benchmark::State& state) {
  const std::string* text = yaml_text();
  if (text == nullptr) {
    state.SkipWithError("no text given");
    return;
  }
  std::int64_t events = 0;
  for (auto _ : state) {
    yaml_parser_t parser;
    if (yaml_parser_initialize(&parser) == 0) {
      state.SkipWithError("libyaml could not set up a parser");
      return;
    }
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text->data()),
                                 text->size());
    bool done = false;
    while (!done) {
      yaml_event_t event;
      if (yaml_parser_parse(&parser, &event) == 0) {
        yaml_parser_delete(&parser);
        state.SkipWithError("libyaml refused the text");
        return;
      }
      done = event.type == YAML_STREAM_END_EVENT;
      ++events;
      yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
  state.counters["events"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Read<json_text, qarn::read_record_json<qarn::Ltm>>)->Name("BM_ReadLtmJson")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read<toml_text, qarn::read_record_toml<qarn::Ltm>>)->Name("BM_ReadLtmToml")->Unit(benchmark::kMillisecond)->UseRealTime();
// The way every TOML text that the line-by-line way declines is read: the whole document, then
// the record from it.
BENCHMARK(BM_Read<toml_text, qarn::toml_ways::read_loaded<qarn::Ltm>>)->Name("BM_ReadLtmTomlLoaded")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseToml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read<yaml_text, qarn::read_record_yaml<qarn::Ltm>>)->Name("BM_ReadLtmYaml")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YamlEventLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
