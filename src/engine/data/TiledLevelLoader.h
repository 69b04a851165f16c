#pragma once
// Turns a Tiled map into scene objects. An object's class names the template it is made from; its
// custom properties set fields as "Component.field" (or a bare field name that only one of the
// template's components has) and the object keys "tag", "layer" and "active"; object properties
// point at other objects. Rectangles size a BoxCollider, polygons outline a PolygonCollider.
#include <string>

#include "engine/data/SceneBuilder.h"

namespace eng {

// False on failure, with the message (naming the map, the layer and the object) in `error` when
// given.
bool BuildTiledLevel(World& world, const std::string& path, SceneBuilder& builder,
                     std::string* error = nullptr);
// Reads the map with its tilesets and templates as BuildTiledLevel does, building nothing: false
// with the message when it cannot be read.
bool ReadTiledLevel(const std::string& path, Assets& assets, std::string* error);

}  // namespace eng
