#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <filesystem>

#include "engine/platform/Files.h"

namespace {

std::string TempPath(const char* name) {
  auto dir =
      std::filesystem::temp_directory_path() / ("tidelark-tests-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

TEST(Files, AtomicWriteReplacesWholeFile) {
  std::string path = TempPath("atomic.txt");
  ASSERT_TRUE(eng::WriteFileAtomic(path, std::string("first")));
  ASSERT_TRUE(eng::WriteFileAtomic(path, std::string("second")));
  EXPECT_EQ(eng::ReadFileText(path).value_or(""), "second");
}

TEST(Files, InterruptedBeforeRenameKeepsOldContent) {
  std::string path = TempPath("interrupted.txt");
  ASSERT_TRUE(eng::WriteFileAtomic(path, std::string("old save")));
  eng::SetAtomicWriteFailBeforeRenameForTests(true);
  std::string error;
  EXPECT_FALSE(eng::WriteFileAtomic(path, std::string("new save"), &error));
  eng::SetAtomicWriteFailBeforeRenameForTests(false);
  EXPECT_EQ(eng::ReadFileText(path).value_or(""), "old save");
  EXPECT_FALSE(error.empty());
}

TEST(Files, WriteIntoMissingFolderFailsWithReason) {
  std::string error;
  EXPECT_FALSE(eng::WriteFileAtomic("/nonexistent-folder/x/save.ovk", std::string("x"), &error));
  EXPECT_NE(error.find("/nonexistent-folder/x/save.ovk"), std::string::npos) << error;
}

TEST(Files, AFolderOrAMissingFileReadsAsNothing) {
  std::string folder = TempPath("a-folder");
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(eng::ReadFileText(folder)) << "a folder is not a file to read";
  EXPECT_FALSE(eng::ReadFileBytes(TempPath("missing.txt")));
}

}  // namespace
