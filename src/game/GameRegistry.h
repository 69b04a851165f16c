#pragma once
// Registers the game's behaviour classes with the engine, so level data can name them.
namespace game {
void RegisterGameComponents();
}
