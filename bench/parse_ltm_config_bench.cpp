// Throughput of `parse_ltm_config` on the generated configuration (bench/gen_config.py).
// The text is read once; every iteration walks all of it and the figure is bytes per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "entities/f5/ltm/walker.hpp"

namespace {

const std::string& configuration() {
  static const std::string text = [] {
    const char* path = std::getenv("QARN_BENCH_CONFIG");
    std::ifstream in(path != nullptr ? path : QARN_BENCH_CONFIG, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return text;
}

void BM_ParseLtmConfig(benchmark::State& state) {
  const std::string& text = configuration();
  if (text.empty()) {
    state.SkipWithError("no configuration: run bench/gen_config.py (or set QARN_BENCH_CONFIG)");
    return;
  }
  std::size_t stanzas = 0;
  for (auto _ : state) {
    auto result = tolvek::parse_ltm_config(text);
    if (!result) {
      state.SkipWithError("parse_ltm_config failed");
      return;
    }
    stanzas = result->value.virtual_servers.size() + result->value.pools.size() +
              result->value.snat_pools.size() + result->value.data_groups.size() +
              result->value.partitions.size();
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["stanzas"] = static_cast<double>(stanzas);
}
BENCHMARK(BM_ParseLtmConfig)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
