#pragma once
// Registers the enemy kinds with the engine, so level data can name them.
namespace game {
void RegisterEnemyComponents();
}
