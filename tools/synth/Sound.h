#pragma once

#include <string>
#include <vector>

#include "synth/Instrument.h"

namespace synth {

// One sounding event: an instrument playing from `start` for `length` seconds (then its release),
// gliding from freqStart to freqEnd.
struct Tone {
  Instrument instrument;
  double start = 0;
  double length = 0.1;
  double freqStart = 440;
  double freqEnd = 440;
  bool exponentialSweep = true;  // equal pitch steps per second, as the ear hears a sweep
};

// A sound effect: tones mixed together.
struct Effect {
  std::vector<Tone> tones;
};

// A piece of music flattened into tones, with its length in seconds. A looping piece wraps the
// release tails past its end back onto its start, so the loop point is seamless.
struct Song {
  double tempo = 120;  // quarter notes per minute
  bool loop = false;
  double length = 0;
  std::vector<Tone> tones;
};

// Parsers throw SynthError naming the file and line.
Effect parseEffect(const std::string& text, const std::string& fileName);
Song parseSong(const std::string& text, const std::string& fileName);

// Frequency of a note name like "C4", "F#3" or "Bb5" (A4 = 440 Hz); false if malformed.
bool noteFrequency(const std::string& name, double& hz);

}  // namespace synth
