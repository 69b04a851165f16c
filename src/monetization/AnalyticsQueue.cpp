/*
 * Keeps progression events in memory and on disk until an HTTP endpoint accepts them. The
 * constructor loads the file, RecordProgressionStart appends, and Update, called each frame,
 * starts a POST or polls the running one and hands its result to Finish. The vector runs from
 * oldest to newest, and the first inFlight_ entries belong to the running request. Code that
 * removes events must therefore leave that front part alone until Finish has dealt with it.
 * Changes to the queue are followed by Write, which replaces the file's content as a whole.
 */
#include "monetization/AnalyticsQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/platform/AppInfo.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace TavroMonetization {

namespace {
// 64 random bits as 16 hex digits, zero-padded; the 17th char holds the terminator. The engine is
// seeded once per run.
std::string RandomId() {
  static std::mt19937_64 engine{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(engine()));
  return text;
}
}  // namespace

// path is copied into path_ before it is moved into the writer; this relies on path_ being
// declared ahead of writer_.
AnalyticsQueue::AnalyticsQueue(std::string path) : path_(path), writer_(std::move(path)) {
  Load();
}

void AnalyticsQueue::Load() {
  if (!eng::FileExists(path_)) return;
  auto setAside = [this](const std::string& why, bool keepOriginal) {
    std::string error;
    std::string aside = eng::KeepBadFile(path_, keepOriginal, &error);
    eng::LogError(
        "Analytics: " + path_ + " " + why + "; " +
        (aside.empty() ? "could not keep it aside (" + error + ")" : "kept a copy as " + aside));
  };
  std::vector<std::uint8_t> bytes;
  switch (eng::ReadFileCapped(path_, kMaxFileBytes, bytes)) {
    case eng::ReadStatus::Ok:
      break;
    case eng::ReadStatus::CannotRead:
      eng::LogError("Analytics: cannot read " + path_ + "; starting with an empty queue");
      return;
    case eng::ReadStatus::TooLarge:
      setAside("is larger than " + std::to_string(kMaxFileBytes) +
                   " bytes, starting with an empty queue",
               false);
      return;
  }
  // Parsing without exceptions: broken text gives a discarded value, which is no object and so
  // fails the next check.
  nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!json.is_object() || !json.contains("events") || !json["events"].is_array()) {
    setAside("is not a queue of events, starting with an empty queue", false);
    return;
  }
  std::size_t dropped = 0;
  for (const auto& e : json["events"]) {
    auto field = [&e](const char* key, std::string& out) {
      auto it = e.find(key);
      if (it == e.end() || !it->is_string()) return false;
      out = it->get<std::string>();
      return true;
    };
    Event event;
    auto time = e.is_object() ? e.find("time") : e.end();
    // The object test comes first, so field() is not run on an entry of another type. A fractional
    // time is refused as well.
    if (!e.is_object() || !field("id", event.id) || !field("progression", event.progression) ||
        !field("status", event.status) || !field("appVersion", event.version) || time == e.end() ||
        !time->is_number_integer()) {
      ++dropped;
      continue;
    }
    event.time = time->get<long long>();
    events_.push_back(std::move(event));
  }
  if (dropped > 0)
    setAside("holds " + std::to_string(dropped) + " event(s) that do not read, dropped; " +
                 std::to_string(events_.size()) + " kept",
             true);
  const bool trimmed = events_.size() > kMaxEvents;
  if (trimmed) {
    std::size_t extra = events_.size() - kMaxEvents;
    events_.erase(events_.begin(), events_.begin() + static_cast<long>(extra));
    eng::LogInfo("Analytics: " + path_ + " held more than " + std::to_string(kMaxEvents) +
                 " events; the oldest " + std::to_string(extra) + " are dropped");
  }
  // The file is rewritten only if loading changed the queue.
  if (dropped > 0 || trimmed) Write();
}

// Captures events_ by value, so later changes on the frame's thread cannot reach the text being
// made.
void AnalyticsQueue::Write() {
  // The worker makes the text from its own copy, so the frame only copies the queue.
  writer_.Write([events = events_]() {
    nlohmann::json list = nlohmann::json::array();
    for (const Event& e : events)
      list.push_back({{"id", e.id},
                      {"event", "progression"},
                      {"status", e.status},
                      {"progression", e.progression},
                      {"time", e.time},
                      {"appVersion", e.version}});
    nlohmann::json file = {{"events", std::move(list)}};
    return file.dump();
  });
}

void AnalyticsQueue::RecordProgressionStart(const std::string& progression) {
  Event event;
  event.id = RandomId();
  event.status = "start";
  event.progression = progression;
  event.time = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  event.version = eng::GetAppInfo().version;
  if (events_.size() >= kMaxEvents) {
    // Months offline: the oldest make room, the rest still goes out.
    std::size_t drop = events_.size() - kMaxEvents + 1;
    // Events in flight are never dropped, since Finish erases by count from the front. With 5000
    // events and 20 in flight, drop is 1 and the event at index 20 goes; the new one brings the
    // queue back to 5000.
    if (drop > events_.size() - inFlight_) drop = events_.size() - inFlight_;
    events_.erase(events_.begin() + static_cast<long>(inFlight_),
                  events_.begin() + static_cast<long>(inFlight_ + drop));
  }
  events_.push_back(std::move(event));
  lastProgression_ = progression;
  Write();
}

void AnalyticsQueue::Update(float seconds, const std::string& url,
                            const eng::HttpOptions& options) {
  if (std::string error = writer_.TakeError(); !error.empty())
    eng::LogError("Analytics: cannot write " + path_ + ": " + error);
  if (request_) {
    if (request_->IsDone()) Finish();
    return;
  }
  // Without an https address events simply stay queued. The retry pause below counts down only
  // while there is something to send.
  if (url.empty() || url.rfind("https://", 0) != 0 || events_.empty()) return;
  if (retryIn_ > 0) {
    retryIn_ -= seconds;
    if (retryIn_ > 0) return;
  }
  // Only marks the batch; the events stay in the queue and the file until accepted. If the game
  // stops in between, they go out again with the same ids.
  inFlight_ = std::min(events_.size(), kBatchSize);
  nlohmann::json batch = nlohmann::json::array();
  for (std::size_t i = 0; i < inFlight_; ++i) {
    const Event& e = events_[i];
    batch.push_back({{"id", e.id},
                     {"event", "progression"},
                     {"status", e.status},
                     {"progression", e.progression},
                     {"time", e.time},
                     {"appVersion", e.version}});
  }
  nlohmann::json body = {{"game", eng::GetAppInfo().identifier}, {"events", std::move(batch)}};
  request_ = eng::HttpRequest::Post(url, body.dump(), "application/json", options);
}

void AnalyticsQueue::Finish() {
  int code = request_->ResponseCode();
  // Any 2xx answer counts as accepted; the code must be read before the request is released.
  bool taken = !request_->NetworkError() && code >= 200 && code <= 299;
  request_.reset();
  if (taken) {
    events_.erase(events_.begin(), events_.begin() + static_cast<long>(inFlight_));
    sent_ += static_cast<int>(inFlight_);
    failures_ = 0;
    retryIn_ = 0;
    Write();
  } else {
    // 5 s, 10 s, 20 s ... at most 5 minutes between tries.
    ++failures_;
    // The first failure gives 5 * 1 = 5 s, the sixth 5 * 32 = 160 s, the seventh 5 * 64 = 320 s,
    // cut to 300. Capping the shift at 6 keeps it from overflowing after many failures.
    retryIn_ = std::min(300.0f, 5.0f * static_cast<float>(1 << std::min(failures_ - 1, 6)));
  }
  // Cleared on both paths: after a failure the same events are free to be batched again.
  inFlight_ = 0;
}

}  // namespace TavroMonetization
