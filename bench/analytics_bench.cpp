// What the analytics queue costs the frame that records an event (or drops a sent batch) when
// the queue is full: the frame hands a copy of the queue to the writer's thread, which turns it
// into text and writes it crash-safely. The second figure is that thread's share, which no frame
// waits for.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/Files.h"
#include "monetization/AnalyticsQueue.h"

namespace {
namespace fs = std::filesystem;

std::string FullQueueFile() {
  fs::path folder = fs::temp_directory_path() / ("tidelark-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::string path = (folder / "analytics.json").string();
  nlohmann::json events = nlohmann::json::array();
  for (std::size_t i = 0; i < TavroMonetization::AnalyticsQueue::kMaxEvents; ++i)
    events.push_back({{"id", std::to_string(1000000000000000ull + i)},
                      {"event", "progression"},
                      {"status", "start"},
                      {"progression", "1-1"},
                      {"time", 1700000000},
                      {"appVersion", "0.1.0"}});
  eng::WriteFileAtomic(path, nlohmann::json{{"events", events}}.dump());
  return path;
}

// The frame's part: the copy handed over.
void BM_AnalyticsRecordOnAFullQueue(benchmark::State& state) {
  std::string path = FullQueueFile();
  TavroMonetization::AnalyticsQueue queue(path);
  for (auto _ : state)
    queue.RecordProgressionStart("1-1");
  queue.Flush();  // after the timed loop
  fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK(BM_AnalyticsRecordOnAFullQueue)->Unit(benchmark::kMicrosecond);

// The writer thread's part for each such change: text and a crash-safe write.
void BM_AnalyticsRecordAndWriteAFullQueue(benchmark::State& state) {
  std::string path = FullQueueFile();
  TavroMonetization::AnalyticsQueue queue(path);
  for (auto _ : state) {
    queue.RecordProgressionStart("1-1");
    queue.Flush();
  }
  fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK(BM_AnalyticsRecordAndWriteAFullQueue)->Unit(benchmark::kMillisecond);

}  // namespace
