/*
 * Keeps typed values in one in-memory map and mirrors it to a JSON file. Every read or change
 * first goes through Load, which reads the file once and sets bad content aside. Changes only set
 * dirty_; Save writes the whole map and clears the flag, and SaveIfDue limits how often that
 * happens. Prefs creates the shared instance on demand, and UsePrefsFolder or ResetPrefsForTests
 * replaces it.
 */
#include "engine/platform/Preferences.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace eng {
namespace {
using Json = nlohmann::json;

// The file holds one object per type, so the type of each value survives a restart:
// {"int": {"IsAdsShow": 1}, "float": {"jumpPosX": -120.5}, "string": {"sliderValue": "60"}}
constexpr const char* kIntSection = "int";
constexpr const char* kFloatSection = "float";
constexpr const char* kStringSection = "string";

// An empty folder gives an empty path, which Load, Save and SaveIfDue take to mean memory only;
// without this the file would land in "/".
std::string JoinPath(const std::string& folder, const char* name) {
  if (folder.empty()) return {};
  return folder + "/" + name;
}

// The double with the float's shortest decimal text, so 0.1f is written "0.1", not
// "0.10000000149011612", and still reads back as the same float.
double ShortestDouble(float value) {
  // to_chars without a precision writes the fewest digits that identify this float; reading those
  // digits as a double gives the value the JSON writer then prints just as briefly.
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  double result = value;
  std::from_chars(buffer, end, result);
  return result;
}

using Values = std::map<std::string, std::variant<int, float, std::string>, std::less<>>;

// Reads one entry of a section into `out`, or returns what is wrong with it.
std::string ParseEntry(const std::string& section, const std::string& key, const Json& value,
                       Values& out) {
  std::string where = "\"" + key + "\" in section \"" + section + "\"";
  if (section == kIntSection) {
    if (!value.is_number_integer()) return where + " is not a whole number";
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type before narrowing. 2147483648 is refused as one above the int
    // maximum, while -5 takes the signed branch.
    bool fits = value.is_number_unsigned()
                    ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                    : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) return where + " is out of range";
    out[key] = value.get<int>();
  } else if (section == kFloatSection) {
    // A whole number is accepted here too, so a hand-written 60 reads as 60.0f.
    if (!value.is_number()) return where + " is not a number";
    double number = value.get<double>();
    // The check follows the narrowing because 1e39 is finite as a double but infinite as a float.
    if (!std::isfinite(static_cast<float>(number))) return where + " is out of range";
    out[key] = static_cast<float>(number);
  } else {
    if (!value.is_string()) return where + " is not text";
    out[key] = value.get<std::string>();
  }
  return {};
}

// Reads `text` into `out`. Returns what makes the whole file unreadable (then `out` is left
// empty), or empty; the entries that do not read well are skipped and listed in `badEntries`.
std::string ParsePreferences(const std::string& text, Values& out,
                             std::vector<std::string>& badEntries) {
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return "it is not valid JSON";
  if (!root.is_object()) return "the top level is not an object";
  // All sections fill the same map, so a key found in two of them keeps the value read last. The
  // sections come in alphabetical order, so "string" wins over "int".
  for (auto& [section, entries] : root.items()) {
    if (section != kIntSection && section != kFloatSection && section != kStringSection) {
      badEntries.push_back("unknown section \"" + section + "\"");
      continue;
    }
    if (!entries.is_object()) {
      badEntries.push_back("section \"" + section + "\" is not an object");
      continue;
    }
    for (auto& [key, value] : entries.items()) {
      std::string problem = ParseEntry(section, key, value, out);
      if (!problem.empty()) badEntries.push_back(std::move(problem));
    }
  }
  return {};
}
}  // namespace

Preferences::Preferences(std::string folder)
    : folder_(std::move(folder)), path_(JoinPath(folder_, "prefs.json")) {}

void Preferences::Load() {
  if (loaded_) return;
  // Set before the file is touched, so a failed read is not repeated, or logged again, at every
  // access.
  loaded_ = true;
  if (path_.empty() || !FileExists(path_)) return;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> badEntries;
  std::string problem;
  switch (ReadFileCapped(path_, kMaxFileBytes, bytes)) {
    case ReadStatus::Ok:
      problem = ParsePreferences(std::string(bytes.begin(), bytes.end()), values_, badEntries);
      break;
    case ReadStatus::CannotRead:
      // Maybe only for now (permissions, a busy device): leave the file where it is.
      LogError("Preferences file " + path_ + " cannot be read; the defaults are used");
      return;
    case ReadStatus::TooLarge:
      problem = "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
      break;
  }
  // A file that read without complaint leaves dirty_ false, so merely loading it never causes a
  // write.
  if (problem.empty() && badEntries.empty()) return;

  std::string error;
  if (!problem.empty()) {
    values_.clear();
    std::string aside = KeepBadFile(path_, false, &error);
    LogError("Preferences file " + path_ + " is broken (" + problem + "); " +
             (aside.empty() ? "it could not be moved aside (" + error + ")"
                            : "it was kept as " + aside) +
             " and the defaults are used");
  } else {
    // The good keys stay; the file as it was is kept, since the next save drops the bad ones.
    std::string list;
    for (const auto& entry : badEntries)
      list += (list.empty() ? "" : "; ") + entry;
    // The copy leaves prefs.json in place with its good keys until the next save, whereas a wholly
    // broken file is moved away.
    std::string aside = KeepBadFile(path_, true, &error);
    LogError("Preferences file " + path_ + ": " + list + "; the defaults are used for " +
             (badEntries.size() == 1 ? "it" : "them") + " and every other key is kept" +
             (aside.empty() ? " (the file could not be copied aside: " + error + ")"
                            : " (the file as it was is kept as " + aside + ")"));
  }
  // The next save writes a file that reads well.
  dirty_ = true;
}

// Gives null both for an absent key and for one of another type, which is how the getters fall
// back to their default. The pointer leads into the map, so it holds only until that entry is
// changed or erased.
template <typename T>
const T* Preferences::Find(std::string_view key) {
  Load();
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  return std::get_if<T>(&it->second);
}

void Preferences::Store(std::string_view key, Value value) {
  // Loading must come first: a later Load would put the file's old value over the one stored here.
  Load();
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    // Variants are equal only when type and value both match, so setting int 1 over float 1.0
    // counts as a change, while setting the same int again causes no write.
    if (it->second == value) return;
    it->second = std::move(value);
  }
  dirty_ = true;
}

int Preferences::GetInt(std::string_view key, int def) {
  const int* value = Find<int>(key);
  return value ? *value : def;
}

float Preferences::GetFloat(std::string_view key, float def) {
  const float* value = Find<float>(key);
  return value ? *value : def;
}

std::string Preferences::GetString(std::string_view key, std::string_view def) {
  const std::string* value = Find<std::string>(key);
  return value ? *value : std::string(def);
}

void Preferences::SetInt(std::string_view key, int value) {
  Store(key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
  // JSON has no form for NaN or infinity, so such a value could not be read back as a float.
  if (!std::isfinite(value)) {
    LogError("Preferences: refused to store a non-finite value under \"" + std::string(key) + "\"");
    return;
  }
  Store(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Store(key, std::string(value));
}

bool Preferences::HasKey(std::string_view key) {
  Load();
  // True for a value of any type, so a key can exist while GetInt still gives its default for it.
  return values_.find(key) != values_.end();
}

void Preferences::DeleteKey(std::string_view key) {
  Load();
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Preferences::DeleteAll() {
  Load();
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool Preferences::Save() {
  // With nothing changed this succeeds even when no folder is set.
  if (!dirty_) return true;
  if (path_.empty()) {
    LogError("Preferences not saved: no data folder is set");
    return false;
  }
  Json root = {{kIntSection, Json::object()},
               {kFloatSection, Json::object()},
               {kStringSection, Json::object()}};
  for (const auto& [key, value] : values_) {
    // Each value holds exactly one type, so just one of these three tests succeeds and picks the
    // section.
    if (const int* i = std::get_if<int>(&value)) root[kIntSection][key] = *i;
    if (const float* f = std::get_if<float>(&value)) root[kFloatSection][key] = ShortestDouble(*f);
    if (const std::string* s = std::get_if<std::string>(&value)) root[kStringSection][key] = *s;
  }
  // Invalid UTF-8 in a string is written replaced rather than throwing.
  std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

  std::error_code ec;
  // The error code keeps a failure from throwing, and a folder that already exists is not an
  // error.
  if (!folder_.empty()) std::filesystem::create_directories(folder_, ec);
  std::string error;
  // Returning before dirty_ is cleared is what lets a later Save try again.
  if (!WriteFileAtomic(path_, text, &error)) {
    LogError("Preferences not saved: " + error);
    return false;
  }
  dirty_ = false;
  everWritten_ = true;
  lastWrite_ = Clock::now();
  return true;
}

void Preferences::SaveIfDue(Clock::time_point now) {
  // Without the path test, a memory-only store would log a failed save again and again.
  if (!dirty_ || path_.empty()) return;
  // The first change is written at once, since nothing has been written yet. After a write at 10.0
  // s, a change at 10.3 s waits for the first frame at or after 11.0 s.
  if (everWritten_ && now - lastWrite_ < kSaveInterval) return;
  Save();
  // A failed write is retried at the same pace, not every frame.
  everWritten_ = true;
  // This replaces the time Save recorded, so the interval is measured on the caller's `now`.
  lastWrite_ = now;
}

namespace {
std::unique_ptr<Preferences>& Instance() {
  static std::unique_ptr<Preferences> instance;
  return instance;
}
std::string& TestFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

Preferences& Prefs() {
  auto& instance = Instance();
  if (!instance)
    instance =
        std::make_unique<Preferences>(TestFolder().empty() ? PersistentDataPath() : TestFolder());
  return *instance;
}

void UsePrefsFolder(std::string folder) {
  // Only an existing instance is saved; none is created just for this. A failed save is logged,
  // and the switch goes ahead.
  if (auto& instance = Instance()) instance->Save();
  ResetPrefsForTests(std::move(folder));
}

void ResetPrefsForTests(std::string folder) {
  // Destroying the instance writes nothing, and references earlier returned by Prefs become
  // invalid, so callers must not hold on to them.
  Instance().reset();
  TestFolder() = std::move(folder);
}

}  // namespace eng
