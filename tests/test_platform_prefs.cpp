#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"

namespace {

class PlatformPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tidelark-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/prefs.json";
  }
  void TearDown() override {
    eng::ResetPrefsForTests();
    std::filesystem::remove_all(folder_);
  }

  std::string folder_;
  std::string path_;
};

TEST_F(PlatformPreferences, ValuesSurviveARestart) {
  {
    eng::Preferences prefs(folder_);
    prefs.SetInt("IsAdsShow", 0);
    prefs.SetInt("AdsPriority", -3);
    prefs.SetFloat("jumpPosX", -120.25f);
    prefs.SetFloat("jumpPosY", 0.1f);
    prefs.SetString("AdSequence", "U|F");
    prefs.SetString("sliderValue", "");
    prefs.SetString("note", "line\n\"quoted\" ü");
    ASSERT_TRUE(prefs.Save());
  }
  eng::Preferences again(folder_);
  EXPECT_EQ(again.GetInt("IsAdsShow", 1), 0);
  EXPECT_EQ(again.GetInt("AdsPriority", 3), -3);
  EXPECT_EQ(again.GetFloat("jumpPosX"), -120.25f);
  EXPECT_EQ(again.GetFloat("jumpPosY"), 0.1f) << "floats must read back bit for bit";
  EXPECT_EQ(again.GetString("AdSequence", "F|U"), "U|F");
  EXPECT_TRUE(again.HasKey("sliderValue")) << "an empty string is a stored value";
  EXPECT_EQ(again.GetString("sliderValue", "x"), "");
  EXPECT_EQ(again.GetString("note"), "line\n\"quoted\" ü");
}

TEST_F(PlatformPreferences, DefaultsForAbsentKeysAndForAnotherType) {
  eng::Preferences prefs(folder_);
  EXPECT_EQ(prefs.GetInt("IsAdsShow", 1), 1);
  EXPECT_EQ(prefs.GetString("AdSequence", "F|U"), "F|U");
  EXPECT_FALSE(prefs.HasKey("IsAdsShow"));

  prefs.SetInt("buttonDefault", 1);
  prefs.SetFloat("sliderStart", 60);
  EXPECT_EQ(prefs.GetFloat("buttonDefault", 7.5f), 7.5f) << "an int key read as float";
  EXPECT_EQ(prefs.GetString("buttonDefault", "d"), "d");
  EXPECT_EQ(prefs.GetInt("sliderStart", 4), 4) << "a float key read as int";

  // Setting another type replaces the value.
  prefs.SetString("buttonDefault", "1");
  EXPECT_EQ(prefs.GetInt("buttonDefault", 0), 0);
  EXPECT_EQ(prefs.GetString("buttonDefault"), "1");
}

TEST_F(PlatformPreferences, DeleteAndUnsavedChanges) {
  {
    eng::Preferences prefs(folder_);
    prefs.SetInt("IsAppRated", 1);
    prefs.SetInt("vitalityCount", 3);
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("vitalityCount");
    EXPECT_FALSE(prefs.HasKey("vitalityCount"));
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("IsAppRated", 0);  // never saved
  }
  eng::Preferences again(folder_);
  EXPECT_EQ(again.GetInt("IsAppRated"), 1);
  EXPECT_FALSE(again.HasKey("vitalityCount"));
  again.DeleteAll();
  ASSERT_TRUE(again.Save());
  EXPECT_FALSE(eng::Preferences(folder_).HasKey("IsAppRated"));
}

TEST_F(PlatformPreferences, NonFiniteFloatIsRefused) {
  eng::LogCapture log;
  eng::Preferences prefs(folder_);
  prefs.SetFloat("jumpPosX", 4);
  prefs.SetFloat("jumpPosX", std::numeric_limits<float>::quiet_NaN());
  prefs.SetFloat("jumpPosY", std::numeric_limits<float>::infinity());
  EXPECT_EQ(prefs.GetFloat("jumpPosX"), 4);
  EXPECT_FALSE(prefs.HasKey("jumpPosY"));
  EXPECT_TRUE(log.Contains("jumpPosY"));
}

TEST_F(PlatformPreferences, BrokenFileIsKeptAsideAndDefaultsAreUsed) {
  const char* broken[] = {
      "{\"int\": {\"IsAdsShow\": 0",              // cut off mid-write
      "[1, 2]",                                   // not an object
      "{\"int\": {\"IsAdsShow\": \"zero\"}}",     // wrong type in a section
      "{\"int\": {\"IsAdsShow\": 99999999999}}",  // does not fit an int
      "{\"float\": {\"jumpPosX\": 1e300}}",       // does not fit a float
      "{\"colour\": {}}",                         // unknown section
      "\xff\xfe garbage",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    std::filesystem::remove(path_ + ".bad");
    ASSERT_TRUE(eng::WriteFileAtomic(path_, std::string(text)));
    eng::LogCapture log;
    eng::Preferences prefs(folder_);
    EXPECT_EQ(prefs.GetInt("IsAdsShow", 1), 1);
    EXPECT_EQ(prefs.GetFloat("jumpPosX", 2), 2);
    EXPECT_TRUE(log.Contains(path_)) << "the log line must name the file";
    EXPECT_EQ(eng::ReadFileText(path_ + ".bad").value_or(""), text) << "the bad file is kept";

    // The player's next change replaces the broken file with a good one.
    prefs.SetInt("IsAdsShow", 0);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(eng::Preferences(folder_).GetInt("IsAdsShow", 1), 0);
  }
}

TEST_F(PlatformPreferences, SaveIntoUnwritableFolderFailsAndKeepsValues) {
  eng::LogCapture log;
  eng::Preferences prefs("/proc/tidelark-no-such-folder");
  prefs.SetInt("IsAppRated", 1);
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(log.Contains("Preferences not saved"));
  EXPECT_EQ(prefs.GetInt("IsAppRated"), 1);
}

TEST_F(PlatformPreferences, GlobalStoreFollowsTheTestFolder) {
  eng::ResetPrefsForTests(folder_);
  eng::Prefs().SetString("AdSequence", "F");
  ASSERT_TRUE(eng::Prefs().Save());
  EXPECT_EQ(eng::Prefs().FilePath(), path_);
  eng::ResetPrefsForTests(folder_);  // a fresh instance: as after a restart
  EXPECT_EQ(eng::Prefs().GetString("AdSequence"), "F");
}

}  // namespace
