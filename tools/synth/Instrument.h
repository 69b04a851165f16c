#pragma once

#include <string>

namespace synth {

enum class Wave { Square, Triangle, Saw, Sine, Noise };

// How one voice sounds: oscillator, envelope and modulation. Fields hold the defaults a
// parameter file starts from, so a file only names what differs.
struct Instrument {
  Wave wave = Wave::Square;
  double duty = 0.5;        // square only: fraction of the period spent high
  double attack = 0.005;    // seconds to full level
  double decay = 0.05;      // seconds from full level down to the sustain level
  double sustain = 0.7;     // level held while the note lasts, 0..1
  double release = 0.05;    // seconds from the end of the note to silence
  double vibratoRate = 0;   // Hz
  double vibratoDepth = 0;  // fraction of the frequency, e.g. 0.02
  double volume = 0.5;      // 0..1
  double slide = 0;         // semitones above the note each note starts at (drums, swoops)
  double slideTime = 0.05;  // seconds the slide takes
  double gate = 1.0;        // fraction of a written note that is held before release
  double lowpass = 0;       // Hz of a gentle two-pole low-pass on the voice; 0 leaves it open
};

// Parses a wave name ("square", "triangle", "saw", "sine", "noise"); false if unknown.
bool parseWave(const std::string& name, Wave& out);

}  // namespace synth
