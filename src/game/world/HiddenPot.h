#pragma once
// A pot kept out of sight. In an obstacle (`frog` false) the pot, a scene object, stays inactive
// until the player runs into the obstacle and breaks it (Reveal, called by the player's
// contacts). On a jumping creature (`frog` true) the pot, usually a template, comes out when the
// creature lands for the fifth time (each solid "Ground" contact counts; a creature that decides
// its landings itself may call Land instead).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/core/Concealer.h"

namespace game {

// Level data that names either an object of the scene or an object template.
struct ObjectOrTemplate {
  eng::Ref<eng::GameObject> object;
  eng::TemplateRef templ;
  bool empty() const { return !object && templ.empty(); }
};

class HiddenPot : public Concealer {
 public:
  // --- level data ---
  ObjectOrTemplate pot;
  bool frog = false;
  int jumpCount = 0;  // landings so far; the pot comes out at the landing after the fourth

  static constexpr int kLandingsBeforeRelease = 4;
  static constexpr float kReleaseLift = 0.5f;

  static void Fields(eng::FieldTable<HiddenPot>& t);
  // Hides the pot of an obstacle before anything starts.
  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  // One landing of the creature that carries the pot; the fifth releases it above the creature
  // and removes the creature.
  void Land();

  // The player's contact with the obstacle: if it hides a pot, the pot appears where the
  // obstacle stands (at its own height).
  bool Reveal() override;
};

}  // namespace game

namespace eng {

// A string that names a template is the template; anything else refers to an object.
template <>
struct FieldCodec<game::ObjectOrTemplate> {
  static bool Read(const Json& v, game::ObjectOrTemplate& out, LoadContext& ctx, std::string& err) {
    out = {};
    if (v.is_string()) {
      std::string notTemplate;
      if (ctx.FindAsset("template", v.get<std::string>(), notTemplate)) {
        out.templ.name = v.get<std::string>();
        return true;
      }
    }
    return FieldCodec<Ref<GameObject>>::Read(v, out.object, ctx, err);
  }
};

}  // namespace eng
