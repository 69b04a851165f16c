/*
 * Pins down the conversions between numbers and text, mainly through tables of input and exact
 * result. Parsing accepts the whole text or nothing, and reports a refusal as an empty optional
 * rather than as zero. The remaining tests send numbers to text and back, and cover the splitting,
 * replacing and URL escaping helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/platform/NumberText.h"

namespace {

// An expected nullopt means that the text must be refused.
struct IntCase {
  const char* text;
  std::optional<int> expected;
};

TEST(PlatformNumberText, ParseIntTable) {
  // Space is ignored at the ends but not between digits. 2147483647 is the largest int, and one
  // more is refused, not wrapped or clamped.
  const IntCase cases[] = {
      {"60", 60},
      {" 60", 60},
      {"60 ", 60},
      {"\t-7\n", -7},
      {"+5", 5},
      {"0", 0},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"60abc", std::nullopt},
      {"6 0", std::nullopt},
      {"1e3", std::nullopt},
      {"37.5", std::nullopt},
      {"2147483648", std::nullopt},
      {"0x10", std::nullopt},
      {"+-5", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eng::ParseInt(c.text), c.expected) << "parsing \"" << c.text << "\"";
}

struct FloatCase {
  const char* text;
  std::optional<float> expected;
};

TEST(PlatformNumberText, ParseFloatTable) {
  // Results are compared exactly. 1e39 is refused because the largest float is about 3.4e38, and
  // words such as nan and inf are refused although strtof would take them.
  const FloatCase cases[] = {
      {"60", 60.f},
      {" 60", 60.f},
      {"37.5", 37.5f},
      {"-2", -2.f},
      {"+0.25", 0.25f},
      {".5", 0.5f},
      {"1e3", 1000.f},
      {"1E-2", 0.01f},
      {"0.1", 0.1f},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {"37.5%", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"1e39", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1e", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eng::ParseFloat(c.text), c.expected) << "parsing \"" << c.text << "\"";
}

TEST(PlatformNumberText, FloatToTextTable) {
  // Seven significant digits are kept: 1234567 fits as it is, while 12345678 is rounded and takes
  // an exponent. Negative zero loses its sign.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {60.f, "60"},
      {37.5f, "37.5"},
      {0.1f, "0.1"},
      {0.f, "0"},
      {-0.f, "0"},
      {-2.25f, "-2.25"},
      {100.f, "100"},
      {1.f / 3, "0.3333333"},
      {123456.7f, "123456.7"},
      {1234567.f, "1234567"},
      {12345678.f, "1.234568e+07"},
      {0.0001f, "0.0001"},
      {1e-5f, "1e-05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eng::FloatToText(c.value), c.text) << c.value;
}

TEST(PlatformNumberText, FloatTextReadsBackAsTheSameSliderValue) {
  // The settings screen compares a stored slider text, parsed, against the slider value.
  for (int step = 0; step <= 1000; ++step) {
    float value = static_cast<float>(step) * 0.1f;
    auto back = eng::ParseFloat(eng::FloatToText(value));
    ASSERT_TRUE(back.has_value()) << eng::FloatToText(value);
    // Seven digits do not always restore the same float, so the tolerance is relative: about
    // 0.0001 at 100, and none at 0.
    EXPECT_NEAR(*back, value, std::abs(value) * 1e-6f) << eng::FloatToText(value);
  }
}

TEST(PlatformNumberText, IntToTextRoundTrips) {
  // The smallest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus applies.
  for (int value : {0, 7, -42, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(eng::ParseInt(eng::IntToText(value)), value);
  }
  EXPECT_EQ(eng::IntToText(-42), "-42");
}

TEST(PlatformNumberText, TextHelpers) {
  EXPECT_EQ(eng::ToUpper("u|f"), "U|F");
  EXPECT_EQ(eng::ToUpper("f1-ü"), "F1-ü");  // non-ASCII bytes left alone

  using Pieces = std::vector<std::string>;
  EXPECT_EQ(eng::Split("F|U", '|'), (Pieces{"F", "U"}));
  // Empty pieces are kept, also after a final separator, so three separators give four pieces.
  EXPECT_EQ(eng::Split("F||U|", '|'), (Pieces{"F", "", "U", ""}));
  EXPECT_EQ(eng::Split("", '|'), (Pieces{""}));
  EXPECT_EQ(eng::Split("F", '|'), (Pieces{"F"}));

  EXPECT_EQ(eng::ReplaceAll("[{\"a\":\"[x]\"}]", "[", ""), "{\"a\":\"x]\"}]");
  // Matches are taken from the left without overlap: the first two letters become b and the last
  // one stays.
  EXPECT_EQ(eng::ReplaceAll("aaa", "aa", "b"), "ba");
  // An empty search text changes nothing.
  EXPECT_EQ(eng::ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(eng::ReplaceAll("a+b", "+", "%20"), "a%20b");

  EXPECT_EQ(eng::EscapeURL("Tidelark feedback"), "Tidelark%20feedback");
  // Escaping works on bytes, so é becomes its two UTF-8 bytes, C3 and A9.
  EXPECT_EQ(eng::EscapeURL("a+b&c=d/é"), "a%2Bb%26c%3Dd%2F%C3%A9");
  EXPECT_EQ(eng::EscapeURL("Az09-._~"), "Az09-._~");
}

}  // namespace
