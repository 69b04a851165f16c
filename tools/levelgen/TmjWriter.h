#pragma once
// Writes a built level as a Tiled JSON map (.tmj): one CSV tile layer for the scenery, then one
// object layer per kind of object. The text is the same for the same level, byte for byte.

#include <string>

#include "levelgen/LevelLayout.h"

namespace levelgen {

std::string WriteTmj(const Level& level);

}  // namespace levelgen
