#pragma once

#include <stdexcept>
#include <string>

namespace pixelart {

// A fault in a text source, reported as "file:line: message" so an editor can jump to it.
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
        file_(file),
        line_(line) {}

  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

}  // namespace pixelart
