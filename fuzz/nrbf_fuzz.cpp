// Feeds arbitrary bytes to the save-file decoder. It must never crash or read outside the input,
// and whatever it accepts must survive being written again and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/data/Nrbf.h"

namespace {

// The game's save record, so the seeds (real save files) reach the deep paths.
constexpr std::string_view kSaveMembers[] = {"stageNo",      "levelNo",    "lifeCount",
                                             "score",        "checkPoint", "potCollected",
                                             "projectileNo", "ringCount"};
constexpr std::string_view kOneMember[] = {"stageNo"};

void Check(std::span<const std::uint8_t> bytes, std::string_view className,
           std::span<const std::string_view> members) {
  auto record = eng::DecodeInt32Class(bytes, className, members);
  if (!record) return;
  // Only the fixed-width ids may differ from what we write, so the size must match.
  auto again = eng::EncodeInt32Class(*record);
  if (again.size() != bytes.size()) std::abort();
  auto reread = eng::DecodeInt32Class(again, className, members);
  if (!reread || !(*reread == *record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  Check(bytes, "GameData", kSaveMembers);
  Check(bytes, "GameData", kOneMember);
  return 0;
}
