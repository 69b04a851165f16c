/*
 * Exercises the file helpers of the engine against real files: atomic writes, whole and capped
 * reads, and the keeping of broken copies. The paths come from one helper that gives a folder per
 * process, so the tests share that folder and keep apart by using different file names. Two tests
 * turn on a process-wide switch that makes an atomic write fail just before its rename, and must
 * turn it off again before the next write that should succeed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <filesystem>

#include "engine/platform/Files.h"

namespace {

// Process 4321 asking for "atomic.txt" gets tidelark-tests-4321/atomic.txt under the system's
// temporary folder, so test runs going on at the same time don't touch each other's files. The
// folder is created on demand; the file itself is not.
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
  // EXPECT rather than ASSERT: a failure here must not leave the test before the switch is turned
  // off again.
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
  // On POSIX systems a folder can be opened for reading, so a successful open alone doesn't prove
  // there is a file.
  EXPECT_FALSE(eng::ReadFileText(folder)) << "a folder is not a file to read";
  EXPECT_FALSE(eng::ReadFileBytes(TempPath("missing.txt")));
}

TEST(Files, CappedReadTreatsAFilePastTheCapAsTooLarge) {
  std::string path = TempPath("capped.bin");
  struct Case {
    std::size_t fileBytes;
    std::size_t cap;
    eng::ReadStatus want;
  };
  // The cap is inclusive: 100 bytes fit a cap of 100, 101 do not, and an empty file fits even a
  // cap of 0.
  const Case cases[] = {
      {0, 0, eng::ReadStatus::Ok},
      {100, 100, eng::ReadStatus::Ok},
      {101, 100, eng::ReadStatus::TooLarge},
      {40000, 39999, eng::ReadStatus::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileBytes) + " bytes, cap " + std::to_string(c.cap));
    ASSERT_TRUE(eng::WriteFileAtomic(path, std::string(c.fileBytes, 'x')));
    // Starts with three stale bytes, so the size check below also proves that old content is
    // dropped, both for an empty file and for one that is too large.
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_EQ(eng::ReadFileCapped(path, c.cap, out), c.want);
    EXPECT_EQ(out.size(), c.want == eng::ReadStatus::Ok ? c.fileBytes : 0u);
  }
  std::vector<std::uint8_t> out;
  EXPECT_EQ(eng::ReadFileCapped(TempPath("no-such-file"), 10, out), eng::ReadStatus::CannotRead);
  // A device reports no size: the cap holds while reading.
  EXPECT_EQ(eng::ReadFileCapped("/dev/zero", 1000, out), eng::ReadStatus::TooLarge);
}

TEST(Files, BrokenCopiesAreNumberedAndTheOldestIsDropped) {
  std::string path = TempPath("kept.json");
  // Clears one slot more than is kept, because the last check expects that extra slot to be empty.
  for (int n = 0; n <= eng::kKeptBadFiles; ++n)
    std::filesystem::remove(eng::BadFilePath(path, n));
  // One round more than there are slots, so the last round has to push out the first copy.
  for (int i = 1; i <= eng::kKeptBadFiles + 1; ++i) {
    ASSERT_TRUE(eng::WriteFileAtomic(path, "broken " + std::to_string(i)));
    EXPECT_EQ(eng::KeepBadFile(path, false), path + ".bad");
    EXPECT_FALSE(eng::FileExists(path)) << "moved, not copied";
  }
  // Newest first: .bad holds the 4th, .bad.1 the 3rd, .bad.2 the 2nd; the 1st is gone.
  for (int n = 0; n < eng::kKeptBadFiles; ++n)
    EXPECT_EQ(eng::ReadFileText(eng::BadFilePath(path, n)).value_or(""),
              "broken " + std::to_string(eng::kKeptBadFiles + 1 - n));
  EXPECT_FALSE(eng::FileExists(eng::BadFilePath(path, eng::kKeptBadFiles)));

  ASSERT_TRUE(eng::WriteFileAtomic(path, std::string("still in use")));
  EXPECT_EQ(eng::KeepBadFile(path, true), path + ".bad");
  EXPECT_EQ(eng::ReadFileText(path).value_or(""), "still in use") << "a copy leaves the file";
  EXPECT_EQ(eng::ReadFileText(path + ".bad").value_or(""), "still in use");
}

TEST(Files, TempFilesArePerProcessAndDeadWritersLeftoversAreRemoved) {
  std::string path = TempPath("shared.json");
  // A process that has ended: its pid names no one now (until the system reuses it).
  pid_t dead = ::fork();
  // _exit ends the child at once, without running the exit handlers and buffer flushes it
  // inherited from the test program.
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  // The wait above matters: an ended child keeps its pid until it is reaped, and would still look
  // alive.
  std::string leftover = path + ".tmp." + std::to_string(dead);
  std::string parents = path + ".tmp." + std::to_string(::getppid());  // alive
  ASSERT_TRUE(eng::WriteFileAtomic(leftover, std::string("half")));
  ASSERT_TRUE(eng::WriteFileAtomic(parents, std::string("being written")));

  eng::SetAtomicWriteFailBeforeRenameForTests(true);
  EXPECT_FALSE(eng::WriteFileAtomic(path, std::string("mine")));
  eng::SetAtomicWriteFailBeforeRenameForTests(false);
  // The failed write leaves its temporary file behind; the successful write below uses the same
  // name and renames it away.
  EXPECT_EQ(eng::ReadFileText(path + ".tmp." + std::to_string(::getpid())).value_or(""), "mine")
      << "the temporary file is named after this process";

  ASSERT_TRUE(eng::WriteFileAtomic(path, std::string("done")));
  EXPECT_FALSE(eng::FileExists(leftover)) << "a dead writer's temporary file is cleared";
  EXPECT_TRUE(eng::FileExists(parents)) << "a live writer's temporary file is left alone";
  EXPECT_FALSE(eng::FileExists(path + ".tmp." + std::to_string(::getpid())));
  std::filesystem::remove(parents);
}

}  // namespace
