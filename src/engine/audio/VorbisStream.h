#pragma once
// Music decoded as it plays: an Ogg Vorbis file held compressed in memory and read a buffer at a
// time, so a minute-long theme costs its 200 KB of Vorbis instead of 5 MB of samples. Built where
// libvorbisfile is at hand (TIDELARK_STREAM_MUSIC); elsewhere the mixer decodes music whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class VorbisStream {
 public:
  // Opens the stream over `bytes`, whose buffer must outlive it (moving the vector is fine).
  // Returns nothing, with the reason in `error`, when they are no Vorbis stream.
  static std::unique_ptr<VorbisStream> Open(const std::vector<std::uint8_t>& bytes,
                                            std::string* error);
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  int rate() const { return rate_; }
  // Samples in the stream, exactly as the encoder wrote them (a loop's own length).
  std::int64_t length() const { return length_; }

  // Adds the next samples, times `gain`, into `out` (the first channel of a stream that has
  // more). Returns how many it added: fewer than `frames` only at the end of the stream.
  std::size_t MixInto(float* out, std::size_t frames, float gain);
  // Back to the first sample, for the next time round a loop. False if the stream cannot seek.
  bool Rewind();

  struct State;  // the decoder and where it reads, in the .cpp

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  // Only Open can make the key; use Open.
  explicit VorbisStream(Key);

 private:
  std::unique_ptr<State> state_;
  int rate_ = 0;
  std::int64_t length_ = 0;
};

}  // namespace eng
