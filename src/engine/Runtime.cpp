#include "engine/Runtime.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/AppLifecycle.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/FramePacer.h"
#include "engine/data/LevelWatcher.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplay.h"
#include "engine/input/SdlInputSource.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/AssetIndex.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Display.h"
#include "engine/render/DisplayMetrics.h"
#include "engine/render/HeadlessRenderDevice.h"
#include "engine/render/SdlRenderDevice.h"

namespace eng {
namespace {

// SIGTERM or SIGINT asks the run to end; the loop stops at the end of the frame and quits as the
// game's own quit does, so the preferences are saved and the trace is complete.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
  g_stopSignal = signal;
}

// Catches the stop signals for the life of Run (SDL's own handlers only queue a quit event,
// which a headless run never reads) and puts the previous handlers back.
class StopSignals {
 public:
  StopSignals() {
    g_stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &oldTerm_);
    sigaction(SIGINT, &action, &oldInt_);
  }
  ~StopSignals() {
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGINT, &oldInt_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  static int Received() { return g_stopSignal; }

 private:
  struct sigaction oldTerm_ {};
  struct sigaction oldInt_ {};
};

}  // namespace

void RegisterEngineComponents() {
  static bool registered = false;  // once per program, however many runtimes ask for it
  if (registered) return;
  registered = true;
  RegisterPhysicsComponents();
  RegisterRenderComponents();
  RegisterAudioComponents();
  RegisterUiComponents();
}

Runtime::Runtime() = default;

Runtime::~Runtime() {
  // An app event from another thread waits until all of this is gone (and then finds no runtime).
  std::lock_guard lock(AppLifecycle::FrameLock());
  if (current_ == this) current_ = nullptr;
  world_.Clear();
  Prefs().Save();
  WaitForHttpWorkers(std::chrono::milliseconds(500));
  if (offline_) {
    SetHttpStub({});
    SetNetworkReachableOverride(std::nullopt);
  }
  if (trace_) std::fclose(trace_);
  Audio::ClearStarts();  // the log points at this runtime's clips
  Audio::SetDevice(nullptr);
  Display::SetDevice(nullptr);
  Input::SetState(nullptr);
  AppLifecycle::SetCacheDropper(nullptr);
  lifecycle_.reset();
  render_.reset();
  font_.reset();
  sprites_ = SpriteCatalogue();
  audio_.reset();
  device_.reset();
  sdlInput_.reset();
  if (sdlStarted_) SDL_Quit();
}

void Runtime::RequestAppQuit() {
  if (current_) current_->RequestQuit();
}

bool Runtime::Init(const RuntimeOptions& options, std::string* error) {
  std::string scratch;
  std::string& message = error ? *error : scratch;
  options_ = options;
  current_ = this;
  Time::Reset();
  // Paths from the command line are checked before a window opens.
  std::error_code ec;
  if (!AssetIndex::IsRoot(options_.sourceAssets)) {
    message = "--assets: no such folder " + options_.sourceAssets;
    return false;
  }
  if (!options_.levelFile.empty()) {
    if (std::filesystem::is_directory(options_.levelFile, ec)) {
      message = "--level: " + options_.levelFile + " is a folder, not a level file";
      return false;
    }
    if (!FileExists(options_.levelFile)) {
      message = "--level: no such file " + options_.levelFile;
      return false;
    }
  }
  bool wantWindow = !options_.headless || !options_.screenshotFile.empty();
  // A headless screenshot still needs SDL's renderer: draw it offscreen.
  if (options_.headless && wantWindow && !SDL_getenv("SDL_VIDEODRIVER"))
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The game is played in landscape only; SDL's activity turns the phone's screen to match.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // Android's back key comes to the game as SDLK_AC_BACK instead of closing the activity: each
  // screen decides what it does (pause, close a dialog, ask before quitting).
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (wantWindow) flags |= SDL_INIT_VIDEO;
  if (!options_.headless) flags |= SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER;
  if (SDL_Init(flags) != 0) {
    message = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  if (options_.headless) {
    // Headless runs replay the same way on every machine: the network is always away there
    // (tests that need it set their own answers after Init).
    SetNetworkReachableOverride(false);
    SetHttpStub([](const std::string&) {
      HttpStubReply reply;
      reply.networkError = true;
      reply.error = "no network in headless runs";
      return reply;
    });
    offline_ = true;
  }
  lifecycle_ = std::make_unique<AppLifecycle>();

  std::string data = options_.dataDir.empty() ? DefaultDataFolder() : options_.dataDir;
  std::filesystem::create_directories(data, ec);
  if (!std::filesystem::is_directory(data, ec)) {
    message = "cannot use the data folder " + data;
    return false;
  }
  SetPersistentDataPath(data);
  UsePrefsFolder(PersistentDataPath());

  if (wantWindow) {
    WindowSettings ws;
    ws.software = options_.headless;
    // The largest whole multiple of the canvas that fits the screen with room to spare.
    SDL_DisplayMode mode;
    if (!options_.headless && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      int scale =
          std::max(1, std::min(mode.w * 9 / 10 / kCanvasWidth, mode.h * 9 / 10 / kCanvasHeight));
      ws.width = kCanvasWidth * scale;
      ws.height = kCanvasHeight * scale;
    }
    ws.vsync = !options_.headless;
    auto sdl = SdlRenderDevice::Create(ws, &message);
    if (!sdl) return false;
    // Touch buttons are sized on the glass only where fingers press them.
    bool touchScreen = SDL_GetNumTouchDevices() > 0;
#ifdef __ANDROID__
    touchScreen = true;  // a phone always has its screen, listed or not
#endif
    SetUiMillimetres(touchScreen ? MeasureUiMillimetres(sdl->WindowId()) : 0);
    device_ = std::move(sdl);
  } else {
    SetUiMillimetres(0);
    device_ = std::make_unique<HeadlessRenderDevice>();
  }
  audio_ = CreateAudioDevice(!options_.headless);
  Audio::SetDevice(audio_.get());
  ApplyStoredSettings();
  Input::SetState(&input_);
  font_ = std::make_unique<PixelFont>(*device_);

  assets_.SetRoots(options_.sourceAssets, options_.builtAssets, options_.assetListing);
  if (!sprites_.LoadFiles(*device_, assets_.BuiltFiles("sprites", ".json"), &message)) return false;
  if (!LoadProjectSettings(&message)) return false;

  physics_ = std::make_unique<PhysicsSystem>();
  render_ = std::make_unique<RenderSystem>(*device_, sprites_, font_.get());
  ui_ = std::make_unique<UiSystem>();
  world_.AddSystem(physics_.get());
  world_.AddSystem(render_.get());
  world_.AddSystem(ui_.get());
  render_->AddPass(100, [this](RenderDevice& d, const OrthoCamera&) { ui_->Draw(d, font_.get()); });
  world_.SetBuilder(&builder_);
  RegisterAssetKinds();
  AppLifecycle::SetCacheDropper([this] { assets_.DropCaches(); });
  world_.onSceneLoadFailed = [this](const std::string& scene, const std::string&) {
    if (!fallbackScene.empty() && scene != fallbackScene && world_.SceneExists(fallbackScene)) {
      LogError("Going back to \"" + fallbackScene + "\" instead of \"" + scene + "\"");
      world_.LoadScene(fallbackScene);
    }
  };

  if (!options_.levelFile.empty()) {
    std::string name = std::filesystem::path(options_.levelFile).stem().string();
    assets_.AddScene(name, options_.levelFile);
    options_.scene = name;
    if (options_.watch) {
      watcher_ = std::make_unique<LevelWatcher>(options_.levelFile, options_.levelgen);
      LogInfo("--watch: reloading " + options_.levelFile + " when it changes" +
              (watcher_->source().empty() ? std::string()
                                          : " (or its source " + watcher_->source() + ")"));
    }
  }
  if (!options_.inputFile.empty()) {
    replay_ = std::make_unique<InputReplay>();
    if (!replay_->LoadFile(options_.inputFile, &message)) return false;
  }
  if (!options_.recordFile.empty()) {
    recorder_ = std::make_unique<InputRecorder>();
    if (!recorder_->Open(options_.recordFile, &message)) return false;
  }
  if (!options_.traceFile.empty()) {
    trace_ = std::fopen(options_.traceFile.c_str(), "w");
    if (!trace_) {
      message = "cannot write the trace file " + options_.traceFile;
      return false;
    }
  }
  if (!options_.headless || options_.sdlEvents) {
    sdlInput_ = std::make_unique<SdlInputSource>();
    // The renderer's logical size makes SDL report pointers on the canvas already; fingers come
    // as fractions of it.
    sdlInput_->SetPointerToCanvas([](Vec2 p, bool normalized) {
      return normalized ? Vec2{p.x * float(kCanvasWidth), p.y * float(kCanvasHeight)} : p;
    });
  }
  return true;
}

void Runtime::ApplyStoredSettings() {
  // The player's window and sound settings from the last launch.
  Display::SetDevice(device_.get());
  Display::ApplyStored();
  Preferences& prefs = Prefs();
  // Music sits under the effects by default, so that a jump or a hit is heard over it.
  Audio::setMusicVolume(prefs.GetInt("musicVolume", Audio::kDefaultMusicPercent) / 100.0f);
  Audio::setEffectsVolume(prefs.GetInt("effectsVolume", 100) / 100.0f);
}

bool Runtime::LoadProjectSettings(std::string* error) {
  std::string path = options_.sourceAssets + "/project.json";
  auto text = ReadFileText(path);
  if (!text) return true;  // no named layers: everything on "Default"
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = path + ": not valid JSON";
    return false;
  }
  for (auto& name : doc.value("layers", nlohmann::json::array())) {
    if (!name.is_string() || world_.AddLayer(name.get<std::string>()) < 0) {
      if (error) *error = path + ": \"layers\" lists at most 31 layer names";
      return false;
    }
  }
  pendingMatrix_ = doc.value("ignoreCollisions", nlohmann::json::array());
  return true;
}

void Runtime::RegisterAssetKinds() {
  // Layer pairs that never meet, from project settings.
  for (auto& pair : pendingMatrix_) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      continue;
    int a = world_.NameToLayer(pair[0].get<std::string>());
    int b = world_.NameToLayer(pair[1].get<std::string>());
    if (a >= 0 && b >= 0) physics_->SetLayersCollide(a, b, false);
  }
  // Data files the game reads whole ("config/monetization.json"), parsed once and kept.
  assets_.RegisterKind("json", [this](const std::string& name, std::string* error) -> const void* {
    auto& slot = jsonFiles_[name];
    if (slot) return slot.get();
    std::string path = assets_.Resolve(name);
    std::optional<std::string> text = ReadFileText(path);
    nlohmann::json parsed;
    if (text) parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!text || parsed.is_discarded()) {
      if (error) *error = text ? path + " is not valid JSON" : "cannot read " + path;
      jsonFiles_.erase(name);
      return nullptr;
    }
    slot = std::make_unique<nlohmann::json>(std::move(parsed));
    return slot.get();
  });
  assets_.RegisterKind("sprite", [this](const std::string& name, std::string* error) {
    return static_cast<const void*>(sprites_.Find(name, error));
  });
  assets_.RegisterKind("clip", [this](const std::string& name, std::string* error) -> const void* {
    auto& slot = clips_[name];
    if (slot) return slot.get();
    // Music is built as Ogg Vorbis, effects as WAV.
    std::string relative = "audio/" + name + ".ogg";
    if (!assets_.Exists(relative)) relative = "audio/" + name + ".wav";
    std::string path = assets_.Resolve(relative);
    ClipId id = audio_->LoadClip(path, error);
    if (!id) {
      clips_.erase(name);
      return nullptr;
    }
    slot = std::make_unique<AudioClip>(AudioClip{name, id, audio_->ClipDuration(id)});
    return slot.get();
  });
  assets_.RegisterKind("animator",
                       [this](const std::string& name, std::string* error) -> const void* {
                         auto& slot = animators_[name];
                         if (slot) return slot.get();
                         std::string path = assets_.Resolve("animators/" + name + ".json");
                         auto controller = AnimatorController::Load(path, error);
                         if (!controller || !controller->ResolveSprites(sprites_, error)) {
                           animators_.erase(name);
                           return nullptr;
                         }
                         slot = std::make_unique<AnimatorController>(std::move(*controller));
                         return slot.get();
                       });
}

// SIGTERM or SIGINT also ends the run, at the end of the frame it arrives in; the exit code is
// then 128 + the signal's number.
int Runtime::Run() {
  std::string error;
  std::string first = options_.scene.empty() ? fallbackScene : options_.scene;
  if (!world_.LoadSceneNow(first, &error)) {
    LogError("Cannot start in scene \"" + first + "\": " + error);
    return 1;
  }
  StopSignals signals;
  auto running = [this] {
    return !quit_ && !StopSignals::Received() && (options_.frames < 0 || frame_ < options_.frames);
  };
  if (options_.headless) {
    while (running())
      Step();
  } else {
    RunPaced(running);
  }
  if (recorder_) recorder_->Finish(frame_);
  if (!options_.screenshotFile.empty()) {
    Draw();
    if (!device_->SaveScreenshot(options_.screenshotFile, &error)) {
      LogError("Screenshot: " + error);
      return 1;
    }
  }
  if (int signal = StopSignals::Received()) {
    LogInfo("Stopped by signal " + std::to_string(signal) + " after frame " +
            std::to_string(frame_));
    return 128 + signal;
  }
  return 0;
}

namespace {

// The refresh period of the display the window is on (60 Hz when the system does not say).
FramePacer::Clock::duration RefreshOf(RenderDevice& device) {
  int hz = 60;
  auto* sdl = dynamic_cast<SdlRenderDevice*>(&device);
  SDL_Window* window = sdl ? SDL_GetWindowFromID(sdl->WindowId()) : nullptr;
  SDL_DisplayMode mode;
  if (window && SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 24 &&
      mode.refresh_rate <= 500)
    hz = mode.refresh_rate;
  return std::chrono::duration_cast<FramePacer::Clock::duration>(
      std::chrono::duration<double>(1.0 / hz));
}

}  // namespace

void Runtime::RunPaced(const std::function<bool()>& running) {
  // While a step comes every refresh or more often, a frame is shown only after a step; with
  // vsync the present waits for the display, without it the loop sleeps until the next step.
  // While steps come more slowly (a slowed game, a fast display), a picture between the last two
  // steps is shown at each refresh (FramePacer.h).
  using Clock = FramePacer::Clock;
  auto start = Clock::now();
  FrameSchedule schedule(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Time::kFrameStep)),
      RefreshOf(*device_), start);
  auto nextRefreshCheck = start + std::chrono::seconds(1);
  while (running()) {
    if (clockScale) schedule.steps().SetRate(clockScale());
    int due = schedule.steps().StepsDue(Clock::now());
    for (int i = 0; i < due && running(); ++i)
      Step();
    auto now = Clock::now();
    FrameSchedule::Picture picture = schedule.PictureAt(now, due > 0);
    if (picture.draw) {
      Draw(picture.alpha);
      ++presents_;
    } else {
      std::this_thread::sleep_until(schedule.Wake());
    }
    if (now >= nextRefreshCheck) {  // the window may have moved to another display
      schedule.SetRefresh(RefreshOf(*device_));
      nextRefreshCheck = now + std::chrono::seconds(1);
    }
  }
}

void Runtime::PollLevelWatch() {
  // A stat of a few files at most a few times a second, whatever the frame rate.
  const auto now = std::chrono::steady_clock::now();
  if (now < nextWatchPoll_) return;
  // Only while the level itself runs (not its tally or a bonus stage); an edit made meanwhile is
  // picked up once it is back.
  if (world_.sceneName() != options_.scene) return;
  nextWatchPoll_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(options_.watchIntervalSeconds));
  if (!watcher_->Poll()) return;
  // A broken map must not cost the running level: read it whole before tearing anything down.
  std::string error;
  if (!ReadTiledLevel(options_.levelFile, assets_, &error)) {
    LogError("--watch: " + error + "; keeping the running level");
    return;
  }
  if (beforeLevelReload) beforeLevelReload();
  if (!world_.LoadSceneNow(options_.scene, &error)) {
    LogError("--watch: " + error + "; fix the map and save it again to reload");
    return;
  }
  // Starts first, so what they place (checkpoints) does not undo the game's placing.
  world_.RunStarts();
  if (afterLevelReload) afterLevelReload();
  LogInfo("--watch: reloaded " + options_.levelFile + " at frame " + std::to_string(frame_));
}

void Runtime::Step() {
  std::lock_guard lock(AppLifecycle::FrameLock());
  if (lifecycle_) lifecycle_->RunDeferred();
  if (watcher_) PollLevelWatch();
  input_.BeginFrame();
  if (replay_ && sdlInput_ && replay_->Finished(frame_)) {
    // A replay that ends in a window hands the game to the devices, so a level maker can replay
    // to a spot and play on from there. What it held is let go.
    input_.ReleaseSource(InputState::kReplaySource);
    replay_.reset();
    LogInfo("--input: the replay ended at frame " + std::to_string(frame_) +
            "; the keyboard, gamepad and touch screen play on");
  }
  if (sdlInput_) {
    InputPumpResult r = sdlInput_->Pump(input_, !replay_);
    if (r.quit) quit_ = true;
  }
  if (replay_) replay_->Apply(frame_, input_);
  if (injectInput) injectInput(input_);
  Display::HandleKeys(input_);
  if (recorder_) recorder_->Record(frame_, input_);
  ui_->ProcessInput(input_);
  // Only a window draws between steps; headless runs keep no earlier places.
  if (!options_.headless) render_->BeginStep();
  world_.Frame();
  MainQueue().RunPending();
  SavePreferences();
  audio_->Update(Time::unscaledDeltaTime());
  if (trace_) WriteTrace();
  Audio::ClearStarts();
  ++frame_;
}

void Runtime::SavePreferences() {
  // A phone ends a backgrounded app without asking; the settings must be on disk before that.
  bool paused = Time::timeScale() == 0;
  if (input_.FocusLostThisFrame() || (paused && !wasPaused_)) {
    Prefs().Save();
  } else {
    Prefs().SaveIfDue();
  }
  wasPaused_ = paused;
}

void Runtime::WriteTrace() {
  nlohmann::json line;
  line["frame"] = frame_;
  line["time"] = Time::time();
  line["scene"] = world_.sceneName();
  line["timeScale"] = Time::timeScale();
  line["presents"] = presents_;
  if (traceHook) traceHook(line);
  std::string text = line.dump();
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), trace_);
}

void Runtime::Draw(float alpha) {
  std::lock_guard lock(AppLifecycle::FrameLock());
  if (render_) render_->Draw(world_, alpha);
}

}  // namespace eng
