// Microbenchmark of one out-shuffle with its listing line, for a short and the largest deck.
#include <benchmark/benchmark.h>

#include "deck.h"
#include "text_stream.h"

namespace {

/// Takes every block and keeps none of it.
class NullSink : public faro::ByteSink {
 public:
  bool write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    bytes += size;
    return true;
  }
  std::size_t bytes = 0;
};

void BM_OutShuffle(benchmark::State& state) {
  NullSink sink;
  faro::TextOutput out(sink, faro::Buffering::kBlocks);
  faro::Deck deck;
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::size_t size = faro::listing_size(n);
  out.end_line(faro::reset_deck(deck, n, out.begin_line(size)));
  for (auto _ : state) out.end_line(faro::out_shuffle(deck, out.begin_line(size)));
  out.flush();
  state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
}
BENCHMARK(BM_OutShuffle)->Arg(52)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
