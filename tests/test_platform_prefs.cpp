/*
 * Exercises a key-value store kept as a JSON file: typed values, defaults, deletion, damaged
 * files, spaced-out writes and a writer killed in the middle of a save. The tests work on a real
 * temporary folder that the fixture makes and removes. A restart is imitated by building another
 * store on the same folder, so what it reads can only have come through the file. Damage is
 * prepared by writing the file's text before a store is built, with a log capture opened first so
 * that messages from loading are caught.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"

namespace {

// Gives each test a folder of its own, so no test reads a file another one left. The path is
// spelled out here rather than asked of the store, which lets tests plant or inspect the file
// without one.
class PlatformPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable buffer and the
    // real folder name is known only after the call.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tidelark-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/prefs.json";
  }
  void TearDown() override {
    // The global store may still point into this folder, so it is reset before the folder is
    // removed.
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
    // 0.1 has no exact binary form: written with too few digits it would come back as a
    // neighbouring float. -120.25 is exact and would not show that.
    prefs.SetFloat("jumpPosY", 0.1f);
    prefs.SetString("AdSequence", "U|F");
    prefs.SetString("sliderValue", "");
    prefs.SetString("note", "line\n\"quoted\" ü");
    ASSERT_TRUE(prefs.Save());
  }
  eng::Preferences again(folder_);
  EXPECT_EQ(again.GetInt("IsAdsShow", 1), 0);
  // The default 3 differs from the stored -3, so a silent fallback to the default cannot pass.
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
  // The default is chosen so that a conversion would show: the stored int 1 would read as 1.0, not
  // 7.5.
  EXPECT_EQ(prefs.GetFloat("buttonDefault", 7.5f), 7.5f) << "an int key read as float";
  EXPECT_EQ(prefs.GetString("buttonDefault", "d"), "d");
  EXPECT_EQ(prefs.GetInt("sliderStart", 4), 4) << "a float key read as int";

  // Setting another type replaces the value.
  prefs.SetString("buttonDefault", "1");
  // The text "1" is not parsed into a number, and no int 1 is left behind from before: both would
  // give 1 instead of the default 0.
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
    // This save must drop the deleted key from the file that already holds it; merging into the
    // old content would bring it back.
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("IsAppRated", 0);  // never saved
  }
  eng::Preferences again(folder_);
  // The 0 set after the last save is lost with the store, because going out of scope does not
  // save. The 1 from the file comes back.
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
  // JSON has no form for NaN or infinity. A refused value leaves the key as it was: jumpPosX keeps
  // 4, and jumpPosY, which had nothing, stays absent.
  prefs.SetFloat("jumpPosX", std::numeric_limits<float>::quiet_NaN());
  prefs.SetFloat("jumpPosY", std::numeric_limits<float>::infinity());
  EXPECT_EQ(prefs.GetFloat("jumpPosX"), 4);
  EXPECT_FALSE(prefs.HasKey("jumpPosY"));
  EXPECT_TRUE(log.Contains("jumpPosY"));
}

TEST_F(PlatformPreferences, BrokenFileIsKeptAsideAndDefaultsAreUsed) {
  // No text here holds a usable value for the two keys read below, so both defaults must come back
  // each time.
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
    // Removes the copy from the round before, so the check below cannot pass on an old one.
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

TEST_F(PlatformPreferences, OneBadEntryKeepsEveryOtherKey) {
  const std::string good =
      "\"int\": {\"IsAdsShow\": 0, \"adNo\": 2}, \"float\": {\"jumpPosX\": -120.5}, "
      "\"string\": {\"AdSequence\": \"U|F\"}";
  struct Case {
    const char* what;
    std::string extra;  // one more entry or section beside the good ones
    const char* badKey;
  };
  const Case cases[] = {
      {"text in the int section",
       ", \"int\": {\"IsAdsShow\": 0, \"adNo\": 2, \"vitalityCount\": \"x\"}", "vitalityCount"},
      {"an int out of range", ", \"int\": {\"IsAdsShow\": 0, \"adNo\": 2, \"vitalityCount\": 1e12}",
       "vitalityCount"},
      {"a float out of range", ", \"float\": {\"jumpPosX\": -120.5, \"jumpPosY\": 1e300}",
       "jumpPosY"},
      {"an unknown section", ", \"colour\": {\"vitalityCount\": 3}", "colour"},
      {"a section that is not an object", ", \"bool\": [1]", "bool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_ + ".bad");
    // A repeated section replaces the earlier one: the good values are written again in it.
    std::string text = "{" + good + c.extra + "}";
    ASSERT_TRUE(eng::WriteFileAtomic(path_, text));
    eng::LogCapture log;
    eng::Preferences prefs(folder_);
    EXPECT_EQ(prefs.GetInt("IsAdsShow", 1), 0);
    EXPECT_EQ(prefs.GetInt("adNo", 0), 2);
    EXPECT_EQ(prefs.GetFloat("jumpPosX"), -120.5f);
    EXPECT_EQ(prefs.GetString("AdSequence"), "U|F");
    // The unknown section holds a vitalityCount of 3, which must not be taken for an int: the
    // default 7 is expected there too.
    EXPECT_EQ(prefs.GetInt("vitalityCount", 7), 7);
    EXPECT_FALSE(prefs.HasKey("jumpPosY"));
    EXPECT_TRUE(log.Contains(path_) && log.Contains(c.badKey)) << "the log names file and key";
    EXPECT_EQ(eng::ReadFileText(path_ + ".bad").value_or(""), text) << "the file as it was";
    // Dropping an entry while loading counts as a change, although no setter has been called.
    EXPECT_TRUE(prefs.HasUnsavedChanges()) << "the next save writes a clean file";
    ASSERT_TRUE(prefs.Save());
    // The first capture already holds the path from the damaged load, so the reload is judged by a
    // new one.
    eng::LogCapture quiet;
    EXPECT_EQ(eng::Preferences(folder_).GetInt("adNo"), 2);
    EXPECT_FALSE(quiet.Contains(path_)) << "the rewritten file reads well";
  }
}

TEST_F(PlatformPreferences, FilePastTheSizeCapIsBroken) {
  // The value alone is as long as the cap, so the key and braces around it take the file past it.
  // The JSON is well formed, which leaves size as the only reason to refuse it.
  std::string text = "{\"string\": {\"AdSequence\": \"" +
                     std::string(eng::Preferences::kMaxFileBytes, 'F') + "\"}}";
  ASSERT_TRUE(eng::WriteFileAtomic(path_, text));
  eng::LogCapture log;
  eng::Preferences prefs(folder_);
  EXPECT_EQ(prefs.GetString("AdSequence", "F|U"), "F|U");
  EXPECT_TRUE(log.Contains("larger than"));
  // The big file is moved, not copied: its old name is free and the whole text sits under the .bad
  // name.
  EXPECT_FALSE(eng::FileExists(path_));
  EXPECT_EQ(std::filesystem::file_size(path_ + ".bad"), text.size());
}

TEST_F(PlatformPreferences, ChangesReachTheDiskAtMostOnceASecond) {
  using namespace std::chrono_literals;
  eng::Preferences prefs(folder_);
  // Opens a new store on each call, so it reports what is on disk and not what prefs holds in
  // memory. -1 stands for nothing stored.
  auto stored = [&] { return eng::Preferences(folder_).GetInt("jumpPosX", -1); };
  // The time is passed in by the caller, so a whole second goes by here without sleeping.
  auto t0 = eng::Preferences::Clock::now();
  prefs.SaveIfDue(t0);
  EXPECT_FALSE(eng::FileExists(path_)) << "nothing changed, nothing written";

  prefs.SetInt("jumpPosX", 1);
  prefs.SaveIfDue(t0);
  EXPECT_EQ(stored(), 1) << "the first change is written at once";
  prefs.SetInt("jumpPosX", 2);
  prefs.SaveIfDue(t0 + 500ms);
  EXPECT_EQ(stored(), 1) << "a change half a second later waits";
  prefs.SetInt("jumpPosX", 3);
  prefs.SaveIfDue(t0 + 999ms);
  EXPECT_EQ(stored(), 1);
  // The wait is counted from the write at t0, not from the latest change: 500 and 999 ms are too
  // early, 1000 ms is due. The value 2 never reaches the disk.
  prefs.SaveIfDue(t0 + 1000ms);
  EXPECT_EQ(stored(), 3) << "a second after the last write the latest value goes out";
  EXPECT_FALSE(prefs.HasUnsavedChanges());
}

// Kills a writer at random moments, again and again: the file on disk is always a whole one,
// holding one of the states the writer saved, and nothing is ever taken for broken. The first
// round waits for the first save, and the later kills come that long plus a random while after
// the start, so that a slow machine (an emulator, a loaded CI runner) still sees saves cut short.
TEST_F(PlatformPreferences, KilledWriterNeverLeavesABrokenFile) {
  std::mt19937 random(1234);
  int lastSeen = -1;
  useconds_t firstSave = 0;
  // The folder is not emptied between rounds, so each child carries on from the file the previous
  // one left.
  for (int round = 0; round < 40; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner, or two copies of it would go on. Its loop
    // has no end, so only the signal stops it.
    if (child == 0) {
      eng::Preferences prefs(folder_);
      int start = prefs.GetInt("counter", 0);
      for (int i = start + 1;; ++i) {
        // Two keys that must agree, and enough text that a write takes a while.
        prefs.SetInt("counter", i);
        // Length and letter both follow from the counter: for 100 the text is 2000 + 3 characters
        // of 'w', and check is 700. A file mixed from two saves would disagree with itself.
        prefs.SetString("layout",
                        std::string(static_cast<std::size_t>(2000 + i % 97), 'a' + i % 26));
        prefs.SetInt("check", i * 7);
        prefs.Save();
      }
    }
    if (round == 0) {
      auto start = std::chrono::steady_clock::now();
      // Gives up after 20 seconds, so a writer that cannot save fails the last check instead of
      // hanging the test.
      while (!eng::FileExists(path_) &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        ::usleep(100);
      firstSave = static_cast<useconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
    } else {
      ::usleep(firstSave + std::uniform_int_distribution<useconds_t>(200, 6000)(random));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // waitpid has returned, so nobody writes any more while the file is examined. A child that
    // ended by itself, not by the signal, fails here.
    ASSERT_TRUE(WIFSIGNALED(status));

    eng::LogCapture log;
    eng::Preferences prefs(folder_);
    int counter = prefs.GetInt("counter", 0);
    if (eng::FileExists(path_)) {
      // Equal is allowed: a child killed before its first save leaves the state of the round
      // before.
      EXPECT_GE(counter, lastSeen) << "round " << round << ": an older state came back";
      EXPECT_EQ(prefs.GetInt("check", -1), counter * 7) << "round " << round;
      EXPECT_EQ(prefs.GetString("layout").size(), static_cast<std::size_t>(2000 + counter % 97));
      lastSeen = counter;
    }
    EXPECT_FALSE(log.Contains("broken")) << "round " << round;
    EXPECT_FALSE(eng::FileExists(path_ + ".bad")) << "round " << round;
  }
  // The writer's first counter is 1, so anything above 0 proves that at least one save was
  // completed.
  EXPECT_GT(lastSeen, 0) << "the writer never got a save through";
}

TEST_F(PlatformPreferences, SaveIntoUnwritableFolderFailsAndKeepsValues) {
  eng::LogCapture log;
  // Folders cannot be created under /proc even by root, so the save also fails where tests run as
  // root.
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
