#pragma once
// The rate prompt: five faces to choose from, then a rate button that sends three faces or more
// to the store page and fewer to a feedback mail, and stores "IsAppRated" so it never comes
// back. The live prompt stays across scene loads until it is closed; a second copy destroys
// itself at creation.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"

namespace TavroRate::Core {

class RatePopup : public eng::Behaviour {
 public:
  static constexpr const char* kIsAppRated = "IsAppRated";

  eng::Ref<eng::GameObject> ratePanel;
  eng::Ref<eng::GameObject> thanksPanel;
  std::vector<eng::Ref<eng::Image>> emojis;
  std::vector<const eng::Sprite*> emojisEnable;
  std::vector<const eng::Sprite*> emojisDisable;
  eng::Ref<eng::Button> rateBtn;
  eng::Ref<eng::Text> rateBtnText;
  int Star = 0;
  static void Fields(eng::FieldTable<RatePopup>& t);

  static RatePopup* Instance() { return instance_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void EnjoyButton(int star);
  void RateButton();
  void CloseButton();

  // Percent-encoded for a URL query, spaces as "%20" (mail apps show "+" as it is).
  static std::string EscapeURL(std::string_view text);
  // Where RateButton sends the player for `star`.
  static std::string RateURL(int star);
  // The last address the prompt opened this run, for the trace.
  static const std::string& lastOpenedURL() { return lastOpenedURL_; }

 private:
  static inline RatePopup* instance_ = nullptr;
  static inline std::string lastOpenedURL_;
};

}  // namespace TavroRate::Core
