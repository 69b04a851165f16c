#pragma once
// Every component class the scenes may name: the engine's, the ad services' and the game's.
namespace app {
void RegisterAllComponents();
}
