/*
 * Decides which named groups of game state go into a frame's JSON line, and writes the camera,
 * draw, animator, audio, UI and projectile groups. The constant table kGroups ties a group's name
 * to its writer, its default flag and an optional select hook, and FrameTrace holds pointers to
 * the chosen rows. The constructor and a successful Select set that choice and then call Apply, so
 * the hooks know of it before the next Write runs the writers.
 */
#include "game/FrameTrace.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Ui.h"
#include "game/core/Assist.h"
#include "game/core/Ghosts.h"
#include "game/core/PlayerController.h"
#include "game/core/Projectile.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/enemies/EnemyTrace.h"
#include "game/flow/BonusTrace.h"
#include "game/flow/LifecycleHandler.h"
#include "game/ui/SettingsTrace.h"
#include "game/world/WorldTrace.h"
#include "monetization/MonetizationTrace.h"

namespace game {

namespace {

// One row per group. Lines come out with their keys sorted whatever the order here.
constexpr TraceGroup kGroups[] = {
    {"run", TraceRun, true},
    {"save", TraceSave, true},
    {"player", TracePlayer, true},
    {"camera", TraceCamera, false},
    {"animator", TraceAnimator, false},
    {"audio", TraceAudio, false, [](bool chosen) { eng::Audio::SetLogStarts(chosen); }},
    {"ui", TraceUi, false},
    {"projectiles", TraceProjectiles, false},
    {"enemies", TraceEnemies, false},
    {"boss", TraceBoss, false},
    {"world", TraceWorld, false},
    {"settings", TraceSettings, false},
    {"ads", TavroMonetization::TraceMonetization, false},
    {"bonus", TraceBonus, false},
    {"records", Records::Trace, false},
    {"ghost", Ghosts::Trace, false},
    {"assist", Assist::Trace, false},
    {"app", TraceApp, false},
    {"draw", TraceDraw, false},
};

nlohmann::json Pair(eng::Vec2 v) {
  // Two plain numbers in braces become a JSON array, as in [3.0, 4.5]; only a list of string-keyed
  // pairs would become an object.
  return {v.x, v.y};
}

// Strips spaces and tabs only. The result points into the caller's text, and a blank entry comes
// back empty, which Select rejects.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// "Canvas/PauseScreen/Resume": the names from the root down, as scenes and tests name objects.
std::string PathOf(const eng::GameObject& o) {
  // The recursion climbs to the root and adds names on the way back. Siblings with the same name
  // get the same path.
  if (!o.parent()) return o.name();
  return PathOf(*o.parent()) + "/" + o.name();
}

}  // namespace

std::span<const TraceGroup> TraceGroups() {
  return kGroups;
}

FrameTrace::FrameTrace() {
  // Pointers to rows stay good because kGroups is static and constant.
  for (const TraceGroup& g : kGroups)
    if (g.byDefault) groups_.push_back(&g);
  Apply();
}

// Names gather in picked first, and groups_ is touched only once the whole list has parsed, so an
// error leaves the old choice in force. For example "camera, default,run" picks camera, run, save,
// player, and is stored as run, save, player, camera.
bool FrameTrace::Select(std::string_view list, std::string& error) {
  std::vector<const TraceGroup*> picked;
  // Overlapping entries such as "default,run" name a row twice; it is kept once.
  auto pick = [&picked](const TraceGroup& g) {
    if (std::find(picked.begin(), picked.end(), &g) == picked.end()) picked.push_back(&g);
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    // For the last entry comma is npos, so the length is huge and substr cuts it at the end of the
    // list. After a trailing comma start equals the list's size, which substr allows, giving an
    // empty name instead of an exception.
    const std::string_view name = Trim(list.substr(start, comma - start));
    if (name.empty()) {
      error = "--trace-fields: an empty group name in \"" + std::string(list) +
              "\" (groups: " + GroupNames() + ")";
      return false;
    }
    bool known = false;
    // No break on a match, since "all" and "default" can pick several rows.
    for (const TraceGroup& g : kGroups) {
      if (name == "all" || g.name == name || (name == "default" && g.byDefault)) {
        pick(g);
        known = true;
      }
    }
    if (!known) {
      error = "--trace-fields: no trace group \"" + std::string(name) +
              "\" (groups: " + GroupNames() + ", or default, all)";
      return false;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Table order, so the same choice always writes the same way.
  groups_.clear();
  for (const TraceGroup& g : kGroups)
    if (std::find(picked.begin(), picked.end(), &g) != picked.end()) groups_.push_back(&g);
  Apply();
  return true;
}

// Reads groups_ through chosen, so it must run after the choice is stored. Rows left out are told
// false, which switches off what an earlier choice had switched on.
void FrameTrace::Apply() {
  for (const TraceGroup& g : kGroups)
    if (g.select) g.select(chosen(g.name));
}

void FrameTrace::Write(const eng::World& world, nlohmann::json& line) const {
  for (const TraceGroup* g : groups_)
    g->write(world, line);
}

// Knows real group names only: "all" and "default" give false even when they made the choice.
bool FrameTrace::chosen(std::string_view name) const {
  return std::any_of(groups_.begin(), groups_.end(),
                     [name](const TraceGroup* g) { return g->name == name; });
}

std::string FrameTrace::GroupNames() {
  std::string names;
  for (const TraceGroup& g : kGroups) {
    if (!names.empty()) names += ", ";
    names += g.name;
  }
  return names;
}

// --- the groups ---

void TraceCamera(const eng::World&, nlohmann::json& line) {
  const eng::Camera* camera = eng::Camera::main();
  if (!camera) {
    line["camera"] = nullptr;
    return;
  }
  const eng::OrthoCamera view = camera->view();
  const eng::Rect r = view.WorldBounds();
  nlohmann::json& c = line["camera"];
  c["position"] = Pair(view.position);
  c["orthographicSize"] = view.orthographicSize;
  c["view"] = {{"left", r.min.x}, {"right", r.max.x}, {"bottom", r.min.y}, {"top", r.max.y}};
  const auto* follow = camera->gameObject().Get<eng::CameraFollow>();
  // Null both for a camera without CameraFollow and for one whose target is empty.
  const eng::GameObject* target = follow ? follow->target.get() : nullptr;
  if (target)
    c["target"] = {{"name", target->name()}, {"position", Pair(target->position())}};
  else
    c["target"] = nullptr;
}

void TraceDraw(const eng::World&, nlohmann::json& line) {
  const eng::RenderSystem* render = eng::RenderSystem::Current();
  // With no render system the key keeps its shape, with 0 pictures and alpha 1.
  line["draw"] = {{"pictures", render ? render->picturesBeforeStep() : 0},
                  {"alpha", render ? render->alphaBeforeStep() : 1.0f}};
}

void TraceAnimator(const eng::World& world, nlohmann::json& line) {
  const eng::GameObject* player = world.FindWithTag("Player");
  const eng::Animator* anim = player ? player->Get<eng::Animator>() : nullptr;
  const eng::AnimatorState* state = anim ? anim->state() : nullptr;
  // Catches a missing player, Animator or state alike, so the code below may use player and anim
  // unchecked.
  if (!state) {
    line["animator"] = nullptr;
    return;
  }
  nlohmann::json& a = line["animator"];
  a["state"] = state->CurrentStateName();
  a["stateTime"] = state->StateTime();
  a["frame"] = state->CurrentFrameName();
  a["speed"] = anim->speed();
  // The death states open with lit frames, named so, between the pose.
  a["flash"] = state->CurrentFrameName().ends_with("_flash");
  // A player object without PlayerController reports no blinking and no glow, and counts as drawn.
  const auto* hero = player->Get<PlayerController>();
  a["blinking"] = hero && hero->isBlinking();
  a["blinkLeft"] = hero ? hero->blinkSecondsLeft() : 0.0f;
  a["drawn"] = !hero || hero->isDrawn();
  a["protectionGlow"] = hero ? hero->protectionGlow() : 0.0f;
  nlohmann::json& params = a["parameters"];
  // Makes an animator without parameters write {} instead of null.
  params = nlohmann::json::object();
  for (const eng::AnimatorParameter& p : state->Controller().Parameters())
    params[p.name] = p.type == eng::AnimatorParameterType::Trigger ? state->IsTriggerSet(p.name)
                                                                   : state->GetBool(p.name);
}

void TraceAudio(const eng::World&, nlohmann::json& line) {
  nlohmann::json& a = line["audio"];
  // Starts as an array so a frame without clip starts writes [] and not null. The entries depend
  // on the start log that this group's select hook switches on.
  nlohmann::json started = nlohmann::json::array();
  for (const eng::ClipStart& s : eng::Audio::StartedThisFrame())
    started.push_back({{"clip", s.clip ? s.clip->name : std::string()},
                       {"source", s.source},
                       {"loop", s.loop},
                       {"oneShot", s.oneShot},
                       {"volume", s.volume}});
  a["started"] = std::move(started);
  a["masterVolume"] = eng::Audio::volume();
  a["paused"] = eng::Audio::paused();
}

void TraceUi(const eng::World&, nlohmann::json& line) {
  nlohmann::json texts = nlohmann::json::array();
  nlohmann::json buttons = nlohmann::json::array();
  if (const eng::UiSystem* ui = eng::UiSystem::Current()) {
    // Walks the system's reused list, so nothing in the loop may call LiveObjects, HitTest or
    // Draw. Entries come out back to front.
    for (const eng::GameObject* o : ui->LiveObjects()) {
      const auto* rt = o->Get<eng::RectTransform>();
      const eng::Vec2 centre = rt ? rt->rect().Center() : eng::Vec2{};
      if (const auto* t = o->Get<eng::Text>();
          t && t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0)
        texts.push_back({{"path", PathOf(*o)}, {"text", t->text}, {"position", Pair(centre)}});
      // Unlike texts, buttons are listed even when fully transparent or not interactable; one
      // without an active Image reports alpha 0.
      if (const auto* b = o->Get<eng::Button>(); b && b->isActiveAndEnabled()) {
        const auto* image = o->Get<eng::Image>();
        const float alpha = image && image->isActiveAndEnabled() ? image->color.a : 0;
        buttons.push_back({{"path", PathOf(*o)},
                           {"interactable", b->interactable},
                           {"alpha", alpha},
                           {"pressed", b->pressed()},
                           {"position", Pair(centre)}});
      }
    }
  }
  nlohmann::json& u = line["ui"];
  u["texts"] = std::move(texts);
  u["buttons"] = std::move(buttons);
}

void TraceProjectiles(const eng::World& world, nlohmann::json& line) {
  // Reused between frames: after the first throws, tracing them allocates no list.
  static std::vector<eng::GameObject*> found;
  // The static list is shared by all calls, so two threads must not trace at once. Its pointers
  // are used only straight after this search, as objects may be gone by the next frame.
  world.FindAllWithTag("Projectile", found);
  nlohmann::json list = nlohmann::json::array();
  for (const eng::GameObject* o : found) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    const auto* p = o->Get<Projectile>();
    const auto* body = o->Get<eng::Rigidbody>();
    // An object tagged as a projectile but without the Projectile component is listed under its
    // own name, and one without a Rigidbody gets zero velocity.
    list.push_back({{"kind", p ? std::string(p->fireball ? "fireball" : "hammer") : o->name()},
                    {"position", Pair(o->position())},
                    {"velocity", Pair(body ? body->velocity() : eng::Vec2{})}});
  }
  line["projectiles"] = std::move(list);
}

}  // namespace game
