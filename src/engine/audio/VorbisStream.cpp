/*
 * Lets libvorbisfile read a block of memory as if it were a file: the callbacks share one cursor
 * over bytes the stream does not own, and decoded samples are added to what the caller's buffer
 * already holds. Open must succeed before mixing; after a short mix, Rewind puts the decoder back
 * at the start. Nothing here locks, so calls on one stream must not overlap.
 */
#include "engine/audio/VorbisStream.h"

#if TIDELARK_STREAM_MUSIC

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace eng {

struct VorbisStream::State {
  // The file's bytes: the clip's buffer, which stays where it is when the clip itself moves.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  OggVorbis_File file{};
  bool open = false;
};

namespace {

std::size_t ReadMemory(void* dst, std::size_t size, std::size_t count, void* source) {
  auto* s = static_cast<VorbisStream::State*>(source);
  const std::size_t want = size * count;
  const std::size_t n = std::min(want, s->size - s->position);
  std::memcpy(dst, s->data + s->position, n);
  s->position += n;
  // Counts whole items, as fread does; 0 tells the decoder that the bytes have run out.
  return size ? n / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<VorbisStream::State*>(source);
  const auto size = static_cast<ogg_int64_t>(s->size);
  const ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(s->position)
                           : whence == SEEK_END ? size
                                                : 0;
  const ogg_int64_t to = base + offset;
  // The position just past the last byte is allowed, as the decoder seeks there to find the
  // length. Anything further would make the subtraction in ReadMemory wrap.
  if (to < 0 || to > size) return -1;
  s->position = static_cast<std::size_t>(to);
  return 0;
}

long TellMemory(void* source) {
  return static_cast<long>(static_cast<VorbisStream::State*>(source)->position);
}

}  // namespace

VorbisStream::VorbisStream(Key) {}

std::unique_ptr<VorbisStream> VorbisStream::Open(const std::vector<std::uint8_t>& bytes,
                                                 std::string* error) {
  auto stream = std::make_unique<VorbisStream>(Key{});
  stream->state_ = std::make_unique<State>();
  State& s = *stream->state_;
  s.data = bytes.data();
  s.size = bytes.size();
  // No close callback, since the bytes belong to the caller.
  const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  if (ov_open_callbacks(&s, &s.file, nullptr, 0, callbacks) != 0) {
    if (error) *error = "not an Ogg Vorbis stream";
    return nullptr;
  }
  // Set only now: a failed open has already cleared the decoder, while the returns below leave
  // that to the destructor.
  s.open = true;
  const vorbis_info* info = ov_info(&s.file, -1);
  const ogg_int64_t total = ov_pcm_total(&s.file, -1);
  if (!info || info->rate <= 0 || total <= 0) {
    if (error) *error = "an Ogg Vorbis stream without sound";
    return nullptr;
  }
  stream->rate_ = static_cast<int>(info->rate);
  stream->length_ = total;
  return stream;
}

VorbisStream::~VorbisStream() {
  if (state_ && state_->open) ov_clear(&state_->file);
}

std::size_t VorbisStream::MixInto(float* out, std::size_t frames, float gain) {
  std::size_t done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int section = 0;
    const long want = static_cast<long>(std::min<std::size_t>(frames - done, 4096));
    // Often gives fewer samples than asked, hence the loop.
    const long n = ov_read_float(&state_->file, &pcm, static_cast<int>(want), &section);
    // Tested before the end check because OV_HOLE is negative too.
    if (n == OV_HOLE) continue;  // a gap in the data: the decoder resynchronises
    if (n <= 0) break;           // the end, or damage past repair
    for (long i = 0; i < n; ++i)
      out[done + static_cast<std::size_t>(i)] += pcm[0][i] * gain;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool VorbisStream::Rewind() {
  return ov_pcm_seek(&state_->file, 0) == 0;
}

}  // namespace eng

#endif  // TIDELARK_STREAM_MUSIC
