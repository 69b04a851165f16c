#pragma once
// Small settings that outlive a launch (touch layout, ad settings, "rated" flag): typed int,
// float and string values by key, kept in one JSON file, "prefs.json", in the data folder.
// Main thread only; other threads hand their work over through MainQueue().
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Preferences {
 public:
  using Clock = std::chrono::steady_clock;
  // The settings are a few hundred bytes; a file past this is broken, and is not read whole.
  static constexpr std::size_t kMaxFileBytes = 256 * 1024;
  // Changes reach the disk at most this often while the game runs (SaveIfDue).
  static constexpr Clock::duration kSaveInterval = std::chrono::seconds(1);

  // Keeps its file in `folder` (empty: values live in memory only and Save fails). Nothing is
  // read until the first access. Entries that do not read well (a wrong type, out of range, an
  // unknown section) are logged and fall back to their defaults while every other key is kept;
  // a file that cannot be read at all is moved aside. Either way the file as it was is kept as
  // prefs.json.bad (older ones as .bad.1, .bad.2).
  explicit Preferences(std::string folder);

  // The stored value, or `def` when the key is absent or holds another type
  // (an int key read with GetFloat gives `def`, never a conversion).
  int GetInt(std::string_view key, int def = 0);
  float GetFloat(std::string_view key, float def = 0);
  std::string GetString(std::string_view key, std::string_view def = {});

  // Stores the value in memory, replacing any value of any type under `key`; Save writes it.
  // A NaN or infinite float is refused with a log line, so it never comes back as a position.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file atomically if anything changed since the last write; the app also calls it
  // when it quits. Returns false (and logs why) when the file could not be written; the values
  // stay in memory and the next Save tries again.
  bool Save();
  // Saves when something changed and the last write is at least kSaveInterval old, so a change
  // is on disk within about a second however often values change. The app calls it every frame.
  void SaveIfDue(Clock::time_point now = Clock::now());
  // True when a change has not reached the disk yet.
  bool HasUnsavedChanges() const { return dirty_; }

  const std::string& FilePath() const { return path_; }

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  template <typename T>
  const T* Find(std::string_view key);
  void Store(std::string_view key, Value value);

  std::string folder_;
  std::string path_;
  bool loaded_ = false;
  bool dirty_ = false;
  bool everWritten_ = false;
  Clock::time_point lastWrite_{};
  std::map<std::string, Value, std::less<>> values_;
};

// The game's preferences, in PersistentDataPath(); created on first use.
Preferences& Prefs();
// Saves the current store and opens the one in `folder` (the app calls this once it knows the
// data folder).
void UsePrefsFolder(std::string folder);
// For tests: drops the current instance, unsaved changes included; the next Prefs() reads from
// `folder` (empty: PersistentDataPath() again).
void ResetPrefsForTests(std::string folder = {});

}  // namespace eng
