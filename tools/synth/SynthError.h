#pragma once

#include <stdexcept>
#include <string>

namespace synth {

// A fault in a parameter file, reported as "file:line: message".
class SynthError : public std::runtime_error {
 public:
  SynthError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

}  // namespace synth
