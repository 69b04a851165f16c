// Tidelark: opens the game window at the main menu, or runs headless for tests and tools.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#ifdef __ANDROID__
#include <SDL_main.h>  // SDL's activity starts the game through SDL_main()
#endif

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/platform/NumberText.h"
#include "game/FrameTrace.h"
#include "game/core/Assist.h"
#include "game/core/LevelProgress.h"
#include "game/core/PlayerPlace.h"

namespace {

// Printed verbatim by --help, so its line breaks and column alignment are what the user sees. The
// parsing chain in main() doesn't read it: an option added or changed there has to be edited here
// too, as does the 600-frame default.
constexpr const char* kUsage = R"(Usage: tidelark [options]

  --scene NAME        start in the scene NAME (default: the main menu)
  --level FILE        play a Tiled map (.tmj) straight from its path
  --watch             with --level: reload the map when it (or its .level source under
                      src/ beside it, regenerated with the built levelgen) changes on
                      disk; the player stays where it was
  --headless          run without window or sound, as fast as possible; stops after
                      600 frames unless --frames is given
  --frames N          quit after N frames (in the window too)
  --input FILE        replay input recorded with --record (or written by hand)
  --record FILE       record every frame's input to FILE
  --trace FILE        write one JSON line per frame: frame, time, scene, run state
  --trace-fields LIST the groups each trace line holds, comma-separated (default:
                      run,save,player; also camera, animator, audio, ui, projectiles,
                      or all); docs/trace.md describes every field
  --data-dir DIR      keep the save file and preferences in DIR
  --screenshot FILE   save the last frame as a PNG (works with --headless too)
  --assets DIR        read scenes, levels and templates from DIR
  --help              show this text
)";

// Returns the exit status as well as printing, so main() can write "return Fail(...)". Status 2
// marks a bad command line; a failed start returns 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tidelark: %s\nTry 'tidelark --help'.\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  eng::RuntimeOptions options;
  // Declared before the runtime, so it is destroyed after it: traceHook below keeps a reference to
  // this object.
  game::FrameTrace trace;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // An option's value is the next word; an empty word or another option is no value.
    auto value = [&](std::string& out) {
      // The bounds test must come first, since the other two read argv[i + 1]. Only a double dash
      // counts as another option, so "-5" passes as a value and is left to the option's own check.
      if (i + 1 >= argc || argv[i + 1][0] == '\0' ||
          std::string_view(argv[i + 1]).starts_with("--"))
        return false;
      // Moves the outer loop's index too, so the value isn't parsed again as an option: with
      // "--frames 30 --headless", i goes from 1 to 2 here and the loop goes on at 3.
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames") {
      if (!value(text)) return Fail("--frames needs a number");
      auto n = eng::ParseInt(text);
      // Zero is accepted. Refusing negatives here leaves a negative options.frames to mean that
      // the option wasn't given.
      if (!n || *n < 0)
        return Fail("--frames needs a whole number of frames, not \"" + text + "\"");
      options.frames = *n;
    } else if (arg == "--scene") {
      if (!value(options.scene)) return Fail("--scene needs a scene name");
    } else if (arg == "--level") {
      if (!value(options.levelFile)) return Fail("--level needs a .tmj file");
    } else if (arg == "--input") {
      if (!value(options.inputFile)) return Fail("--input needs a file");
    } else if (arg == "--record") {
      if (!value(options.recordFile)) return Fail("--record needs a file");
    } else if (arg == "--trace") {
      if (!value(options.traceFile)) return Fail("--trace needs a file");
    } else if (arg == "--trace-fields") {
      if (!value(text)) return Fail("--trace-fields needs a list of groups, e.g. run,camera");
      std::string error;
      if (!trace.Select(text, error)) return Fail(error);
    } else if (arg == "--data-dir") {
      if (!value(options.dataDir)) return Fail("--data-dir needs a folder");
    } else if (arg == "--screenshot") {
      if (!value(options.screenshotFile)) return Fail("--screenshot needs a .png file");
    } else if (arg == "--assets") {
      if (!value(options.sourceAssets)) return Fail("--assets needs a folder");
    } else {
      return Fail("unknown option \"" + std::string(arg) + "\"");
    }
  }
  // Decided after the whole command line is read, so the order of --headless and --frames doesn't
  // matter. "--headless --frames 0" keeps its 0.
  if (options.headless && options.frames < 0) options.frames = 600;

  if (options.watch) {
    if (options.levelFile.empty()) return Fail("--watch needs --level FILE");
    // The levelgen built with this binary: <build>/tools/levelgen/levelgen.
    std::error_code ec;
    // The link gives the binary's real path even when the shell found it through PATH. Where it
    // can't be read, argv[0] is resolved against the current folder instead.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv[0], ec);
    options.levelgen = (self.parent_path() / "tools" / "levelgen" / "levelgen").string();
  }

  // Must come before a scene is loaded, because scenes refer to component classes by their
  // registered names.
  app::RegisterAllComponents();
  eng::Runtime runtime;
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  std::string error;
  if (!runtime.Init(options, &error)) {
    std::fprintf(stderr, "tidelark: %s\n", error.c_str());
    return 1;
  }
  // The level a tester asked for is where a death brings them back and where the exit leads on.
  game::LevelProgress::StartedFromCommandLine(
      options.levelFile.empty() ? options.scene
                                : std::filesystem::path(options.levelFile).stem().string());
  // Shared by the two reload hooks: the first fills it from the world before the reload, the
  // second puts it back afterwards. Both capture it by reference, so it has to live in main()
  // until Run() returns.
  game::PlayerPlace place;
  runtime.beforeLevelReload = [&] { place = game::PlayerPlace::Take(runtime.world()); };
  runtime.afterLevelReload = [&] { place.Restore(runtime.world()); };
  // Assist mode's game speed slows the window's steps while a level is played.
  runtime.clockScale = [&runtime] { return game::Assist::ClockScale(runtime.world()); };
  runtime.traceHook = [&runtime, &trace](nlohmann::json& line) {
    trace.Write(runtime.world(), line);
  };
  // Without an "Entry" scene the game still runs if --scene or --level named a start, only with no
  // fallback set here. With neither there is nothing to open, so it stops with status 1.
  if (runtime.world().SceneExists("Entry")) {
    runtime.fallbackScene = "Entry";
  } else if (options.scene.empty() && options.levelFile.empty()) {
    std::fprintf(stderr,
                 "tidelark: %s holds no game: there is no \"Entry\" scene (the main menu) in its "
                 "scenes; give --scene NAME to start in another scene\n",
                 options.sourceAssets.c_str());
    return 1;
  }
  return runtime.Run();
}
