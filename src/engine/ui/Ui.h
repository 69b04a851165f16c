#pragma once
// The UI: canvases of rectangles with anchors, images, text, buttons whose events call handlers by
// name from scene data, sliders and drag events. UI space is the 854×480 reference canvas with
// y up from the bottom-left, like screen positions.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

class RenderDevice;
class PixelFont;

// The root of a UI tree. Canvases draw over the world, in sorting order.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{float(kCanvasWidth), float(kCanvasHeight)};
  int sortingOrder = 0;
  Ref<GameObject> firstFocus;  // where the keyboard focus starts on this screen, if set
  static void Fields(FieldTable<Canvas>& t);

 protected:
  void OnAttach() override;
  void OnRemove() override;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  static void Fields(FieldTable<RectTransform>& t);

  void setAnchoredPosition(Vec2 p) { anchoredPosition = p; }
  // The rectangle in UI space, from the parents' rectangles.
  Rect rect() const;
  // The pivot point in UI space; setting it moves anchoredPosition to match.
  Vec2 screenPosition() const;
  void setScreenPosition(Vec2 p);
};

class Image : public Component {
 public:
  const Sprite* sprite = nullptr;
  Color color;
  bool raycastTarget = true;
  static void Fields(FieldTable<Image>& t);
  void setColor(Color c) { color = c; }
};

class Text : public Component {
 public:
  std::string text;
  Color color;
  float scale = 2;                   // pixel font scale on the 854×480 canvas
  std::string alignment = "Centre";  // "Left", "Centre" or "Right"
  static void Fields(FieldTable<Text>& t);
  void setText(std::string t) { text = std::move(t); }
};

// A handler named in scene data: the target object, the component type and the handler name.
struct UiHandler {
  Ref<GameObject> target;
  std::string component;
  std::string handler;
  Json* arg = nullptr;
  std::shared_ptr<Json> argStore;
  void Invoke() const;
};

// A behaviour that wants pointer events on its object's rectangle implements this.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(Vec2 /*screen*/) {}
  virtual void OnPointerUp(Vec2 /*screen*/) {}
  virtual void OnDrag(Vec2 /*screen*/) {}
};

// A behaviour whose object takes the keyboard and gamepad focus implements this (a button or a
// slider takes it without). OnNavigate gets each arrow press while focused (a unit step, y up)
// and returns true when it used it, so focus stays; OnConfirm gets Enter or the pad's A.
class FocusHandler {
 public:
  virtual ~FocusHandler() = default;
  virtual bool OnNavigate(Vec2 /*direction*/) { return false; }
  virtual void OnConfirm() {}
  // Drawn around the focus frame: the object is being moved rather than just focused.
  virtual bool FocusHeld() const { return false; }
};

// Marks a dialog or panel: while one is shown, the focus stays on the buttons inside the
// top-most one.
class UiModal : public Component {
 public:
  Ref<GameObject> firstFocus;  // where the focus goes first (the safe answer), if set
  // Laid over the whole canvas just before the dialog is drawn, so everything behind it (the
  // world, the screen, another dialog) steps back; alpha 0 leaves it undimmed.
  Color dim{0.02f, 0.02f, 0.06f, 0.6f};
  static void Fields(FieldTable<UiModal>& t);
};

class Button : public Component {
 public:
  bool interactable = true;
  bool navigable = true;  // false: the keyboard focus passes it by (the touch buttons in play)
  bool cancel = false;    // Escape, the back key or the pad's B click it (a dialog's "no")
  const Sprite* pressedSprite = nullptr;
  // A held finger slides between buttons that have this: moving onto one presses it (and lets go
  // of the one it leaves); moving off onto no such button lets go. A d-pad's behaviour.
  bool slide = false;
  std::vector<UiHandler> onPointerDown;
  std::vector<UiHandler> onPointerUp;
  std::vector<UiHandler> onClick;
  static void Fields(FieldTable<Button>& t);
  bool pressed() const { return pointer_ >= 0; }

  // Engine: a pointer went down on, or came up from, this button.
  void Press(int pointer);
  void Release(bool click);

 protected:
  void OnActiveChanged() override;
  void OnRemove() override;

 private:
  friend class UiSystem;
  int pointer_ = -1;
  const Sprite* normalSprite_ = nullptr;
};

class Slider : public Component {
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> handleRect;  // placed along the slider by its value
  std::vector<UiHandler> onValueChanged;
  static void Fields(FieldTable<Slider>& t);
  void setValue(float v);
  // The step an arrow key moves it: a twentieth of the range, at least 1 for whole numbers.
  float KeyStep() const;
  void PlaceHandle();
  // Engine: the pointer is at this UI position while dragging the slider.
  void DragTo(Vec2 screen);
};

// Routes pointers to the UI and draws the canvases.
class UiSystem : public WorldSystem {
 public:
  UiSystem();
  ~UiSystem() override;
  static UiSystem* Current();

  // Once per frame, before the world's frame: presses, releases, drags, clicks, and the focus
  // moved by the arrows, the d-pad and the stick, and confirmed by Enter, Space or the pad's A;
  // Escape, Backspace or the pad's B click the shown cancel button, if there is one.
  void ProcessInput(const InputState& input);

  // The object with the keyboard focus (null: none yet, or it went away).
  GameObject* focused() const;
  // This frame's back press (Escape, Backspace, the pad's B) already clicked a cancel button, so
  // nothing else should answer it.
  bool backTaken() const { return backTaken_; }
  // Shown from the first arrow press until the next pointer press.
  bool focusVisible() const { return focusVisible_ && focused(); }
  void SetFocus(GameObject* o);
  // Whether an object can take the focus now.
  bool Focusable(GameObject* o) const;
  void Draw(RenderDevice& device, const PixelFont* font);

  void Add(Canvas* c) { canvases_.push_back(c); }
  void Remove(Canvas* c);
  // Canvas pixels (y down) to UI space (y up).
  static Vec2 CanvasToUi(Vec2 canvas) { return {canvas.x, float(kCanvasHeight) - canvas.y}; }
  // The top-most live object under a UI point that takes pointers, or null. While a dialog
  // (UiModal) is open only it and what is inside it can be hit.
  GameObject* HitTest(Vec2 ui) const;
  // The live UI objects in drawing order, back to front, as Draw would draw them now. The list
  // is reused: it holds until the next call, Draw or HitTest.
  const std::vector<GameObject*>& LiveObjects() const {
    CollectAll();
    return order_;
  }

 private:
  struct Capture {
    int pointer;
    Ref<GameObject> object;  // empty: a finger held on nothing, which may slide onto a button
    Vec2 at;                 // UI position at the last look, so a finger at rest costs nothing
    bool slides = false;     // went down on a sliding button or on nothing
  };
  // A held finger that moved: hands its press to the sliding button now under it, if any.
  void Slide(Capture& cap, Vec2 ui);
  void Collect(GameObject* o, std::vector<GameObject*>& out) const;
  // The pointer id a confirmed button is pressed with: no finger or mouse has it.
  static constexpr int kFocusPointer = 99;
  void Navigate(const InputState& input);
  GameObject* FirstFocusable() const;
  void Cancel(const InputState& input);
  bool backTaken_ = false;
  GameObject* NextInDirection(GameObject* from, Vec2 dir) const;
  GameObject* ModalScope() const;
  bool FocusableIn(GameObject* o, GameObject* scope) const;
  void DrawFocus(RenderDevice& device);

  std::vector<Canvas*> canvases_;
  std::vector<Capture> captures_;
  Ref<GameObject> focus_;
  bool focusVisible_ = false;
  void CollectAll() const;
  mutable std::vector<GameObject*> order_;
  mutable std::vector<Canvas*> sortedCanvases_;
};

template <>
struct FieldCodec<UiHandler> {
  static bool Read(const Json& v, UiHandler& out, LoadContext& ctx, std::string& err);
};

void RegisterUiComponents();

}  // namespace eng
