#pragma once
// The whole game headless for the flow tests: the real Runtime with the repo's scenes and
// templates, a fresh data folder per test, and the stand-in level tests/data/flow/FlowTestLevel
// served as "1-1" and "1-2". Time moves only through Seconds()/Frames(), 60 frames a second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Ui.h"
#include "game/core/PlayerController.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/ui/PlayPause.h"

namespace flow_test {

namespace fs = std::filesystem;
using game::GameData;
using game::SaveData;

inline const std::string kStandInLevel =
    std::string(TIDELARK_TEST_DIR) + "/data/flow/FlowTestLevel.json";

class Game : public ::testing::Test {
 protected:
  void SetUp() override {
    app::RegisterAllComponents();
    game::ResetRunState();
    SaveData::ResetForTests();
    game::Records::ResetForTests();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / "tidelark-flow-tests" /
             (std::string(info->test_suite_name()) + "-" + info->name() + "-" +
              std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    eng::RuntimeOptions options;
    options.headless = true;
    options.dataDir = folder.string();
    Configure(options);
    std::string error;
    ASSERT_TRUE(runtime.Init(options, &error)) << error;
    runtime.fallbackScene = "Entry";
    runtime.assets().AddScene("1-1", kStandInLevel);
    runtime.assets().AddScene("1-2", kStandInLevel);
  }
  // A fixture that needs other runtime options (SDL's events, another asset listing) sets them.
  virtual void Configure(eng::RuntimeOptions&) {}

  void TearDown() override {
    runtime.world().Clear();
    SaveData::ResetForTests();
    game::Records::ResetForTests();
    game::ResetRunState();
    eng::Time::setTimeScale(1);
    fs::remove_all(folder);
  }

  void Start(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(runtime.world().LoadSceneNow(scene, &error)) << error;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      runtime.Step();
  }
  void Seconds(double s) { Frames(int(std::lround(s * 60))); }
  // Runs frames until the scene is `name` or `limit` seconds have passed; the seconds it took.
  double SecondsUntilScene(const std::string& name, double limit = 20) {
    for (int i = 1; i <= int(limit * 60); ++i) {
      runtime.Step();
      if (Scene() == name) return i / 60.0;
    }
    return -1;
  }
  // One frame with input set after the frame's input reset (keys pressed this frame, focus).
  void FrameWith(const std::function<void(eng::InputState&)>& inject) {
    runtime.input().BeginFrame();
    inject(runtime.input());
    runtime.world().Frame();
  }

  const std::string& Scene() { return runtime.world().sceneName(); }
  eng::GameObject* Find(const std::string& path) {
    auto slash = path.find('/');
    eng::GameObject* root = runtime.world().FindByName(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    return root->FindChild(path.substr(slash + 1));
  }
  bool Shown(const std::string& path) {
    auto* o = Find(path);
    return o && o->activeInHierarchy();
  }
  std::string TextOf(const std::string& path) {
    auto* o = Find(path);
    auto* t = o ? o->Get<eng::Text>() : nullptr;
    return t ? t->text : "<no label " + path + ">";
  }
  // A tap on a button as the UI delivers it: press, release over it, click. Only a shown button
  // can be tapped.
  void Tap(const std::string& path) {
    auto* o = Find(path);
    ASSERT_TRUE(o) << "no button " << path;
    ASSERT_TRUE(o->activeInHierarchy()) << "button " << path << " is hidden";
    auto* b = o->Get<eng::Button>();
    ASSERT_TRUE(b) << path << " is not a button";
    b->Press(7);
    b->Release(true);
    Frames(1);
  }

  void Save(const GameData& d) { ASSERT_TRUE(SaveData::SaveGame(d)); }
  GameData Saved() { return SaveData::LoadGame().value_or(GameData{-99, -99, -99, -99}); }
  GameData SavedOnDisk() {
    SaveData::ResetForTests();
    game::Records::ResetForTests();
    return Saved();
  }

  fs::path folder;
  eng::Runtime runtime;
};

}  // namespace flow_test
