#include "monetization/GAManager.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "monetization/AppCoreData.h"

namespace TavroMonetization {

void GAManager::Awake() {
  if (instance_ && instance_ != this) {
    gameObject().world().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

void GAManager::Start() {
  if (instance_ == this) Initialize();
}

void GAManager::Initialize() {
  if (queue_) return;
  queue_ = std::make_unique<AnalyticsQueue>(eng::PersistentDataPath() + "/" + kQueueFile);
  options_ = Config::AppCoreData::RequestOptions();
  options_.maxBodyBytes = 16 * 1024;  // the endpoint's reply is read for its status only
}

void GAManager::Update() {
  if (!queue_) return;
  queue_->Update(eng::Time::unscaledDeltaTime(), Config::AppCoreData::deployment().analyticsUrl,
                 options_);
}

void GAManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void GAManager::StartGameEvent(const std::string& msg) {
  Initialize();  // an intro that starts in the manager's first frame comes before its Start
  queue_->RecordProgressionStart(msg);
}

}  // namespace TavroMonetization
