#pragma once

#include <string>
#include <vector>

namespace pixelart {

// Reads a whole text file; throws SourceError (line 0) when it cannot be opened.
std::string readTextFile(const std::string& path);

// Splits text into lines, dropping a trailing '\r' so files saved on Windows read the same.
std::vector<std::string> splitLines(const std::string& text);

// Removes leading and trailing blanks.
std::string trim(const std::string& s);

}  // namespace pixelart
