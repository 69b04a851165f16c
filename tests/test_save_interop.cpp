// The save file against .NET's own BinaryFormatter (Mono), both ways and byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/SaveData.h"

namespace {

namespace fs = std::filesystem;
using game::GameData;
using game::SaveData;

// Compares saves with those of a .NET program that RunPeer starts under mono, in both directions.
// DotNetWrite has the peer make a file that LoadGame must read, and DotNetRead turns the peer's
// printout of a file into a map from name to text. One test compares the files of both writers
// directly. The peer changes files behind SaveData's back, so ResetForTests has to come between
// DotNetWrite and LoadGame.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// 123450 is 0x0001E23A, stored low byte first as 3A E2 01 00, so a swapped byte order would show.
// AnotherLibraryNameIsReadAndReproduced takes the extremes as kCases[3], so the order of the rows
// matters.
const GameData kCases[] = {
    {1, 1, 2, 0, 0, 0, 0, 0},                     // a new game
    {0, 0, 0, 0, 0, 0, 0, 0},                     // all zero
    {2, 3, -1, 123450, 4, 1, 2, 99},              // the last life lost
    {kMax, kMin, kMin, kMax, -1, 1, kMin, kMax},  // the extremes
};

const std::string kLongLibrary = std::string(TIDELARK_SAVE_PEER_LONG_LIBRARY) +
                                 ", Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The -1 stands when the command could not be started or did not exit normally.
struct PeerResult {
  int exitCode = -1;
  std::string output;
};

// Runs the peer through the shell, so callers must quote names and paths. Stderr is merged into
// the output, which lets a failed assertion print the peer's own message.
PeerResult RunPeer(const std::string& arguments) {
  const std::string command = "mono '" TIDELARK_SAVE_PEER "' " + arguments + " 2>&1";
  PeerResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 256> buffer{};
  // fgets takes at most 255 characters at a time; a line of 600 comes as 255, 255 and 90 and is
  // joined again by appending.
  while (std::fgets(buffer.data(), buffer.size(), pipe))
    result.output += buffer.data();
  int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

class SaveInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("mono --version >/dev/null 2>&1"), 0)
        << "mono is not installed: the save-file interop tests need Debian's mono-runtime and "
           "mono-mcs (run scripts/deps.sh)";
    ASSERT_TRUE(fs::exists(TIDELARK_SAVE_PEER))
        << TIDELARK_SAVE_PEER << " was not built: install mono-mcs (scripts/deps.sh), then "
        << "configure and build again";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / "tidelark-save-tests" /
              (std::string("interop-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::SetPersistentDataPath(folder_.string());
    SaveData::ResetForTests();
  }
  void TearDown() override {
    SaveData::ResetForTests();
    eng::SetPersistentDataPath("");
    fs::remove_all(folder_);
  }

  // .NET writes `data` as a GameData of the assembly `library` into `path`.
  void DotNetWrite(const GameData& data, const std::string& path,
                   const std::string& library = "Tidelark") {
    std::string arguments = "write " + Quote(library) + " " + Quote(path);
    // The values go by position, so the peer has to take them in the order of kMembers.
    for (auto member : GameData::kMembers)
      arguments += " " + std::to_string(data.*member);
    auto result = RunPeer(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
  }

  // What .NET reads from `path`: the library and each member, by name.
  std::map<std::string, std::string> DotNetRead(const std::string& path) {
    auto result = RunPeer("read " + Quote(path));
    // EXPECT, since gtest's ASSERT can only stand in a function returning void.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start < result.output.size()) {
      std::size_t end = result.output.find('\n', start);
      if (end == std::string::npos) end = result.output.size();
      std::string line = result.output.substr(start, end - start);
      std::size_t space = line.find(' ');
      if (space != std::string::npos) fields[line.substr(0, space)] = line.substr(space + 1);
      start = end + 1;
    }
    return fields;
  }

  fs::path folder_;
};

TEST_F(SaveInteropTest, LoadGameReadsWhatDotNetWrote) {
  for (const GameData& data : kCases) {
    DotNetWrite(data, SaveData::SavePath());
    SaveData::ResetForTests();
    auto loaded = SaveData::LoadGame();
    ASSERT_TRUE(loaded) << "record " << data.stageNo << "," << data.levelNo << "...";
    for (std::size_t i = 0; i < GameData::kMembers.size(); ++i) {
      EXPECT_EQ((*loaded).*GameData::kMembers[i], data.*GameData::kMembers[i])
          << GameData::kMemberNames[i];
    }
  }
}

TEST_F(SaveInteropTest, DotNetReadsWhatSaveGameWrote) {
  for (const GameData& data : kCases) {
    ASSERT_TRUE(SaveData::SaveGame(data));
    auto fields = DotNetRead(SaveData::SavePath());
    // The map's operator[] gives an empty string for a name the peer did not print, so a missing
    // entry fails the comparison.
    EXPECT_EQ(fields["library"], game::kCodeLibraryName);
    for (std::size_t i = 0; i < GameData::kMembers.size(); ++i) {
      const std::string name(GameData::kMemberNames[i]);
      EXPECT_EQ(fields[name], std::to_string(data.*GameData::kMembers[i])) << name;
    }
  }
}

TEST_F(SaveInteropTest, SaveGameWritesTheBytesDotNetWrites) {
  const std::string dotNetPath = (folder_ / "dotnet.ovk").string();
  for (const GameData& data : kCases) {
    DotNetWrite(data, dotNetPath);
    ASSERT_TRUE(SaveData::SaveGame(data));
    auto ours = eng::ReadFileBytes(SaveData::SavePath());
    auto theirs = eng::ReadFileBytes(dotNetPath);
    ASSERT_TRUE(ours && theirs);
    EXPECT_EQ(*ours, *theirs) << "lifeCount " << data.lifeCount;
  }
}

TEST_F(SaveInteropTest, AnotherLibraryNameIsReadAndReproduced) {
  static_assert(sizeof(TIDELARK_SAVE_PEER_LONG_LIBRARY) > 1);
  // The format writes a string's length seven bits to a byte, so 127 is the last that fits in one;
  // 200 would be C8 01.
  ASSERT_GT(kLongLibrary.size(), 127u) << "should need a two-byte length prefix";
  const GameData data = kCases[3];
  DotNetWrite(data, SaveData::SavePath(), TIDELARK_SAVE_PEER_LONG_LIBRARY);
  SaveData::ResetForTests();
  EXPECT_EQ(SaveData::LoadGame(), data);
  // Shows two things: Encode gives .NET's bytes for this library name, and LoadGame took the file
  // without moving or rewriting it.
  EXPECT_EQ(eng::ReadFileBytes(SaveData::SavePath()), data.Encode(kLongLibrary));

  const std::string ours = (folder_ / "ours.ovk").string();
  // Encode is called directly because SaveGame writes kCodeLibraryName, as
  // DotNetReadsWhatSaveGameWrote checks.
  ASSERT_TRUE(eng::WriteFileAtomic(ours, data.Encode(kLongLibrary)));
  EXPECT_EQ(DotNetRead(ours)["library"], kLongLibrary);
}

}  // namespace
