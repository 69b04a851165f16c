#pragma once
// Numbers to text and back, the same on every device whatever its language settings, and the
// small text helpers the game's menus and web calls use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Decimal text of an int or float, surrounded by optional spaces, with an optional sign.
// Empty text, trailing garbage, out-of-range values, NaN and infinity give nothing.
// ParseFloat takes "37.5", "-2", ".5", "1e3"; never "1,5" and never hex.
std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

std::string IntToText(long long value);
// At most 7 significant digits, no trailing zeros: 60 -> "60", 37.5 -> "37.5", 0.1f -> "0.1".
// Very large or small values use an exponent ("1e+07"); -0 gives "0".
std::string FloatToText(float value);

// ASCII upper case; other bytes (UTF-8) pass through.
std::string ToUpper(std::string_view text);
// Pieces between each `separator`; empty pieces count, so "F||U" gives three and "" gives one.
std::vector<std::string> Split(std::string_view text, char separator);
// Every occurrence of `from` replaced by `to`, scanning left to right; an empty `from` changes
// nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Percent-encodes everything except letters, digits and "-._~", so the text can sit in a URL
// query; a space becomes "%20", never "+" (mail clients show "+" literally).
std::string EscapeURL(std::string_view text);

}  // namespace eng
