/*
 * Turns line-based text into the Effect and Song values that the renderer draws. Both parsers
 * split their text with tokenize, check arguments through a LineReader made for the current line,
 * and share instrumentSetting for the keywords that shape a sound. parseEffect edits the last tone
 * of a growing list; parseSong keeps one running state per voice and passes notes to SongBuilder,
 * which expands patterns and appends tones timed in seconds. Order in the text matters, since a
 * setting changes only what comes after it. Bad input throws SynthError, so a caller never
 * receives a half-parsed result.
 */
#include "synth/Sound.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "synth/SynthError.h"

namespace synth {

// The lookup is case-sensitive, and out keeps its old value when the name is unknown.
bool parseWave(const std::string& name, Wave& out) {
  static const std::map<std::string, Wave> waves = {{"square", Wave::Square},
                                                    {"triangle", Wave::Triangle},
                                                    {"saw", Wave::Saw},
                                                    {"sine", Wave::Sine},
                                                    {"noise", Wave::Noise}};
  const auto it = waves.find(name);
  if (it == waves.end()) return false;
  out = it->second;
  return true;
}

// Accepts a letter in either case, an optional # or b, then one octave digit from 0 to 8. hz is
// written only on success, so a caller can test the result before using it.
bool noteFrequency(const std::string& name, double& hz) {
  static const int semitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return false;
  // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte can be.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semitone = semitoneOfLetter[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  // Exactly one character may remain. The size test runs first, so "C#" is rejected before its
  // missing octave is looked at.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return false;
  const int octave = name[i] - '0';
  // Octaves start at C and C4 is 60, so A4 gives 5 * 12 + 9 = 69 and exactly 440 Hz. An accidental
  // may cross the octave: Cb4 gives 59, the same pitch as B3.
  const int midi = (octave + 1) * 12 + semitone;
  hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

namespace {

struct Line {
  int number = 0;
  std::string keyword;
  std::vector<std::string> words;
};

// Blank and comment-only lines yield no entry but still count, so the numbers in error messages
// match the source text.
std::vector<Line> tokenize(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // '#' starts a comment only at the start of a word, so sharps like "C#4" stay notes.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
        raw.erase(i);
        break;
      }
    }
    std::istringstream words(raw);
    Line line;
    line.number = number;
    if (!(words >> line.keyword)) continue;
    for (std::string w; words >> w;)
      line.words.push_back(w);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Checks the arguments of one line and reports errors against it. It holds references, so the file
// name and the line must outlive it; the parsers create one per loop pass.
class LineReader {
 public:
  LineReader(const std::string& file, const Line& line) : file_(file), line_(line) {}

  [[noreturn]] void fail(const std::string& message) const {
    throw SynthError(file_, line_.number, message);
  }

  void expectCount(std::size_t min, std::size_t max, const char* usage) const {
    if (line_.words.size() < min || line_.words.size() > max) {
      fail(std::string("expected '") + usage + "'");
    }
  }

  // Call expectCount first: an index past the last word throws std::out_of_range here instead of a
  // SynthError with a line number. Both limits are inclusive.
  double number(std::size_t i, double min, double max) const {
    const std::string& w = line_.words.at(i);
    std::size_t used = 0;
    double v = 0;
    try {
      v = std::stod(w, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // stod stops at the first character it cannot use, so "12x" reads 12 with used = 2 and fails
    // the size test. It also accepts "inf" and "nan", which the finite test turns away.
    if (used != w.size() || !std::isfinite(v)) fail("'" + w + "' is not a number");
    if (v < min || v > max) {
      std::ostringstream msg;
      msg << line_.keyword << " " << w << " is outside " << min << ".." << max;
      fail(msg.str());
    }
    return v;
  }

 private:
  const std::string& file_;
  const Line& line_;
};

// Applies an instrument setting; false if the keyword is not one.
bool instrumentSetting(const Line& line, const LineReader& r, Instrument& inst) {
  const std::string& k = line.keyword;
  if (k == "wave") {
    r.expectCount(1, 1, "wave square|triangle|saw|sine|noise");
    if (!parseWave(line.words[0], inst.wave)) r.fail("unknown wave '" + line.words[0] + "'");
  } else if (k == "duty") {
    r.expectCount(1, 1, "duty FRACTION");
    inst.duty = r.number(0, 0.01, 0.99);
  } else if (k == "attack") {
    r.expectCount(1, 1, "attack SECONDS");
    inst.attack = r.number(0, 0, 10);
  } else if (k == "decay") {
    r.expectCount(1, 1, "decay SECONDS");
    inst.decay = r.number(0, 0, 10);
  } else if (k == "sustain") {
    r.expectCount(1, 1, "sustain LEVEL");
    inst.sustain = r.number(0, 0, 1);
  } else if (k == "release") {
    r.expectCount(1, 1, "release SECONDS");
    inst.release = r.number(0, 0, 10);
  } else if (k == "vibrato") {
    r.expectCount(2, 2, "vibrato RATE_HZ DEPTH");
    inst.vibratoRate = r.number(0, 0, 100);
    // A depth of at most 1 keeps the renderer's factor 1 + depth * sin from going below zero.
    inst.vibratoDepth = r.number(1, 0, 1);
  } else if (k == "volume") {
    r.expectCount(1, 1, "volume LEVEL");
    inst.volume = r.number(0, 0, 1);
  } else if (k == "slide") {
    r.expectCount(2, 2, "slide SEMITONES SECONDS");
    inst.slide = r.number(0, -48, 48);
    // The renderer divides by the slide time, so zero is not allowed even when the slide is 0
    // semitones.
    inst.slideTime = r.number(1, 0.001, 10);
  } else if (k == "lowpass") {
    r.expectCount(1, 1, "lowpass HZ");
    inst.lowpass = r.number(0, 100, 20000);
  } else if (k == "gate") {
    r.expectCount(1, 1, "gate FRACTION");
    inst.gate = r.number(0, 0.05, 1);
  } else {
    return false;
  }
  return true;
}

}  // namespace

Effect parseEffect(const std::string& text, const std::string& fileName) {
  Effect effect;
  // The list is never empty: settings may come without a "tone" line, and toneTouched lets a
  // leading "tone" line use this first entry instead of adding another.
  effect.tones.emplace_back();
  bool toneTouched = false;
  for (const Line& line : tokenize(text)) {
    const LineReader r(fileName, line);
    // Fetched again for each line, because adding a layer can move the vector's storage.
    Tone& tone = effect.tones.back();
    const std::string& k = line.keyword;
    if (k == "tone") {
      r.expectCount(0, 0, "tone");
      // A new layer starts as a copy of the last, so an arpeggio only names what changes.
      if (toneTouched) effect.tones.push_back(effect.tones.back());
      toneTouched = true;
    } else if (instrumentSetting(line, r, tone.instrument)) {
      toneTouched = true;
    } else if (k == "freq") {
      r.expectCount(1, 2, "freq START_HZ [END_HZ]");
      tone.freqStart = r.number(0, 1, 20000);
      // With one value the end follows the start, which also cancels a sweep copied from the layer
      // before. The lower limit of 1 Hz keeps the exponential sweep's ratio defined.
      tone.freqEnd = line.words.size() > 1 ? r.number(1, 1, 20000) : tone.freqStart;
      toneTouched = true;
    } else if (k == "sweep") {
      r.expectCount(1, 1, "sweep exp|linear");
      if (line.words[0] != "exp" && line.words[0] != "linear") {
        r.fail("sweep must be 'exp' or 'linear'");
      }
      tone.exponentialSweep = line.words[0] == "exp";
    } else if (k == "at") {
      r.expectCount(1, 1, "at SECONDS");
      tone.start = r.number(0, 0, 60);
    } else if (k == "length") {
      r.expectCount(1, 1, "length SECONDS");
      tone.length = r.number(0, 0, 60);
    } else {
      r.fail("unknown setting '" + k + "'");
    }
  }
  return effect;
}

namespace {

// Keeps the line where the token was written, so a bad note inside a pattern is reported at the
// pattern, not at the line that plays it.
struct PatternToken {
  std::string text;
  int line = 0;
};

struct VoiceState {
  Instrument instrument;
  double beat = 0;       // where the next note starts
  double noteBeats = 1;  // length of a note written without one
  int transpose = 0;     // semitones
};

class SongBuilder {
 public:
  SongBuilder(const std::string& file, Song& song) : file_(file), song_(song) {}

  void definePattern(const Line& line) {
    if (line.words.empty()) fail(line.number, "expected 'pattern NAME NOTES...'");
    // A repeated name appends, so a long pattern can span several lines. Tokens stay unparsed
    // until played, so a pattern may name another that is defined later, as long as both precede
    // the "play" line.
    auto& tokens = patterns_[line.words[0]];
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      tokens.push_back({line.words[i], line.number});
    }
  }

  // Plays a note, a rest or a pattern reference, recursing for the latter. The voice is shared by
  // all levels, so its beat and last note length carry on after a pattern ends.
  void play(VoiceState& voice, const PatternToken& token, int depth) {
    if (depth > 16) fail(token.line, "patterns nest too deep (does one play itself?)");
    const std::string& t = token.text;
    if (t[0] == '@') {
      std::string name = t.substr(1);
      int times = 1;
      if (const auto star = name.find('*'); star != std::string::npos) {
        const std::string count = name.substr(star + 1);
        // Three digits at most keep stoi within range. "@riff*4" plays riff four times, and a
        // count of 0 plays nothing.
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos ||
            count.size() > 3) {
          fail(token.line, "expected '@NAME*COUNT' in '" + t + "'");
        }
        times = std::stoi(count);
        name.erase(star);
      }
      const auto it = patterns_.find(name);
      if (it == patterns_.end()) fail(token.line, "unknown pattern '" + name + "'");
      for (int n = 0; n < times; ++n) {
        for (const auto& inner : it->second)
          play(voice, inner, depth + 1);
      }
      return;
    }
    playNote(voice, token);
  }

  void fail(int line, const std::string& message) const { throw SynthError(file_, line, message); }

 private:
  void playNote(VoiceState& voice, const PatternToken& token) {
    const std::string& t = token.text;
    const auto slash = t.find('/');
    const std::string pitch = t.substr(0, slash);
    // The length sticks to the voice, for rests too: "C4/8 D4 E4" is three eighths.
    if (slash != std::string::npos) voice.noteBeats = parseLength(t.substr(slash + 1), token);
    double hz = 0;
    if (pitch != "r" && pitch != "-") {
      if (!noteFrequency(pitch, hz)) {
        fail(token.line, "'" + t + "' is not a note (like C4, F#3, Bb5/8) or a rest (r/4)");
      }
      hz *= std::pow(2.0, voice.transpose / 12.0);
      const double secondsPerBeat = 60.0 / song_.tempo;
      Tone tone;
      // Each tone takes its own copy, so later settings of the voice leave earlier notes alone.
      tone.instrument = voice.instrument;
      tone.start = voice.beat * secondsPerBeat;
      tone.length = voice.noteBeats * secondsPerBeat * voice.instrument.gate;
      tone.freqStart = tone.freqEnd = hz;
      song_.tones.push_back(tone);
    }
    // Moves on by the written length, not the gated one. At tempo 120 with gate 0.5, a quarter
    // sounds for 0.25 s but the next note starts 0.5 s later.
    voice.beat += voice.noteBeats;
    // Voices run side by side from beat 0, so the longest sets the song's length. Rests count,
    // which lets a song end in silence.
    song_.length = std::max(song_.length, voice.beat * 60.0 / song_.tempo);
  }

  // "4" is a quarter (one beat), "8." a dotted eighth, "2+8" a half tied to an eighth.
  double parseLength(const std::string& text, const PatternToken& token) const {
    double beats = 0;
    std::istringstream parts(text);
    std::string part;
    bool any = false;
    while (std::getline(parts, part, '+')) {
      bool dotted = false;
      if (!part.empty() && part.back() == '.') {
        dotted = true;
        part.pop_back();
      }
      static const std::map<std::string, double> lengths = {
          {"1", 4},      {"2", 2},       {"4", 1},       {"8", 0.5},      {"16", 0.25},
          {"32", 0.125}, {"3", 4.0 / 3}, {"6", 2.0 / 3}, {"12", 1.0 / 3}, {"24", 1.0 / 6}};
      const auto it = lengths.find(part);
      if (it == lengths.end()) {
        fail(token.line, "bad note length '" + text + "' in '" + token.text +
                             "' (use 1 2 4 8 16 32, triplets 3 6 12 24, '.' and '+')");
      }
      beats += it->second * (dotted ? 1.5 : 1.0);
      any = true;
    }
    if (!any) fail(token.line, "missing note length after '/' in '" + token.text + "'");
    return beats;
  }

  const std::string& file_;
  Song& song_;
  std::map<std::string, std::vector<PatternToken>> patterns_;
};

}  // namespace

Song parseSong(const std::string& text, const std::string& fileName) {
  Song song;
  SongBuilder builder(fileName, song);
  std::map<std::string, VoiceState> voices;
  VoiceState* voice = nullptr;
  bool notesStarted = false;
  for (const Line& line : tokenize(text)) {
    const LineReader r(fileName, line);
    const std::string& k = line.keyword;
    if (k == "tempo") {
      r.expectCount(1, 1, "tempo BEATS_PER_MINUTE");
      // Notes are converted to seconds as they are played, so a later tempo would put new notes on
      // a different time scale from those already stored.
      if (notesStarted) r.fail("tempo must come before the first notes");
      song.tempo = r.number(0, 20, 400);
    } else if (k == "loop") {
      r.expectCount(1, 1, "loop on|off");
      if (line.words[0] != "on" && line.words[0] != "off") r.fail("loop must be 'on' or 'off'");
      song.loop = line.words[0] == "on";
    } else if (k == "pattern") {
      builder.definePattern(line);
    } else if (k == "voice") {
      r.expectCount(1, 1, "voice NAME");
      // Creates the voice or returns to it where it left off, with its beat and instrument kept.
      // Map entries do not move when others are added, so the pointer stays valid.
      voice = &voices[line.words[0]];
    } else if (voice == nullptr) {
      r.fail("'" + k + "' needs a 'voice NAME' line before it");
    } else if (instrumentSetting(line, r, voice->instrument)) {
    } else if (k == "transpose") {
      r.expectCount(1, 1, "transpose SEMITONES");
      voice->transpose = static_cast<int>(r.number(0, -48, 48));
    } else if (k == "play") {
      if (line.words.empty()) r.fail("expected 'play NOTES...'");
      notesStarted = true;
      for (const auto& w : line.words)
        builder.play(*voice, {w, line.number}, 0);
    } else {
      r.fail("unknown setting '" + k + "'");
    }
  }
  if (song.tones.empty()) builder.fail(0, "the song has no notes");
  if (song.loop) {
    // A voice that stops short of the others falls silent before the seam, every time round.
    double longest = 0;
    for (const auto& [name, v] : voices)
      longest = std::max(longest, v.beat);
    for (const auto& [name, v] : voices) {
      // Voices that were named but never advanced are exempt. The tolerance absorbs rounding, as
      // triplet lengths such as 1/3 have no exact binary value.
      if (v.beat > 0 && std::abs(v.beat - longest) > 1e-6) {
        std::ostringstream msg;
        msg << "voice '" << name << "' lasts " << v.beat << " beats and the loop " << longest
            << "; a looping song's voices must all reach its end";
        builder.fail(0, msg.str());
      }
    }
  }
  return song;
}

}  // namespace synth
