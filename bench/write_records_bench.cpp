// Throughput of the record writers on the whole generated configuration (bench/gen_config.py):
// the configuration is parsed and converted once, then every iteration writes the whole `LTM`
// record in one form. The figure is output bytes per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/json_writer.hpp"
#include "formats/toml_writer.hpp"
#include "formats/yaml_writer.hpp"
#include "records/ltm_record.hpp"

namespace {

// Reads, parses and converts the configuration on the first call only, through a function-local
// static, so the cost stays out of every benchmark's timing. It gives null when the file is
// missing or empty or when ltm_from_text fails, and each benchmark then skips with a message.
const qarn::Ltm* configuration() {
  static const qarn::Ltm* ltm = []() -> const qarn::Ltm* {
    const char* path = std::getenv("QARN_BENCH_CONFIG");
    std::ifstream in(path != nullptr ? path : QARN_BENCH_CONFIG, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) return nullptr;
    auto parsed = qarn::ltm_from_text(text);
    if (!parsed) return nullptr;
    return new qarn::Ltm(std::move(*parsed));
  }();
  return ltm;
}

// Write takes the record and an output string and returns false on failure. Each iteration starts
// from an empty string, so the time includes growing that string.
template <auto Write>
void BM_Write(benchmark::State& state) {
  const qarn::Ltm* ltm = configuration();
  if (ltm == nullptr) {
    state.SkipWithError("no configuration: run bench/gen_config.py (or set QARN_BENCH_CONFIG)");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    if (!Write(*ltm, out)) {
      state.SkipWithError("the writer failed");
      return;
    }
    // Only the last iteration's size is kept, and it is multiplied by the iteration count: a 40 MB
    // text written 10 times counts as 400 MB.
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

// These adapters reduce each writer's result to a bool, so that BM_Write can take any of them as
// its template argument.
bool write_json(const qarn::Ltm& ltm, std::string& out) {
  return qarn::write_record_json(ltm, out).has_value();
}
bool write_toml(const qarn::Ltm& ltm, std::string& out) {
  return qarn::write_record_toml(ltm, out).has_value();
}
bool write_yaml(const qarn::Ltm& ltm, std::string& out) {
  return qarn::write_record_yaml(ltm, out).has_value();
}

BENCHMARK(BM_Write<write_json>)->Name("WriteLtmJson")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<write_toml>)->Name("WriteLtmToml")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<write_yaml>)->Name("WriteLtmYaml")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
