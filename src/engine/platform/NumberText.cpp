/*
 * Converts numbers and text with from_chars and to_chars, which ignore the locale, so a decimal
 * point never turns into a comma. Both parsers trim the text, drop one leading plus and then
 * accept it only if the conversion used every remaining character. The text helpers work on single
 * bytes and return new strings, leaving their input untouched.
 */
#include "engine/platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace eng {
namespace {
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// from_chars takes "-" but not "+"; players' and level designers' text may have either.
std::string_view DropPlus(std::string_view text) {
  // A plus followed by another sign stays, so "+-5" is still refused by from_chars instead of
  // being read as -5. A lone "+" stays too and fails the same way.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  return text;
}
}  // namespace

std::optional<int> ParseInt(std::string_view text) {
  text = DropPlus(Trim(text));
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing end with the end of the text refuses "12abc", where parsing stops at the "a"; a
  // value too large for int sets ec instead.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> ParseFloat(std::string_view text) {
  text = DropPlus(Trim(text));
  float value = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars also reads the words "inf" and "nan" without an error, so they are refused here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string IntToText(long long value) {
  // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator, so
  // the string is built from the range up to end.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string FloatToText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Negative zero compares equal to 0, so it loses its sign here.
  if (value == 0) return "0";
  char buffer[32];
  // %g-style with 7 digits already drops trailing zeros and a bare decimal point.
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  return std::string(buffer, end);
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    // For "F||U" the separators at 1 and 2 give "F" and an empty piece, then the rest from 3 gives
    // "U".
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    // The search resumes after the match in the source text, so inserted text is never scanned
    // again: "aaa" with "aa" replaced by "b" gives "ba".
    std::size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string EscapeURL(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (char c : text) {
    // The unsigned copy keeps the table index within 0 to 15 where char is signed: byte 0xC3 gives
    // 12 and 3, so "%C3".
    auto byte = static_cast<unsigned char>(c);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

}  // namespace eng
