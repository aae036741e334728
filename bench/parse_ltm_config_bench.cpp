// Throughput of `parse_ltm_config` on the generated configuration (bench/gen_config.py), beside
// a memchr line count of the same text in the same run: the machine may be shared, and the
// ratio to the line count says more than a rate alone. Degenerate texts (lines of one brace,
// unclosed nesting, unclosed lists) are made here, 16 MB each, to show that no shape of text
// makes the walk slow.
//
// QARN_BENCH_CONFIG names the configuration of BM_MemchrLineCount and BM_ParseLtmConfig.
// QARN_BENCH_CONFIGS names several, separated by ':'; the i-th is measured by
// BM_MemchrLineCountFile/i and BM_ParseLtmConfigFile/i, so that one run with
// --benchmark_enable_random_interleaving spreads the machine's drift over every size and both
// measures alike: the ratios and the time per MB across sizes then come from the same minutes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "ltm/walker.hpp"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& configuration() {
  static const std::string text = [] {
    const char* path = std::getenv("QARN_BENCH_CONFIG");
    return read_file(path != nullptr ? path : QARN_BENCH_CONFIG);
  }();
  return text;
}

// The yardstick: the fastest thing that reads every byte of the text and knows its lines.
void count_lines(benchmark::State& state, const std::string& text) {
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

void BM_MemchrLineCount(benchmark::State& state) { count_lines(state, configuration()); }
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

// The texts of QARN_BENCH_CONFIGS; a deque, so that a registered benchmark's text never moves.
std::deque<std::string> listed_configurations;

void register_listed_configurations() {
  const char* list = std::getenv("QARN_BENCH_CONFIGS");
  if (list == nullptr) return;
  std::string_view rest(list);
  for (int index = 0; !rest.empty(); ++index) {
    const auto colon = rest.find(':');
    const std::string path(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    const std::string& text = listed_configurations.emplace_back(read_file(path.c_str()));
    const std::string number = std::to_string(index);
    benchmark::RegisterBenchmark(("BM_MemchrLineCountFile/" + number).c_str(),
                                 [&text](benchmark::State& state) { count_lines(state, text); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ParseLtmConfigFile/" + number).c_str(),
                                 [&text](benchmark::State& state) { walk(state, text); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_listed_configurations();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
