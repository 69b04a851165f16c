#pragma once
// The engine put together: devices, asset loaders, the subsystems and the frame loop, for the
// game window, headless runs and tests alike.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneBuilder.h"
#include "engine/input/InputState.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Atlas.h"
#include "engine/render/PixelFont.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Ui.h"

namespace eng {

class AppLifecycle;
class SdlInputSource;
class InputRecorder;
class InputReplay;
class LevelWatcher;

struct RuntimeOptions {
  bool headless = false;
  long frames = -1;            // quit after this many frames; -1 runs until the window closes
  std::string scene;           // first scene
  std::string levelFile;       // a Tiled map to play straight from its path
  std::string inputFile;       // replay
  std::string recordFile;      // record
  std::string traceFile;       // a JSON line per frame
  std::string dataDir;         // save file and preferences
  std::string screenshotFile;  // PNG of the last frame
  std::string sourceAssets = TIDELARK_SOURCE_ASSETS;
  std::string builtAssets = TIDELARK_BUILT_ASSETS;
  // How the asset roots are listed; IndexOnly reads them as an Android package holds them.
  AssetListing assetListing = AssetListing::Auto;
  // Headless runs read SDL's event queue too, so tests can send what a phone sends.
  bool sdlEvents = false;
  // --watch: reload levelFile when it (or its .level source) changes; checked this often.
  bool watch = false;
  double watchIntervalSeconds = 0.25;
  std::string levelgen;  // the generator run on a changed source
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Opens devices, loads project settings and atlases. False on failure, with a message naming
  // what failed in `error` when given.
  bool Init(const RuntimeOptions& options, std::string* error = nullptr);
  // Loads the first scene and runs frames until the window closes or the frame count is reached.
  // Returns the process exit code.
  int Run();
  // One frame: input, UI, world, queue, audio, trace.
  void Step();
  // Draws the current state and shows it (the window loop calls it after the steps of a pass);
  // an alpha below 1 draws the world that far between the last two steps.
  void Draw(float alpha = 1);

  World& world() { return world_; }
  Assets& assets() { return assets_; }
  SceneBuilder& builder() { return builder_; }
  InputState& input() { return input_; }
  long frame() const { return frame_; }
  // Background, foreground, low memory, termination (null before Init).
  AppLifecycle* lifecycle() { return lifecycle_.get(); }

  // Tests feed a frame's input here, after the devices and before the UI and the world see it.
  std::function<void(InputState& input)> injectInput;
  // The game adds its run state to each trace line.
  std::function<void(nlohmann::json& line)> traceHook;
  // --watch: called around a reload of the level, so the game can put its player back.
  std::function<void()> beforeLevelReload;
  std::function<void()> afterLevelReload;
  // The window's game clock: game time per real time (1 as default; 0.6 brings the fixed steps
  // 36 times a second). Asked before every pass of the window loop; headless runs and replays
  // are counted in steps and never ask.
  std::function<double()> clockScale;
  // Where to go when a scene cannot be loaded ("Entry" for the game).
  std::string fallbackScene;
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  // For game code (the main menu's exit button): asks the running app to close after this frame.
  // Does nothing when no Runtime has been started.
  static void RequestAppQuit();

 private:
  bool LoadProjectSettings(std::string* error);
  void ApplyStoredSettings();
  void RegisterAssetKinds();
  void WriteTrace();
  void RunPaced(const std::function<bool()>& running);
  void SavePreferences();
  void PollLevelWatch();

  RuntimeOptions options_;
  World world_;
  Assets assets_;
  SceneBuilder builder_{assets_};
  InputState input_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<PixelFont> font_;
  SpriteCatalogue sprites_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::unique_ptr<RenderSystem> render_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<SdlInputSource> sdlInput_;
  std::unique_ptr<AppLifecycle> lifecycle_;
  std::unique_ptr<InputRecorder> recorder_;
  std::unique_ptr<InputReplay> replay_;
  std::unique_ptr<LevelWatcher> watcher_;
  std::chrono::steady_clock::time_point nextWatchPoll_{};
  std::FILE* trace_ = nullptr;
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
  std::map<std::string, std::unique_ptr<AnimatorController>> animators_;
  std::map<std::string, std::unique_ptr<nlohmann::json>> jsonFiles_;
  nlohmann::json pendingMatrix_ = nlohmann::json::array();
  long frame_ = 0;
  long presents_ = 0;  // frames shown in the window
  bool quit_ = false;
  bool wasPaused_ = false;
  bool sdlStarted_ = false;
  bool sceneFailed_ = false;
  bool offline_ = false;  // headless: reachability and HTTP answers were forced off
  static inline Runtime* current_ = nullptr;
};

void RegisterEngineComponents();

}  // namespace eng
