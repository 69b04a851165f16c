// synth: renders a sound-effect (.sfx) or music (.song) parameter file to a 16-bit mono WAV or an
// Ogg Vorbis file, by the output's extension.
//   synth [--rate 44100|22050] INPUT OUTPUT.wav|OUTPUT.ogg
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "synth/Render.h"
#include "synth/Sound.h"
#include "synth/Vorbis.h"

namespace {

// Returns the exit status for a bad command line, so callers can write `return usage()`. Failures
// while rendering or writing exit with 1 instead.
int usage() {
  std::fprintf(stderr,
               "usage: synth [--rate 44100|22050] [--quality Q] INPUT.sfx|INPUT.song "
               "OUTPUT.wav|OUTPUT.ogg\n"
               "Renders a sound effect or a piece of music to a 16-bit mono WAV file or\n"
               "to mono Ogg Vorbis (Q is libvorbis's quality, -0.1..1).\n");
  return 2;
}

// The length test comes first because the subtraction would wrap for a string shorter than its
// tail. Case matters: "A.WAV" does not end with ".wav".
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rate = 44100;
  // Used only for .ogg output; a WAV run accepts the option and ignores it.
  float quality = synth::kMusicQuality;
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // When --rate is the last argument it has no value, so it falls through to the "--" branch and
    // prints the usage.
    if (arg == "--rate" && i + 1 < argc) {
      const std::string value = argv[++i];
      // Checking the text first means stoi, which runs outside the try block, cannot throw.
      if (value != "44100" && value != "22050") return usage();
      rate = std::stoi(value);
    } else if (arg == "--quality" && i + 1 < argc) {
      char* end = nullptr;
      const std::string value = argv[++i];
      quality = std::strtof(value.c_str(), &end);
      // "0.4x" is refused because parsing stops at the x. Writing the range as a negated test also
      // refuses NaN, which fails both comparisons.
      if (end != value.c_str() + value.size() || !(quality >= -0.1f && quality <= 1.0f))
        return usage();
    } else if (arg.rfind("--", 0) == 0) {
      return usage();
    } else if (input.empty()) {
      input = arg;
    } else if (output.empty()) {
      output = arg;
    } else {
      return usage();
    }
  }
  if (input.empty() || output.empty()) return usage();
  // The output's extension is settled before any rendering, so a wrong one fails early.
  const bool ogg = endsWith(output, ".ogg");
  if (!ogg && !endsWith(output, ".wav")) {
    std::fprintf(stderr, "synth: %s: expected an output ending in .wav or .ogg\n", output.c_str());
    return 2;
  }

  try {
    std::ifstream in(input, std::ios::binary);
    if (!in) throw std::runtime_error(input + ": cannot open file");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<float> samples;
    if (endsWith(input, ".song")) {
      samples = synth::renderSong(synth::parseSong(text.str(), input), rate);
    } else if (endsWith(input, ".sfx")) {
      samples = synth::renderEffect(synth::parseEffect(text.str(), input), rate);
    } else {
      throw std::runtime_error(input + ": expected a .sfx or .song file");
    }
    std::vector<std::uint8_t> bytes;
    if (ogg) {
      // What a player hears is the decoded stream, so its peak is the one held under -1 dBFS.
      try {
        bytes = synth::encodeOggVorbisUnder(std::move(samples), rate, synth::kPeakCeiling, quality)
                    .bytes;
      } catch (const std::runtime_error& e) {
        // Encoder errors name no file, so the input's name is put in front.
        throw std::runtime_error(input + ": " + e.what());
      }
    } else {
      bytes = synth::encodeWav(samples, rate);
    }
    // Reached only once all the bytes exist, so a parse, render or encode error leaves an earlier
    // output file as it was.
    synth::writeFileAtomically(output, bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
