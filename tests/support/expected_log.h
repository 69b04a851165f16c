#pragma once
// For a fixture or test that knowingly makes the game log an error (a player built without its
// templates, a boss with no save manager): the lines it expects are taken off the log and checked,
// and every other line still reaches stderr as usual, so an error nobody expected keeps showing
// in a passing run instead of drowning among the expected ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Log.h"

namespace test_support {

class ExpectedLog {
 public:
  // Each text must turn up in at least one line while this lives (unless Dismiss is called).
  explicit ExpectedLog(std::vector<std::string> expected) : expected_(std::move(expected)) {
    seen_.assign(expected_.size(), 0);
    previous_ = eng::ExchangeLogSink([this](eng::LogLevel level, std::string_view line) {
      {
        std::lock_guard lock(mutex_);
        bool wanted = false;
        for (size_t i = 0; i < expected_.size(); ++i)
          if (line.find(expected_[i]) != std::string_view::npos) {
            ++seen_[i];
            wanted = true;
          }
        if (wanted) return;
      }
      // Anything else goes where it went before: an outer capture, or stderr.
      if (previous_) {
        previous_(level, line);
        return;
      }
      std::fprintf(stderr, "%s%.*s\n", level == eng::LogLevel::kError ? "[error] " : "[info] ",
                   static_cast<int>(line.size()), line.data());
    });
  }
  ~ExpectedLog() {
    eng::SetLogSink(std::move(previous_));
    if (dismissed_) return;
    for (size_t i = 0; i < expected_.size(); ++i)
      EXPECT_GT(seen_[i], 0) << "expected a log line holding \"" << expected_[i] << "\"";
  }
  ExpectedLog(const ExpectedLog&) = delete;
  ExpectedLog& operator=(const ExpectedLog&) = delete;

  // How many lines held `text` so far (one of the expected texts).
  int Seen(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < expected_.size(); ++i)
      if (expected_[i] == text) return seen_[i];
    return 0;
  }
  // The moment the lines were expected at never came (the test ended first): check nothing.
  void Dismiss() { dismissed_ = true; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> expected_;
  std::vector<int> seen_;
  eng::LogSink previous_;
  bool dismissed_ = false;
};

}  // namespace test_support
