/*
 * Every message goes through Write, which holds one mutex while it calls the current sink or, with
 * none set, prints to stderr. ExchangeLogSink swaps the sink under that same mutex, and LogCapture
 * builds on it: it installs itself when created and restores the earlier sink when destroyed.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <utility>

namespace eng {
namespace {
std::mutex g_logMutex;
LogSink g_sink;

const char* Prefix(LogLevel level) {
  return level == LogLevel::kError ? "[error] " : "[info] ";
}

void Write(LogLevel level, std::string_view line) {
  // The lock is held during the sink call, so a sink must not log or change the sink itself: the
  // mutex is not recursive.
  std::lock_guard lock(g_logMutex);
  if (g_sink) {
    g_sink(level, line);
    return;
  }
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}
}  // namespace

void LogInfo(std::string_view line) {
  Write(LogLevel::kInfo, line);
}
void LogError(std::string_view line) {
  Write(LogLevel::kError, line);
}

void SetLogSink(LogSink sink) {
  ExchangeLogSink(std::move(sink));
}

LogSink ExchangeLogSink(LogSink sink) {
  std::lock_guard lock(g_logMutex);
  std::swap(g_sink, sink);
  return sink;
}

LogCapture::LogCapture() {
  previous_ = ExchangeLogSink([this](LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(Prefix(level)).append(line));
  });
}

LogCapture::~LogCapture() {
  // Captures must end in reverse order of creation, or an outer one is put back after it has died.
  SetLogSink(std::move(previous_));
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace eng
