#pragma once
// One-line log messages for players' bug reports and for developers. Thread-safe.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { kInfo, kError };

// Writes "[info] line" or "[error] line" to stderr (or to the sink, when one is set).
void LogInfo(std::string_view line);
void LogError(std::string_view line);

// Sends every line to `sink` instead of stderr (a headless trace, a test); empty restores stderr.
// The sink may be called from any thread, one call at a time.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);
// As SetLogSink, and gives back the sink it replaces, so a capture can put it back.
LogSink ExchangeLogSink(LogSink sink);

// For tests: collects the lines logged while it lives, each with its level prefix, and puts back
// the sink it replaced (stderr, or an outer capture) when it goes.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  // True when some captured line contains `text`.
  bool Contains(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  LogSink previous_;
};

}  // namespace eng
