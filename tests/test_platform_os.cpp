/*
 * Checks the operating-system layer in the running process: application identity, the default data
 * folder, URL opening, the reachability override and log capture. Much of what it touches belongs
 * to the whole process, so a test that changes the environment, the URL handler or the override
 * puts it back before it ends. Environment variables and log captures do this by scope, the other
 * two by an explicit call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AppInfo.h"
#include "engine/platform/Log.h"
#include "engine/platform/OsServices.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv or unsetenv runs, because either may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
  const char* name_;
  // Empty means the variable was not set at all, which differs from set to an empty string; the
  // destructor then unsets it.
  std::optional<std::string> old_;
};

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tidelark-os-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so on success pattern already holds the new folder's
  // name; failure gives an empty string.
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

TEST(PlatformOs, AppIdentity) {
  const eng::AppInfo& app = eng::GetAppInfo();
  EXPECT_EQ(app.identifier, "com.morvane.tidelark");
  EXPECT_EQ(app.productName, "Tidelark");
  EXPECT_EQ(app.version, TIDELARK_VERSION);
  EXPECT_FALSE(app.version.empty());
}

TEST(PlatformOs, DefaultDataFolderFromSdlAndFallback) {
  std::string temp = MakeTempFolder();
  ASSERT_FALSE(temp.empty());
  {
    ScopedEnv xdg("XDG_DATA_HOME", temp.c_str());
    std::string folder = eng::DefaultDataFolder();
    EXPECT_EQ(folder, temp + "/morvane/Tidelark") << "no trailing separator";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  {
    // SDL cannot create its folder under /proc, so the fallback under $HOME is used.
    eng::LogCapture log;
    ScopedEnv xdg("XDG_DATA_HOME", "/proc/tidelark-no-such-folder");
    // HOME points into the temporary folder so that the fallback is created there and removed with
    // it, not in the user's own home.
    ScopedEnv home("HOME", temp.c_str());
    std::string folder = eng::DefaultDataFolder();
    EXPECT_EQ(folder, temp + "/.local/share/tidelark");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(log.Contains(folder)) << "the fallback is logged";
  }
  std::filesystem::remove_all(temp);
}

TEST(PlatformOs, OpenUrlGoesThroughTheHandler) {
  std::vector<std::string> opened;
  eng::SetOpenURLHandler([&](const std::string& url) {
    opened.push_back(url);
    // True only when the URL starts with "https:", so the market URL is the handler's refusal
    // case.
    return url.rfind("https:", 0) == 0;
  });
  EXPECT_TRUE(eng::OpenURL("https://example.org/privacy"));
  EXPECT_FALSE(eng::OpenURL("market://details?id=com.morvane.tidelark"));
  {
    eng::LogCapture log;
    EXPECT_FALSE(eng::OpenURL("")) << "an empty URL is refused before any handler";
    EXPECT_TRUE(log.Contains("[error] OpenURL"));
  }
  // The handler holds a reference to opened, so it must be replaced before this test returns.
  eng::SetOpenURLHandler({});
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy",
                                              "market://details?id=com.morvane.tidelark"}));
}

TEST(PlatformOs, ReachabilityOverride) {
  // Either answer will do; it is compared with the one given after the override is cleared.
  bool system = eng::IsNetworkReachable();
  eng::SetNetworkReachableOverride(false);
  EXPECT_FALSE(eng::IsNetworkReachable());
  eng::SetNetworkReachableOverride(true);
  EXPECT_TRUE(eng::IsNetworkReachable());
  eng::SetNetworkReachableOverride(std::nullopt);
  EXPECT_EQ(eng::IsNetworkReachable(), system);
}

TEST(PlatformOs, LogCaptureCollectsLinesFromAnyThread) {
  std::vector<std::string> lines;
  {
    eng::LogCapture log;
    eng::LogInfo("scene 1-1 loaded");
    eng::LogError("save.ovk is broken");
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
      threads.emplace_back([] {
        for (int j = 0; j < 100; ++j)
          eng::LogInfo("worker");
      });
    for (auto& t : threads)
      t.join();
    // Read after the joins, so the count is exact: 2 lines from this thread plus 4 × 100 from the
    // workers makes 402.
    lines = log.Lines();
    EXPECT_TRUE(log.Contains("save.ovk"));
    EXPECT_FALSE(log.Contains("1-2"));
  }
  ASSERT_EQ(lines.size(), 402u);
  EXPECT_EQ(lines[0], "[info] scene 1-1 loaded");
  EXPECT_EQ(lines[1], "[error] save.ovk is broken");
}

// A capture inside another (a test's own inside its fixture's) hands the log back to the outer one
// when it ends, not to stderr.
TEST(PlatformOs, ANestedLogCaptureGivesTheLogBackToTheOuterOne) {
  eng::LogCapture outer;
  eng::LogInfo("before");
  {
    eng::LogCapture inner;
    eng::LogInfo("inside");
    EXPECT_TRUE(inner.Contains("inside"));
  }
  eng::LogInfo("after");
  EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"[info] before", "[info] after"}));
}

}  // namespace
