#pragma once
// Every component class the scenes may name: the engine's and the game's.
namespace app {
void RegisterAllComponents();
}
