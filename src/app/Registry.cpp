// Registers the game's behaviour classes with the engine.
