package com.morvane.tidelark;

import org.libsdl.app.SDLActivity;

/** The game's activity: SDL's own, loading the one native library the game is built into. */
public class TidelarkActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // SDL2 is a shared library of its own (SDL's Java side binds to it by name); the game,
        // its other libraries and main() are in libtidelark.so.
        return new String[] {"SDL2", "tidelark"};
    }
}
