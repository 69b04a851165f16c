#include "engine/platform/Preferences.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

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

std::string JoinPath(const std::string& folder, const char* name) {
  if (folder.empty()) return {};
  return folder + "/" + name;
}

// The double with the float's shortest decimal text, so 0.1f is written "0.1", not
// "0.10000000149011612", and still reads back as the same float.
double ShortestDouble(float value) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  double result = value;
  std::from_chars(buffer, end, result);
  return result;
}

// Reads `text` into `out`, or returns what is wrong with it.
std::string ParsePreferences(
    const std::string& text,
    std::map<std::string, std::variant<int, float, std::string>, std::less<>>& out) {
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return "it is not valid JSON";
  if (!root.is_object()) return "the top level is not an object";
  for (auto& [section, entries] : root.items()) {
    if (section != kIntSection && section != kFloatSection && section != kStringSection)
      return "unknown section \"" + section + "\"";
    if (!entries.is_object()) return "section \"" + section + "\" is not an object";
    for (auto& [key, value] : entries.items()) {
      std::string where = "\"" + key + "\" in section \"" + section + "\"";
      if (section == kIntSection) {
        if (!value.is_number_integer()) return where + " is not a whole number";
        bool fits = value.is_number_unsigned()
                        ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                        : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                              value.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) return where + " is out of range";
        out[key] = value.get<int>();
      } else if (section == kFloatSection) {
        if (!value.is_number()) return where + " is not a number";
        double number = value.get<double>();
        if (!std::isfinite(static_cast<float>(number))) return where + " is out of range";
        out[key] = static_cast<float>(number);
      } else {
        if (!value.is_string()) return where + " is not text";
        out[key] = value.get<std::string>();
      }
    }
  }
  return {};
}
}  // namespace

Preferences::Preferences(std::string folder)
    : folder_(std::move(folder)), path_(JoinPath(folder_, "prefs.json")) {}

void Preferences::Load() {
  if (loaded_) return;
  loaded_ = true;
  if (path_.empty() || !FileExists(path_)) return;
  auto text = ReadFileText(path_);
  std::string problem = text ? ParsePreferences(*text, values_) : "it cannot be read";
  if (problem.empty()) return;

  values_.clear();
  std::string aside = path_ + ".bad";
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  LogError("Preferences file " + path_ + " is broken (" + problem + "); " +
           (ec ? "it could not be moved aside (" + ec.message() + ")" : "it was kept as " + aside) +
           " and the defaults are used");
  // Whatever the player sets next replaces the broken file.
  dirty_ = true;
}

template <typename T>
const T* Preferences::Find(std::string_view key) {
  Load();
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  return std::get_if<T>(&it->second);
}

void Preferences::Store(std::string_view key, Value value) {
  Load();
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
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
  if (!dirty_) return true;
  if (path_.empty()) {
    LogError("Preferences not saved: no data folder is set");
    return false;
  }
  Json root = {{kIntSection, Json::object()},
               {kFloatSection, Json::object()},
               {kStringSection, Json::object()}};
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value)) root[kIntSection][key] = *i;
    if (const float* f = std::get_if<float>(&value)) root[kFloatSection][key] = ShortestDouble(*f);
    if (const std::string* s = std::get_if<std::string>(&value)) root[kStringSection][key] = *s;
  }
  // Invalid UTF-8 in a string is written replaced rather than throwing.
  std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

  std::error_code ec;
  if (!folder_.empty()) std::filesystem::create_directories(folder_, ec);
  std::string error;
  if (!WriteFileAtomic(path_, text, &error)) {
    LogError("Preferences not saved: " + error);
    return false;
  }
  dirty_ = false;
  return true;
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
  if (auto& instance = Instance()) instance->Save();
  ResetPrefsForTests(std::move(folder));
}

void ResetPrefsForTests(std::string folder) {
  Instance().reset();
  TestFolder() = std::move(folder);
}

}  // namespace eng
