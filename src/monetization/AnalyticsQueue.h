#pragma once
// The analytics events waiting to be sent, kept in a small file in the data folder so a restart
// loses none: each event is written (atomically, from a thread of its own, so no frame waits on
// the disk) when recorded and removed only once the endpoint has taken the batch that held it.
// Sending is one POST at a time on the HTTP worker, polled frame by frame, with a growing pause
// after each failure. Events carry no personal data: what happened, when, the game's version and a
// random id the endpoint drops repeats by.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/BackgroundFileWriter.h"
#include "engine/platform/Http.h"

namespace TavroMonetization {

class AnalyticsQueue {
 public:
  static constexpr std::size_t kBatchSize = 20;
  static constexpr std::size_t kMaxEvents = 5000;
  // A queue file larger than this is not one the game wrote (kMaxEvents take about 0.75 MB).
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  // Reads the queue file at `path`: a missing file is an empty queue; a file that is too large or
  // not a queue is logged and kept aside as path.bad (older ones as .bad.1, .bad.2); events that
  // do not read are dropped one by one (a copy of the file is kept aside) and the rest stay; of a
  // queue longer than kMaxEvents the newest stay.
  explicit AnalyticsQueue(std::string path);

  void RecordProgressionStart(const std::string& progression);
  // Once per frame with real seconds; sends to `url` when set (https only).
  void Update(float seconds, const std::string& url, const eng::HttpOptions& options);

  std::size_t pending() const { return events_.size(); }
  bool sending() const { return request_ != nullptr; }
  int sentCount() const { return sent_; }
  int failures() const { return failures_; }
  const std::string& lastProgression() const { return lastProgression_; }
  const std::string& path() const { return path_; }
  // Waits until the file holds the queue as it is now.
  void Flush() const { writer_.Flush(); }

 private:
  struct Event {
    std::string id;
    std::string status;
    std::string progression;
    long long time = 0;
    std::string version;
  };
  void Load();
  void Write();
  void Finish();

  std::string path_;
  std::vector<Event> events_;
  std::unique_ptr<eng::HttpRequest> request_;
  std::size_t inFlight_ = 0;  // the first events_ that the request carries
  float retryIn_ = 0;
  int failures_ = 0;
  int sent_ = 0;
  std::string lastProgression_;
  mutable eng::BackgroundFileWriter writer_;  // waiting for it changes no state of the queue
};

}  // namespace TavroMonetization
