#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/FieldCodecs.h"
#include "engine/render/Display.h"
#include "engine/render/PixelFont.h"
#include "engine/render/RenderDevice.h"

namespace eng {
namespace {
// Set by the UiSystem constructor and cleared by its destructor. While it is null, canvases attach
// and leave without registering.
UiSystem* g_ui = nullptr;

bool Live(const GameObject* o) {
  return o && o->activeInHierarchy() && !o->destroyed();
}
}  // namespace

// With a component named, the type and its handler are checked here, so a misspelt name fails the
// load. Without one, the handler is looked up at Invoke, when the target's components are known.
bool FieldCodec<UiHandler>::Read(const Json& v, UiHandler& out, LoadContext& ctx,
                                 std::string& err) {
  if (!v.is_object() || !v.contains("handler") || !v["handler"].is_string()) {
    err = "a handler is {\"target\": path, \"component\": type, \"handler\": name}";
    return false;
  }
  out.handler = v["handler"].get<std::string>();
  out.component = v.value("component", std::string());
  if (v.contains("arg")) {
    // Shared ownership lets copies of the handler keep using the same Json: the raw arg pointer in
    // each copy stays valid as long as one of them holds argStore.
    out.argStore = std::make_shared<Json>(v["arg"]);
    out.arg = out.argStore.get();
  }
  if (!out.component.empty()) {
    const ComponentType* type = ComponentRegistry::Get().Find(out.component);
    if (!type) {
      err = "unknown component \"" + out.component + "\"";
      return false;
    }
    if (!type->FindHandler(out.handler)) {
      err = out.component + " has no handler \"" + out.handler + "\"";
      return false;
    }
  }
  return FieldCodec<Ref<GameObject>>::Read(v.value("target", Json(".")), out.target, ctx, err);
}

// Calls the first component, in the object's order, that matches the component name (an empty name
// matches any) and has the handler, then stops. A target that is gone is silently ignored; a live
// one with no match logs a data error.
void UiHandler::Invoke() const {
  GameObject* o = target.get();
  if (!o) return;
  for (size_t i = 0; i < o->components().size(); ++i) {
    Component& c = *o->components()[i];
    if (!component.empty() && c.typeName() != component) continue;
    const ComponentType* type = ComponentRegistry::Get().TypeOf(c);
    if (!type) continue;
    if (const HandlerInfo* h = type->FindHandler(handler)) {
      h->call(c, arg);
      return;
    }
  }
  LogLevelDataError("object \"" + o->name() + "\" has no handler \"" + handler + "\"");
}

// ---------------------------------------------------------------- components

void Canvas::Fields(FieldTable<Canvas>& t) {
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("firstFocus", &Canvas::firstFocus);
}
void Canvas::OnAttach() {
  if (g_ui) g_ui->Add(this);
}
void Canvas::OnRemove() {
  if (g_ui) g_ui->Remove(this);
}

void UiModal::Fields(FieldTable<UiModal>& t) {
  t.Field("firstFocus", &UiModal::firstFocus);
  t.Field("dim", &UiModal::dim);
}

void RectTransform::Fields(FieldTable<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

// Recomputed from the parents on each call, so a moved parent needs no notice. A parent without a
// RectTransform counts as the whole canvas, even if a rectangle sits higher up.
Rect RectTransform::rect() const {
  Rect parent{{0, 0}, {float(kCanvasWidth), float(kCanvasHeight)}};
  if (GameObject* p = gameObject().parent())
    if (auto* pr = p->Get<RectTransform>()) parent = pr->rect();
  Vec2 ps = parent.Size();
  Vec2 amin = parent.min + Vec2{anchorMin.x * ps.x, anchorMin.y * ps.y};
  Vec2 amax = parent.min + Vec2{anchorMax.x * ps.x, anchorMax.y * ps.y};
  // sizeDelta is added to the span between the anchors. With both anchors at 0.5 the span is zero
  // and sizeDelta is the size: {100, 100} centred on 854×480 covers (377, 190) to (477, 290). With
  // anchors 0 and 1, a sizeDelta of {-20, -20} gives 834×460.
  Vec2 size = (amax - amin) + sizeDelta;
  Vec2 anchorRef = amin + Vec2{(amax.x - amin.x) * pivot.x, (amax.y - amin.y) * pivot.y};
  Vec2 pivotPos = anchorRef + anchoredPosition;
  Vec2 min = pivotPos - Vec2{size.x * pivot.x, size.y * pivot.y};
  return {min, min + size};
}

Vec2 RectTransform::screenPosition() const {
  Rect r = rect();
  return r.min + Vec2{r.Size().x * pivot.x, r.Size().y * pivot.y};
}

// The pivot point moves one for one with anchoredPosition, so adding the difference lands exactly
// on p whatever the anchors or parent are.
void RectTransform::setScreenPosition(Vec2 p) {
  anchoredPosition += p - screenPosition();
}

void Image::Fields(FieldTable<Image>& t) {
  t.Field("sprite", &Image::sprite);
  t.Field("color", &Image::color);
  t.Field("raycastTarget", &Image::raycastTarget);
}

void Text::Fields(FieldTable<Text>& t) {
  t.Field("text", &Text::text);
  t.Field("color", &Text::color);
  t.Field("scale", &Text::scale);
  t.Field("alignment", &Text::alignment);
}

void Button::Fields(FieldTable<Button>& t) {
  t.Field("interactable", &Button::interactable);
  t.Field("navigable", &Button::navigable);
  t.Field("cancel", &Button::cancel);
  t.Field("pressedSprite", &Button::pressedSprite);
  t.Field("slide", &Button::slide);
  t.Field("onPointerDown", &Button::onPointerDown);
  t.Field("onPointerUp", &Button::onPointerUp);
  t.Field("onClick", &Button::onClick);
}

// Marks the button held before the handlers run, so they already see pressed() as true. The
// current sprite is kept so that Release can put it back.
void Button::Press(int pointer) {
  pointer_ = pointer;
  if (auto* img = gameObject().Get<Image>(); img && pressedSprite) {
    normalSprite_ = img->sprite;
    img->sprite = pressedSprite;
  }
  for (auto& h : onPointerDown)
    h.Invoke();
}

void Button::Release(bool click) {
  // Not held means nothing to undo. Clearing pointer_ before the handlers also makes a nested call
  // return here, for example when an onPointerUp handler hides the button and OnActiveChanged
  // releases it again.
  if (pointer_ < 0) return;
  pointer_ = -1;
  if (auto* img = gameObject().Get<Image>(); img && pressedSprite && normalSprite_)
    img->sprite = normalSprite_;
  for (auto& h : onPointerUp)
    h.Invoke();
  // Checked after the onPointerUp handlers, so one that clears interactable stops the click. A
  // button that is not interactable still runs its down and up handlers.
  if (click && interactable)
    for (auto& h : onClick)
      h.Invoke();
}

void Button::OnActiveChanged() {
  // A button hidden while held still lets go, so nothing it started stays on.
  if (!isActiveAndEnabled()) Release(false);
}

void Button::OnRemove() {
  // A button removed while held still runs its onPointerUp handlers, but not onClick.
  Release(false);
}

void Slider::Fields(FieldTable<Slider>& t) {
  t.Field("value", &Slider::value);
  t.Field("minValue", &Slider::minValue);
  t.Field("maxValue", &Slider::maxValue);
  t.Field("wholeNumbers", &Slider::wholeNumbers);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("onValueChanged", &Slider::onValueChanged);
}

void Slider::setValue(float v) {
  if (!std::isfinite(v)) return;
  v = Clamp(v, minValue, maxValue);
  if (wholeNumbers) v = std::round(v);
  // An unchanged value calls no handlers, so a handler that sets the same value again does not
  // loop. The new value is stored before the calls, so handlers read it.
  if (v == value) return;
  value = v;
  for (auto& h : onValueChanged)
    h.Invoke();
}

float Slider::KeyStep() const {
  float step = (maxValue - minValue) / 20;
  // For whole numbers from 0 to 5, a twentieth is 0.25, which rounds to 0; the floor of 1 keeps
  // setValue from rounding an arrow press back to the old value.
  return wholeNumbers ? std::max(1.0f, std::round(step)) : step;
}

// Puts both anchors on one point, so the handle keeps its own size and only its place changes:
// value 2.5 in 0 to 10 gives 0.25 across the handle's parent. An empty range puts it at the left
// end.
void Slider::PlaceHandle() {
  RectTransform* h = handleRect.get();
  if (!h) return;
  float range = maxValue - minValue;
  float t = range > 0 ? Clamp01((value - minValue) / range) : 0;
  h->anchorMin = {t, 0.5f};
  h->anchorMax = {t, 0.5f};
}

void Slider::DragTo(Vec2 screen) {
  auto* rt = gameObject().Get<RectTransform>();
  if (!rt) return;
  Rect r = rt->rect();
  float w = r.Size().x;
  if (w <= 0) return;
  // Clamping lets a drag past either end hold the end value. On a slider from x 100 to 300 with
  // range 0 to 8, a pointer at 150 is a quarter along and sets 2.
  setValue(minValue + (maxValue - minValue) * Clamp01((screen.x - r.min.x) / w));
}

// ---------------------------------------------------------------- UiSystem

UiSystem::UiSystem() {
  g_ui = this;
}
UiSystem::~UiSystem() {
  // A newer system may have taken over the pointer; destroying the older one must not clear it.
  if (g_ui == this) g_ui = nullptr;
}
UiSystem* UiSystem::Current() {
  return g_ui;
}

void UiSystem::Remove(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

// A parent goes before its children, and siblings keep their order, so children draw on top. An
// object that is not live drops its whole subtree.
void UiSystem::Collect(GameObject* o, std::vector<GameObject*>& out) const {
  if (!Live(o)) return;
  out.push_back(o);
  for (auto* child : o->children())
    Collect(child, out);
}

void UiSystem::CollectAll() const {
  // Reused buffers: drawing the UI allocates nothing once they have grown.
  sortedCanvases_.assign(canvases_.begin(), canvases_.end());
  // Stable, so canvases with equal sortingOrder stay in the order they were added and do not swap
  // from frame to frame.
  std::stable_sort(sortedCanvases_.begin(), sortedCanvases_.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  order_.clear();
  for (auto* c : sortedCanvases_)
    Collect(&c->gameObject(), order_);
}

namespace {
// True for the object itself too.
bool IsDescendant(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}
}  // namespace

GameObject* UiSystem::HitTest(Vec2 ui) const {
  // An open dialog takes every touch: what lies behind it, dimmed, cannot be pressed.
  GameObject* scope = ModalScope();  // also collects order_
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    GameObject* o = *it;
    if (scope && !IsDescendant(o, scope)) continue;
    auto* rt = o->Get<RectTransform>();
    if (!rt || !rt->rect().Contains(ui)) continue;
    auto* button = o->Get<Button>();
    bool takes = (button && button->isActiveAndEnabled()) || o->Get<Slider>();
    for (auto& comp : o->components())
      if (dynamic_cast<PointerHandler*>(comp.get()) && comp->isActiveAndEnabled()) takes = true;
    if (auto* img = o->Get<Image>(); img && img->raycastTarget && img->isActiveAndEnabled())
      return takes ? o : nullptr;  // an image on top blocks what is under it
    if (takes) return o;
  }
  return nullptr;
}

void UiSystem::ProcessInput(const InputState& input) {
  backTaken_ = false;
  for (const Pointer& p : input.Pointers()) {
    Vec2 ui = CanvasToUi(p.position);
    if (p.pressed) {
      focusVisible_ = false;
      if (GameObject* o = HitTest(ui)) {
        auto* b = o->Get<Button>();
        captures_.push_back({p.id, MakeRef(o), ui, b && b->slide});
        if (b && b->isActiveAndEnabled()) b->Press(p.id);
        if (auto* s = o->Get<Slider>()) s->DragTo(ui);
        for (auto& comp : o->components())
          if (auto* h = dynamic_cast<PointerHandler*>(comp.get())) h->OnPointerDown(ui);
      } else {
        // Down beside every button: a finger that then slides onto a d-pad button presses it.
        captures_.push_back({p.id, {}, ui, true});
      }
    }
    for (auto& cap : captures_) {
      if (cap.pointer != p.id) continue;
      if (cap.slides && !p.pressed && !p.released && (cap.at.x != ui.x || cap.at.y != ui.y))
        Slide(cap, ui);
      GameObject* o = cap.object.get();
      if (!o) continue;
      if (!p.pressed && !p.released) {
        if (auto* s = o->Get<Slider>()) s->DragTo(ui);
        for (auto& comp : o->components())
          if (auto* h = dynamic_cast<PointerHandler*>(comp.get())) h->OnDrag(ui);
      }
      if (p.released) {
        bool over = false;
        if (auto* rt = o->Get<RectTransform>()) over = rt->rect().Contains(ui);
        if (auto* b = o->Get<Button>()) b->Release(over);
        for (auto& comp : o->components())
          if (auto* h = dynamic_cast<PointerHandler*>(comp.get())) h->OnPointerUp(ui);
      }
    }
    if (p.released) std::erase_if(captures_, [&](const Capture& c) { return c.pointer == p.id; });
  }
  // A pointer that vanished without a release (focus lost) lets go too.
  std::erase_if(captures_, [&](const Capture& c) {
    if (input.FindPointer(c.pointer)) return false;
    if (GameObject* o = c.object.get())
      if (auto* b = o->Get<Button>()) b->Release(false);
    return true;
  });
  Navigate(input);
  Cancel(input);
}

void UiSystem::Slide(Capture& cap, Vec2 ui) {
  cap.at = ui;
  GameObject* now = cap.object.get();
  GameObject* hit = HitTest(ui);
  if (hit == now) return;
  Button* next = hit ? hit->Get<Button>() : nullptr;
  // Another finger's button stays that finger's; this one then holds nothing until it moves on.
  if (next && (!next->slide || !next->isActiveAndEnabled() || next->pressed())) next = nullptr;
  if (!next && !now) return;
  if (now)
    if (auto* b = now->Get<Button>(); b && b->pointer_ == cap.pointer) b->Release(false);
  cap.object = next ? MakeRef(hit) : Ref<GameObject>();
  if (next) next->Press(cap.pointer);
}

// ---------------------------------------------------------------- keyboard and gamepad focus

namespace {
Vec2 Centre(GameObject* o) {
  return o->Get<RectTransform>()->rect().Center();
}
FocusHandler* FocusHandlerOf(GameObject* o) {
  for (auto& comp : o->components())
    if (auto* h = dynamic_cast<FocusHandler*>(comp.get()); h && comp->isActiveAndEnabled())
      return h;
  return nullptr;
}
}  // namespace

// Checked anew on each call rather than cleared when the object is hidden or covered by a modal.
// Focus can thus come back when a dialog closes, unless it was moved meanwhile.
GameObject* UiSystem::focused() const {
  GameObject* o = focus_.get();
  return o && Focusable(o) ? o : nullptr;
}

void UiSystem::SetFocus(GameObject* o) {
  focus_ = o ? MakeRef(o) : Ref<GameObject>();
}

// Returns the modal drawn last, or null when none is shown. It also rebuilds order_ and
// sortedCanvases_, which callers then walk without collecting again.
GameObject* UiSystem::ModalScope() const {
  CollectAll();
  for (auto it = order_.rbegin(); it != order_.rend(); ++it)
    if (auto* m = (*it)->Get<UiModal>(); m && m->isActiveAndEnabled()) return *it;
  return nullptr;
}

bool UiSystem::Focusable(GameObject* o) const {
  return FocusableIn(o, ModalScope());
}

// Takes the scope as an argument so loops over order_ can use it; Focusable would call ModalScope
// and rebuild the list under them. A button must be interactable and navigable, but an enabled
// slider or FocusHandler on the same object is enough by itself.
bool UiSystem::FocusableIn(GameObject* o, GameObject* scope) const {
  if (!Live(o) || !o->Get<RectTransform>()) return false;
  bool takes = false;
  if (auto* b = o->Get<Button>(); b && b->isActiveAndEnabled() && b->interactable && b->navigable)
    takes = true;
  if (auto* s = o->Get<Slider>(); s && s->isActiveAndEnabled()) takes = true;
  if (FocusHandlerOf(o)) takes = true;
  if (!takes) return false;
  return !scope || IsDescendant(o, scope);
}

GameObject* UiSystem::FirstFocusable() const {
  // A dialog's safe answer, else the screen's chosen start, else the top-left one: menus read
  // from the top.
  GameObject* scope = ModalScope();  // also collects order_
  // While a modal is up, the canvases' own choices are not consulted. A chosen object that cannot
  // take the focus now falls through to the scan below.
  if (scope) {
    if (GameObject* first = scope->Get<UiModal>()->firstFocus.get();
        first && FocusableIn(first, scope))
      return first;
  } else {
    for (Canvas* c : sortedCanvases_)
      if (GameObject* first = c->firstFocus.get(); first && FocusableIn(first, nullptr))
        return first;
  }
  GameObject* best = nullptr;
  Vec2 bestCentre;
  for (GameObject* o : order_) {
    if (!FocusableIn(o, scope)) continue;
    Vec2 c = Centre(o);
    // Centres within 1 unit in height count as one row, where the left-most wins: (100, 200.5)
    // beats (300, 200), while a centre at height 202 would beat both.
    if (!best || c.y > bestCentre.y + 1 ||
        (std::fabs(c.y - bestCentre.y) <= 1 && c.x < bestCentre.x)) {
      best = o;
      bestCentre = c;
    }
  }
  return best;
}

GameObject* UiSystem::NextInDirection(GameObject* from, Vec2 dir) const {
  GameObject* scope = ModalScope();  // also collects order_
  const Rect here = from->Get<RectTransform>()->rect();
  const Vec2 start = here.Center();
  const bool vertical = dir.x == 0;
  GameObject* best = nullptr;
  float bestScore = 0;
  for (GameObject* o : order_) {
    if (o == from || !FocusableIn(o, scope)) continue;
    const Rect there = o->Get<RectTransform>()->rect();
    Vec2 d = there.Center() - start;
    float along = d.x * dir.x + d.y * dir.y;
    if (along <= 1) continue;
    // How far off to the side, edge to edge: a wide slider under a tab at its end is straight
    // below it, though their middles are far apart.
    float gap = vertical ? std::max({0.0f, there.min.x - here.max.x, here.min.x - there.max.x})
                         : std::max({0.0f, there.min.y - here.max.y, here.min.y - there.max.y});
    float across = std::fabs(d.x * dir.y - d.y * dir.x);
    // Straight ahead wins over nearer but off to the side; among those ahead, the nearest, then
    // the best centred.
    float score = along + 2 * gap + 0.1f * across;
    if (!best || score < bestScore) {
      best = o;
      bestScore = score;
    }
  }
  return best;
}

void UiSystem::Navigate(const InputState& input) {
  Vec2 dir;
  if (input.GetKeyDown(Key::Up) || input.GetKeyDown(Key::PadUp) ||
      input.GetKeyDown(Key::PadStickUp))
    dir = {0, 1};
  else if (input.GetKeyDown(Key::Down) || input.GetKeyDown(Key::PadDown) ||
           input.GetKeyDown(Key::PadStickDown))
    dir = {0, -1};
  else if (input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::PadLeft) ||
           input.GetKeyDown(Key::PadStickLeft))
    dir = {-1, 0};
  else if (input.GetKeyDown(Key::Right) || input.GetKeyDown(Key::PadRight) ||
           input.GetKeyDown(Key::PadStickRight))
    dir = {1, 0};
  // The Enter of the fullscreen shortcut must not also click the focused button.
  bool confirm = (input.GetKeyDown(Key::Enter) && !Display::IsFullscreenChord(input)) ||
                 input.GetKeyDown(Key::Space) || input.GetKeyDown(Key::PadA);
  if (dir.x == 0 && dir.y == 0 && !confirm) return;

  GameObject* current = focused();
  if (!current) {
    // The first press shows where the focus is; it does not act yet.
    if (GameObject* first = FirstFocusable()) {
      SetFocus(first);
      focusVisible_ = true;
    }
    return;
  }
  // A pointer press hides the frame but keeps the focus, so the next key press only shows it again
  // instead of acting on something the player could not see.
  if (!focusVisible_) {
    focusVisible_ = true;
    return;
  }
  if (confirm) {
    if (FocusHandler* h = FocusHandlerOf(current)) h->OnConfirm();
    // A button already held by a pointer is left alone. Otherwise the pair runs the down, up and
    // click handlers at once, leaving the button unpressed.
    if (auto* b = current->Get<Button>(); b && b->isActiveAndEnabled() && !b->pressed()) {
      b->Press(kFocusPointer);
      b->Release(true);
    }
    return;
  }
  // The focused object gets the arrow first. A slider then uses left and right, even at the end of
  // its range, so up and down are the way off it.
  if (FocusHandler* h = FocusHandlerOf(current); h && h->OnNavigate(dir)) return;
  if (auto* s = current->Get<Slider>(); s && dir.y == 0) {
    s->setValue(s->value + dir.x * s->KeyStep());
    return;
  }
  if (GameObject* next = NextInDirection(current, dir)) SetFocus(next);
}

// Clicks the top-most cancel button that could take the focus, so inside a modal only its own
// buttons count, and one that is not interactable or navigable is passed over.
void UiSystem::Cancel(const InputState& input) {
  if (!input.GetKeyDown(Key::Escape) && !input.GetKeyDown(Key::Back) &&
      !input.GetKeyDown(Key::PadB))
    return;
  GameObject* scope = ModalScope();  // also collects order_
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    auto* b = (*it)->Get<Button>();
    if (!b || !b->cancel || !FocusableIn(*it, scope) || b->pressed()) continue;
    b->Press(kFocusPointer);
    b->Release(true);
    backTaken_ = true;
    return;
  }
}

void UiSystem::DrawFocus(RenderDevice& device) {
  if (!focusVisible()) return;
  // Not null here, because focusVisible() has just checked it, and a focusable object has a
  // RectTransform.
  GameObject* o = focused();
  Rect r = o->Get<RectTransform>()->rect();
  FocusHandler* h = FocusHandlerOf(o);
  Color gold{1, 0.85f, 0.3f, 1};
  Color held{0.4f, 1, 0.5f, 1};
  Color c = h && h->FocusHeld() ? held : gold;
  const float t = 3;
  // The frame lies 3 units outside the rectangle, with y turned to point down. A rectangle from
  // (100, 50) to (200, 90) gives x 97, y 387, width 106 and height 46.
  float x = r.min.x - t, y = 480.0f - r.max.y - t, w = r.Size().x + 2 * t, hgt = r.Size().y + 2 * t;
  device.FillRect({x, y, w, t}, c);
  device.FillRect({x, y + hgt - t, w, t}, c);
  device.FillRect({x, y, t, hgt}, c);
  device.FillRect({x + w - t, y, t, hgt}, c);
}

void UiSystem::Draw(RenderDevice& device, const PixelFont* font) {
  CollectAll();
  for (GameObject* o : order_) {
    auto* rt = o->Get<RectTransform>();
    if (!rt) continue;
    Rect r = rt->rect();
    // UI space is y up; the canvas is y down.
    Vec2 centre{r.Center().x, float(kCanvasHeight) - r.Center().y};
    if (auto* slider = o->Get<Slider>()) slider->PlaceHandle();
    if (auto* m = o->Get<UiModal>(); m && m->isActiveAndEnabled() && m->dim.a > 0)
      device.FillRect({0, 0, float(kCanvasWidth), float(kCanvasHeight)}, m->dim);
    if (auto* img = o->Get<Image>(); img && img->isActiveAndEnabled() && img->color.a > 0) {
      if (img->sprite) {
        SpriteDraw d;
        d.texture = img->sprite->texture;
        d.source = img->sprite->rect;
        d.centre = centre;
        d.size = r.Size();
        d.color = img->color;
        device.DrawSprite(d);
      } else {
        device.FillRect({r.min.x, float(kCanvasHeight) - r.max.y, r.Size().x, r.Size().y},
                        img->color);
      }
    }
    if (auto* t = o->Get<Text>(); t && font && t->isActiveAndEnabled() && !t->text.empty()) {
      TextAlign align = t->alignment == "Left"    ? TextAlign::Left
                        : t->alignment == "Right" ? TextAlign::Right
                                                  : TextAlign::Centre;
      Vec2 size = font->MeasureText(t->text, t->scale);
      float x = align == TextAlign::Left    ? r.min.x
                : align == TextAlign::Right ? r.max.x
                                            : r.Center().x;
      font->DrawText(device, t->text, {x, float(kCanvasHeight) - r.Center().y - size.y / 2},
                     t->scale, t->color, align);
    }
  }
  DrawFocus(device);
}

// Has to run before scene data naming these types is read: a UiHandler whose component is not in
// the registry fails to load.
void RegisterUiComponents() {
  auto& r = ComponentRegistry::Get();
  r.Register<Canvas>("Canvas");
  r.Register<RectTransform>("RectTransform");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
  r.Register<UiModal>("UiModal");
}

}  // namespace eng
