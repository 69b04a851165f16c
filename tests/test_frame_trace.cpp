// The frame trace's groups: which ones a field list chooses, that each writes only its own key,
// that the run group is the run state whole, and what the camera, animator, audio, UI and
// projectile groups report while level 1-1 plays from a scripted input file, read back from the
// lines the runtime wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "game/FrameTrace.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Checks the trace at two levels. The first tests use FrameTrace and WriteRunState alone: Chosen
// walks the table of groups and returns the chosen names in table order, whatever order the list
// had. The rest use TracedLevel, whose Play sets up a fresh runtime, selects the groups, loads the
// level and steps it, while a hook adds the groups to each line and keeps a copy. Tests then index
// those copies by frame number, matching the frame numbers in the input script. Run state, save
// data, time scale and the audio log are shared by the whole process, so TearDown puts them back.
std::vector<std::string> Chosen(const game::FrameTrace& trace) {
  std::vector<std::string> names;
  for (const game::TraceGroup& g : game::TraceGroups())
    if (trace.chosen(g.name)) names.emplace_back(g.name);
  return names;
}

// The run group is the run state written whole: each of its fields has its row in docs/trace.md
// and each row a field, so a field added to the struct and left undocumented fails here. The
// weapon goes out as the integer the save file and peers read.
TEST(FrameTraceRun, EveryFieldOfTheRunStateIsWrittenAndDocumented) {
  json run;
  game::RunState state;
  state.projectileNo = game::Weapon::Fireball;
  game::WriteRunState(state, run);
  EXPECT_EQ(run["projectileNo"], 2);
  EXPECT_EQ(run["velocity"], json::array({0.0, 0.0})) << "the flat game leaves z out";

  const std::string doc =
      eng::ReadFileText(std::string(TIDELARK_TEST_DIR) + "/../docs/trace.md").value_or("");
  // A document that cannot be read becomes an empty string and stops the test here, before every
  // field is reported as undocumented.
  ASSERT_FALSE(doc.empty());
  std::set<std::string> written, documented;
  for (const auto& [key, value] : run.items())
    written.insert(key);
  const std::string rowStart = "| `run.";
  // The search for the closing backtick starts at at + 3, just past the opening one at at + 2. For
  // "| `run.projectileNo`" found at 0, the closing one is at 19 and the name is the 19 - 0 - 7 =
  // 12 characters after the prefix.
  for (size_t at = doc.find(rowStart); at != std::string::npos; at = doc.find(rowStart, at + 1))
    documented.insert(
        doc.substr(at + rowStart.size(), doc.find('`', at + 3) - at - rowStart.size()));
  // Comparing whole sets catches both directions: a field without a row and a row whose field is
  // gone.
  EXPECT_EQ(written, documented);
  // These two fields are objects. Their inner keys have no rows of their own and must be named, in
  // backticks, within the single row of the object.
  for (const char* group : {"controls", "flags"}) {
    const size_t row = doc.find(rowStart + group + "`");
    const std::string line = doc.substr(row, doc.find('\n', row) - row);
    for (const auto& [key, value] : run[group].items())
      EXPECT_NE(line.find("`" + key + "`"), std::string::npos)
          << "run." << group << "." << key << " is not described in docs/trace.md";
  }
}

TEST(FrameTraceFields, AListChoosesGroupsAndABadOneChangesNothing) {
  struct Case {
    const char* list;
    std::vector<std::string> groups;
  };
  // Every group in table order. A group added to the table has to be added here as well, at the
  // same place.
  const std::vector<std::string> all = {"run",   "save",     "player",      "camera",  "animator",
                                        "audio", "ui",       "projectiles", "enemies", "boss",
                                        "world", "settings", "ads",         "bonus",   "records",
                                        "ghost", "assist",   "app",         "draw"};
  // The results show the rules: spaces around a name are accepted, "default" stands for run, save
  // and player and can be combined, a repeated name counts once, and the order of the list has no
  // effect.
  const Case cases[] = {
      {"camera", {"camera"}},
      {"ui, camera", {"camera", "ui"}},
      {"default,audio", {"run", "save", "player", "audio"}},
      {"run,run", {"run"}},
      {"all", all},
  };
  EXPECT_EQ(Chosen(game::FrameTrace()), (std::vector<std::string>{"run", "save", "player"}))
      << "plain --trace must keep writing what it always wrote";
  for (const Case& c : cases) {
    game::FrameTrace trace;
    std::string error;
    EXPECT_TRUE(trace.Select(c.list, error)) << c.list << ": " << error;
    EXPECT_EQ(Chosen(trace), c.groups) << "for --trace-fields " << c.list;
  }
  // An unknown name, an empty list, an empty entry at either end or in the middle, and a wrong
  // capital are each refused as a whole.
  for (const char* bad : {"bogus", "", "run,", ",run", "camera,,ui", "Camera"}) {
    game::FrameTrace trace;
    std::string error;
    // Camera alone differs from the default choice, so a refused list that cleared the selection
    // or fell back to the default would show.
    ASSERT_TRUE(trace.Select("camera", error));
    EXPECT_FALSE(trace.Select(bad, error)) << "\"" << bad << "\" was taken";
    EXPECT_NE(error.find("--trace-fields"), std::string::npos) << error;
    EXPECT_NE(error.find("projectiles"), std::string::npos) << "the message lists the groups";
    EXPECT_EQ(Chosen(trace), std::vector<std::string>{"camera"}) << "a refused list changed it";
  }
  game::FrameTrace trace;
  std::string error;
  trace.Select("bogus", error);
  EXPECT_NE(error.find("\"bogus\""), std::string::npos) << error;
}

TEST(FrameTraceFields, TheAudioLogRunsOnlyWhileTheAudioGroupIsChosen) {
  {
    game::FrameTrace trace;
    // The switch is static, not part of the trace object, so this also relies on earlier tests
    // having turned it off again.
    EXPECT_FALSE(eng::Audio::logStarts());
    std::string error;
    ASSERT_TRUE(trace.Select("run,audio", error));
    EXPECT_TRUE(eng::Audio::logStarts());
    // A new selection that drops the audio group must turn the log off, not just leave it as it
    // was.
    ASSERT_TRUE(trace.Select("run", error));
    EXPECT_FALSE(eng::Audio::logStarts());
  }
  eng::Audio::SetLogStarts(false);
}

// Level 1-1 on the headless runtime, its input from a script and its trace written to a file.
class TracedLevel : public ::testing::Test {
 protected:
  void TearDown() override {
    // Play may have failed before it made the runtime, so the pointer can still be null here. The
    // world is emptied while its runtime still exists.
    if (runtime) runtime->world().Clear();
    runtime.reset();
    eng::Audio::SetLogStarts(false);
    eng::Audio::ClearStarts();
    game::SaveData::ResetForTests();
    game::ResetRunState();
    // The pause test ends with the pause screen open, and the next test must run at normal speed
    // whatever that left behind.
    eng::Time::setTimeScale(1);
    if (!folder.empty()) fs::remove_all(folder);
  }

  // Plays `frames` frames of 1-1 with the given input lines and the trace groups `fields`; the
  // trace lines land in `lines`.
  void Play(const std::string& fields, const std::string& input, int frames) {
    app::RegisterAllComponents();
    game::ResetRunState();
    game::SaveData::ResetForTests();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests that run at the same time in separate processes out
    // of each other's files.
    folder = fs::temp_directory_path() / "tidelark-trace-tests" /
             (std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "input.txt") << input;
    std::string error;
    ASSERT_TRUE(trace.Select(fields, error)) << error;
    eng::RuntimeOptions options;
    options.headless = true;
    options.dataDir = (folder / "data").string();
    options.inputFile = (folder / "input.txt").string();
    options.traceFile = (folder / "trace.jsonl").string();
    runtime = std::make_unique<eng::Runtime>();
    // The loader has to be in place before the level is loaded below.
    runtime->builder().SetMapLoader(eng::BuildTiledLevel);
    ASSERT_TRUE(runtime->Init(options, &error)) << error;
    // Set before the level loads and the first step runs. The copy is taken after the groups have
    // been added, so it holds both the runtime's header keys and the chosen groups.
    runtime->traceHook = [this](json& line) {
      trace.Write(runtime->world(), line);
      lines.push_back(line);
    };
    eng::Prefs().SetInt("touchButtons", 1);  // the touch buttons show on this desktop too
    ASSERT_TRUE(runtime->world().LoadSceneNow("1-1", &error)) << error;
    Frames(frames);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      runtime->Step();
  }

  // The first frame at or after `from` whose line passes `test`, or -1.
  template <typename F>
  int FirstFrame(F test, int from = 0) const {
    for (std::size_t i = std::size_t(from); i < lines.size(); ++i)
      if (test(lines[i])) return int(i);
    return -1;
  }

  fs::path folder;
  game::FrameTrace trace;
  // Its hook uses trace and lines through the fixture, so TearDown destroys it before those
  // members go.
  std::unique_ptr<eng::Runtime> runtime;
  // One line for each step, in order; the tests take the index as the frame number. They read
  // these copies, not the file.
  std::vector<json> lines;
};

TEST_F(TracedLevel, EachGroupWritesOnlyItsOwnKey) {
  // A script line is a frame number, down or up, and a key: here Right is pressed at frame 0 and
  // held to the end.
  Play("all", "0 down Right\n", 30);
  const std::set<std::string> header = {"frame", "time", "scene", "timeScale", "presents"};
  for (const game::TraceGroup& g : game::TraceGroups()) {
    // A fresh line for each group starts as null and becomes an object only when something is
    // written to it, which is how a silent group is caught.
    json line;
    g.write(runtime->world(), line);
    ASSERT_TRUE(line.is_object()) << g.name << " wrote nothing";
    for (auto& [key, value] : line.items())
      EXPECT_EQ(key, g.name) << "the group \"" << g.name << "\" wrote the key \"" << key << "\"";
  }
  std::set<std::string> keys;
  for (auto& [key, value] : lines.back().items())
    keys.insert(key);
  std::set<std::string> expected = header;
  for (const game::TraceGroup& g : game::TraceGroups())
    expected.insert(std::string(g.name));
  // Equality means that no group is missing from a line the runtime made and that nothing beyond
  // the header and the groups got in.
  EXPECT_EQ(keys, expected);
}

TEST_F(TracedLevel, OnlyTheChosenGroupsAreWritten) {
  Play("camera", "0 down Right\n", 5);
  for (const json& line : lines) {
    // The header is written whatever the selection, so even a line with one group can be placed in
    // time and scene.
    EXPECT_TRUE(line.contains("camera") && line.contains("frame") && line.contains("scene"));
    EXPECT_FALSE(line.contains("run") || line.contains("player") || line.contains("audio"))
        << line.dump();
  }
}

TEST_F(TracedLevel, TheCameraShowsItsViewAroundTheFollowedTarget) {
  Play("camera,player", "0 down Right\n", 120);
  const json& c = lines.back()["camera"];
  ASSERT_TRUE(c.is_object()) << lines.back().dump();
  const float x = c["position"][0], y = c["position"][1];
  const json& v = c["view"];
  EXPECT_NEAR(float(v["top"]) - float(v["bottom"]), 3.0f, 1e-4f) << "the view is 3 units high";
  // The width follows the shape of the canvas: 3 × 854 / 480 = 5.3375 units. The float must come
  // first, since 854 / 480 on its own is an integer division and gives 1.
  EXPECT_NEAR(float(v["right"]) - float(v["left"]), 3.0f * 854 / 480, 1e-3f);
  EXPECT_NEAR((float(v["left"]) + float(v["right"])) / 2, x, 1e-4f);
  EXPECT_NEAR((float(v["top"]) + float(v["bottom"])) / 2, y, 1e-4f);
  EXPECT_EQ(c["target"]["name"], "CameraTarget");
  // The rig snaps to its target, and the target has walked on with the hero.
  EXPECT_NEAR(float(c["target"]["position"][0]), x, 1e-4f);
  const float heroX = lines.back()["player"]["position"][0];
  // Compares the last frame with the first: a camera that stayed put would still pass the checks
  // of its view and target above.
  EXPECT_GT(x, float(lines.front()["camera"]["position"][0]) + 1) << "the view did not scroll";
  EXPECT_TRUE(heroX > float(v["left"]) && heroX < float(v["right"])) << "the hero is out of view";
}

TEST_F(TracedLevel, TheAnimatorAndTheSoundsFollowAJump) {
  Play("animator,audio", "0 down Right\n60 down Space\n61 up Space\n", 100);
  // Frame 0 holds what started while the level loaded: the stage's music.
  auto clips = [this](int frame) {
    std::vector<std::string> names;
    for (const json& s : lines[std::size_t(frame)]["audio"]["started"])
      names.push_back(s["clip"]);
    return names;
  };
  const std::vector<std::string> first = clips(0);
  EXPECT_NE(std::find(first.begin(), first.end(), "stage1_intro"), first.end())
      << lines[0]["audio"].dump();
  // The theme waits for the intro to end: it must not sound over the intro's first frame.
  EXPECT_EQ(std::find(first.begin(), first.end(), "stage1_theme"), first.end())
      << lines[0]["audio"].dump();

  // Frame 50 lies between the start of the walk and the jump at 60, so the walk should have
  // settled.
  const json& walking = lines[50]["animator"];
  EXPECT_EQ(walking["state"], "Walk") << walking.dump();
  EXPECT_EQ(walking["parameters"]["walking"], true);
  EXPECT_EQ(walking["parameters"]["jumping"], false);
  EXPECT_EQ(walking["speed"], 1.0);

  // The search begins at frame 0, so a jump state shown any earlier than the press fails the check
  // too.
  const int jump = FirstFrame([](const json& l) { return l["animator"]["state"] == "Jump"; });
  ASSERT_EQ(jump, 60) << "the jump state should show in the frame of the press";
  EXPECT_EQ(lines[60]["animator"]["parameters"]["jumping"], true);
  ASSERT_EQ(lines[60]["audio"]["started"].size(), 1u) << lines[60]["audio"].dump();
  const json& sound = lines[60]["audio"]["started"][0];
  EXPECT_EQ(sound["clip"], "jump_high");
  EXPECT_EQ(sound["source"], "Player");
  EXPECT_EQ(sound["oneShot"], true);
  // A start belongs to one frame only: 1 must not repeat the music of frame 0, and 59 and 61 must
  // not share the jump sound of 60.
  for (int f : {1, 59, 61})
    EXPECT_TRUE(clips(f).empty()) << "frame " << f << " reports a clip it did not start";
}

TEST_F(TracedLevel, TheUiShowsThePauseScreenAndItsButtons) {
  // Escape goes down at frame 30, so frame 20 shows the level in play and frame 35 the pause
  // screen.
  Play("ui", "30 down Escape\n31 up Escape\n", 40);
  auto texts = [this](int frame) {
    std::vector<std::string> all;
    for (const json& t : lines[std::size_t(frame)]["ui"]["texts"])
      all.push_back(t["text"]);
    return all;
  };
  auto buttons = [this](int frame) {
    std::vector<std::string> all;
    for (const json& b : lines[std::size_t(frame)]["ui"]["buttons"])
      all.push_back(b["path"]);
    return all;
  };
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  EXPECT_TRUE(has(texts(20), "SCORE")) << lines[20]["ui"].dump();
  EXPECT_FALSE(has(texts(20), "PAUSED")) << "the hidden pause screen is listed";
  EXPECT_TRUE(has(buttons(20), "Canvas/Jump"));
  EXPECT_FALSE(has(buttons(20), "Canvas/PauseScreen/Resume"));
  EXPECT_TRUE(has(texts(35), "PAUSED")) << lines[35]["ui"].dump();
  EXPECT_TRUE(has(buttons(35), "Canvas/PauseScreen/Resume"));
  // If the button were not listed this loop would check nothing; the check for Canvas/Jump above
  // covers that case.
  for (const json& b : lines[20]["ui"]["buttons"]) {
    if (b["path"] != "Canvas/Jump") continue;
    // The touch layout's default place: 180, 60 from the bottom right of the 854×480 canvas.
    EXPECT_EQ(b["position"], json({854 - 180, 60})) << b.dump();
    EXPECT_GT(float(b["alpha"]), 0.0f);
  }
}

TEST_F(TracedLevel, AThrownHammerIsListedWhileItFlies) {
  // Thrown in the air, where nothing but the flight itself decides how long it lasts.
  Play("projectiles,player", "0 down Right\n30 down Space\n31 up Space\n40 down F\n41 up F\n", 20);
  // Play resets the run state, so the weapon can be set only after it. Its 20 frames end before
  // the jump at 30 and the throw at 40.
  game::Run().projectileNo = game::Weapon::Hammer;  // as if a hammer had been picked up
  Frames(180);
  const int thrown = FirstFrame([](const json& l) { return !l["projectiles"].empty(); });
  // FirstFrame gives -1 when nothing was listed, which fails here before it can be used as an
  // index.
  ASSERT_GE(thrown, 30) << "no projectile was ever listed";
  const json& p = lines[std::size_t(thrown)]["projectiles"][0];
  EXPECT_EQ(p["kind"], "hammer");
  const float heroX = lines[std::size_t(thrown)]["player"]["position"][0];
  EXPECT_NEAR(float(p["position"][0]), heroX, 0.5f) << p.dump();
  EXPECT_EQ(lines[std::size_t(thrown)]["player"]["projectiles"], 1);
  // Ten frames on, the list must still hold exactly one entry, further to the right and with a
  // forward velocity.
  const json& later = lines[std::size_t(thrown) + 10]["projectiles"];
  ASSERT_EQ(later.size(), 1u) << "the hammer should still fly 10 frames later";
  EXPECT_GT(float(later[0]["velocity"][0]), 0.0f) << "the hammer should fly forward";
  EXPECT_GT(float(later[0]["position"][0]), float(p["position"][0]));
  // The search starts at the throw, because the list is also empty in the frames before it. A
  // hammer that never goes away gives -1 and fails the comparison.
  const int gone = FirstFrame([](const json& l) { return l["projectiles"].empty(); }, thrown);
  EXPECT_GT(gone, thrown) << "the hammer was never removed from the list";
}

}  // namespace
