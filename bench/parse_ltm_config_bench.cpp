// Throughput of `parse_ltm_config` on the generated configuration (bench/gen_config.py), beside
// a memchr line count of the same text in the same run: the machine may be shared, and the
// ratio to the line count says more than a rate alone. Degenerate texts (lines of one brace,
// unclosed nesting, unclosed lists) are made here, 16 MB each, to show that no shape of text
// makes the walk slow.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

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

// The yardstick: the fastest thing that reads every byte of the text and knows its lines.
void BM_MemchrLineCount(benchmark::State& state) {
  const std::string& text = configuration();
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(nl) + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_MemchrLineCount)->Unit(benchmark::kMillisecond);

void walk(benchmark::State& state, const std::string& text) {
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

void BM_ParseLtmConfig(benchmark::State& state) { walk(state, configuration()); }
BENCHMARK(BM_ParseLtmConfig)->Unit(benchmark::kMillisecond);

// 16 MB of `unit` after `head`.
std::string degenerate(std::string_view head, std::string_view unit) {
  constexpr std::size_t kSize = 16'000'000;
  std::string text(head);
  text.reserve(kSize + unit.size());
  while (text.size() + unit.size() <= kSize) text += unit;
  return text;
}

#define DEGENERATE(name, head, unit)                           \
  void BM_Degenerate_##name(benchmark::State& state) {         \
    static const std::string text = degenerate(head, unit);    \
    walk(state, text);                                         \
  }                                                            \
  BENCHMARK(BM_Degenerate_##name)->Unit(benchmark::kMillisecond)

DEGENERATE(OpenBraceLines, "", "{\n");
DEGENERATE(CloseBraceLines, "", "}\n");
DEGENERATE(WordLines, "", "x\n");
DEGENERATE(UnclosedNesting, "", "a {\n");
DEGENERATE(UnclosedWordLists, "", "vlans { a b c\n");
DEGENERATE(UnclosedBareLists, "", "{ a b c\n");
DEGENERATE(UnclosedMembers, "ltm pool /Common/p {\n    members {\n", "m {\n");
DEGENERATE(UnclosedVirtualLists, "", "ltm virtual /Common/v {\n    vlans {\n");

}  // namespace

BENCHMARK_MAIN();
