// Feeds arbitrary bytes to the readers of what the ad and analytics services take from outside:
// the configuration service's answer, a deployment file and the analytics queue file. None may
// crash, and what they accept must hold to the rules the game relies on.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"
#include "monetization/AnalyticsQueue.h"
#include "monetization/AppCoreData.h"
#include "monetization/MonetizationManager.h"

namespace {

using TavroMonetization::Config::AppCoreData;

const std::string& QueueFile() {
  static const std::string path = [] {
    auto folder = std::filesystem::temp_directory_path() /
                  ("tidelark-ads-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / "analytics.json").string();
  }();
  return path;
}

void CheckAnswer(const std::string& text) {
  eng::Prefs().DeleteAll();
  if (!TavroMonetization::MonetizationManager::StoreAdsData(false, 200, text)) {
    if (eng::Prefs().HasKey("IsAdsShow")) std::abort();  // refused, yet something was stored
    return;
  }
  std::string sequence = AppCoreData::AdSequence();
  if (eng::ToUpper(sequence) != sequence) std::abort();
  // A setting the answer lacks keeps what was stored (here: nothing).
  int shown = eng::Prefs().GetInt("IsAdsShow", 1);
  if (shown != 0 && shown != 1) std::abort();
  // "One in n" never lets every draw through, whatever the answer held.
  if (eng::Prefs().GetInt("AdsPriority", 3) < 1 || eng::Prefs().GetInt("RatePriority", 4) < 1)
    std::abort();
}

void CheckDeployment(const std::string& text) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return;
  std::string error;
  auto d = TavroMonetization::Config::ReadDeployment(json, error);
  if (!d) return;
  if (!d->configHost.empty() && !TavroMonetization::Config::IsPlainHost(d->configHost))
    std::abort();
  if (!d->analyticsUrl.empty() && d->analyticsUrl.rfind("https://", 0) != 0) std::abort();
}

void CheckQueue(const std::string& text) {
  if (!eng::WriteFileAtomic(QueueFile(), text)) return;
  TavroMonetization::AnalyticsQueue queue(QueueFile());
  std::size_t before = queue.pending();
  queue.RecordProgressionStart("1-1");
  queue.Flush();
  TavroMonetization::AnalyticsQueue reread(QueueFile());
  // A queue it read survives a write, the new event with it.
  std::size_t expected = std::min(before + 1, TavroMonetization::AnalyticsQueue::kMaxEvents);
  if (reread.pending() != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    eng::SetLogSink([](eng::LogLevel, std::string_view) {});
    eng::ResetPrefsForTests();  // no data folder: the preferences live in memory
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  CheckAnswer(text);
  CheckDeployment(text);
  CheckQueue(text);
  return 0;
}
