/*
 * Lets one overlay at a time hold the static pointer; a rejected copy's OnDestroy leaves that
 * pointer as it is.
 */
#include "monetization/LoadingCanvas.h"

#include "engine/core/World.h"

namespace TavroMonetization::Core {

void LoadingCanvas::Awake() {
  if (instance_ && instance_ != this) {
    gameObject().world().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

void LoadingCanvas::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

}  // namespace TavroMonetization::Core
