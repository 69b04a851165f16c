#pragma once
// The one way the tests' levels built in code make a box: an object with a box collider, its
// centre and size in world units, on a physics layer, with a tag. Ground, walls, platforms and
// stand-ins all go through it, so every fixture takes the same arguments in the same order.
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"

namespace test_support {

inline eng::GameObject* AddBox(eng::World& world, const char* name, eng::Vec2 center,
                               eng::Vec2 size, int layer, const char* tag = "",
                               bool trigger = false) {
  auto* o = world.CreateObject(name);
  o->setPosition(center);
  o->setLayer(layer);
  o->setTag(tag);
  auto* box = o->Add<eng::BoxCollider>();
  box->setSize(size);
  box->setTrigger(trigger);
  return o;
}

}  // namespace test_support
