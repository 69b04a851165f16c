/*
 * Loads a file into one string and supplies the line splitting and blank trimming that text
 * parsing builds on.
 */
#include "pixelart/TextFile.h"

#include <fstream>
#include <sstream>

#include "pixelart/SourceError.h"

namespace pixelart {

std::string readTextFile(const std::string& path) {
  // Binary mode passes '\r' through untouched, which splitLines then removes.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path, 0, "cannot open file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  // A final newline adds no empty last line: "a\nb\n" gives two lines.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace pixelart
