/*
 * Turns mono float samples into an in-memory Ogg Vorbis stream and back, using libvorbis to encode
 * and vorbisfile to decode. Encoding pushes samples in chunks through analysis, packets and pages
 * into one byte vector. Decoding reads such a vector through callbacks that imitate a file. The
 * peak-limited encoder joins the two: it encodes, decodes the result to measure its real peak, and
 * scales the samples down for another round while that peak is too high.
 */
#include "synth/Vorbis.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

// The header and body lie in separate buffers that belong to the ogg stream and are reused by
// later calls on it, so both are copied out at once, header first.
void appendPage(const ogg_page& page, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> encodeOggVorbis(const std::vector<float>& samples, int sampleRate,
                                          float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  // On refusal only the info struct has been set up, so it is the only one to clear before
  // throwing.
  if (vorbis_encode_init_vbr(&info, 1, sampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("the Vorbis encoder refuses this sample rate or quality");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x7469646c);  // a fixed serial keeps builds reproducible

  std::vector<std::uint8_t> out;
  ogg_page page;
  {
    ogg_packet id, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // The headers end on a page of their own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0)
      appendPage(page, out);
  }

  // Moves all the blocks that are ready through the encoder and must run after each write,
  // including the final empty one. Every packet is handed to the stream before the next is
  // fetched.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // The null packet is deliberate: packets come from the bitrate calls below instead of
      // straight from the analysis.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        // This yields a page only once enough data has gathered, so a remainder can stay in the
        // stream until a later pass or the closing flush.
        while (ogg_stream_pageout(&stream, &page) != 0)
          appendPage(page, out);
      }
    }
  };
  constexpr std::size_t kChunk = 4096;
  // 10000 samples go in as 4096, 4096 and 1808. With no samples the loop is skipped and the stream
  // is still closed properly.
  for (std::size_t start = 0; start < samples.size(); start += kChunk) {
    const std::size_t n = std::min(kChunk, samples.size() - start);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    std::memcpy(buffer[0], samples.data() + start, n * sizeof(float));
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&dsp, 0);  // end of stream: the last page's position is the exact length
  drain();
  while (ogg_stream_flush(&stream, &page) != 0)
    appendPage(page, out);

  // Teardown runs in reverse order of setup, because the block refers to the dsp state and the dsp
  // state to the info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

namespace {

struct MemoryFile {
  const std::vector<std::uint8_t>* bytes;
  std::size_t position = 0;
};

std::size_t readMemory(void* dst, std::size_t size, std::size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  const std::size_t want = size * count;
  // The position never passes the size, since seeks are range checked and reads are clamped here,
  // so the subtraction cannot wrap.
  const std::size_t n = std::min(want, f->bytes->size() - f->position);
  std::memcpy(dst, f->bytes->data() + f->position, n);
  f->position += n;
  // Like fread, the result counts whole items, and 0 marks the end of the data.
  return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  const auto size = static_cast<ogg_int64_t>(f->bytes->size());
  ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(f->position)
                     : whence == SEEK_END ? size
                                          : 0;
  const ogg_int64_t to = base + offset;
  // Seeking exactly to the end is allowed; vorbisfile does so to learn the stream's length.
  if (to < 0 || to > size) return -1;
  f->position = static_cast<std::size_t>(to);
  return 0;
}

long tellMemory(void* source) {
  return static_cast<long>(static_cast<MemoryFile*>(source)->position);
}

}  // namespace

std::vector<float> decodeOggVorbis(const std::vector<std::uint8_t>& bytes, int& sampleRate) {
  MemoryFile file{&bytes};
  // The close callback is null because the caller owns the bytes, so ov_clear frees just the
  // decoder's own state.
  const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
    throw std::runtime_error("not an Ogg Vorbis stream");
  }
  const vorbis_info* info = ov_info(&vf, -1);
  sampleRate = static_cast<int>(info->rate);
  std::vector<float> out;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // The count is per channel: 0 means the end and a negative value a fault. The pcm pointers
    // belong to the decoder and hold until the next read, hence the copy below.
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      ov_clear(&vf);
      throw std::runtime_error("the Ogg Vorbis stream is damaged");
    }
    out.insert(out.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&vf);
  return out;
}

// Samples are taken by value, so the scaling between rounds leaves the caller's data alone.
EncodedMusic encodeOggVorbisUnder(std::vector<float> samples, int sampleRate, double ceiling,
                                  float quality) {
  constexpr int kRounds = 4;
  EncodedMusic out;
  for (out.rounds = 1;; ++out.rounds) {
    out.bytes = encodeOggVorbis(samples, sampleRate, quality);
    int rate = 0;
    out.decodedPeak = 0;
    for (float v : decodeOggVorbis(out.bytes, rate))
      out.decodedPeak = std::max(out.decodedPeak, static_cast<double>(std::abs(v)));
    if (out.decodedPeak <= ceiling) return out;
    // Leaving before the scaling keeps decodedPeak as the fourth round's measurement, which the
    // error message reports.
    if (out.rounds == kRounds) break;
    // The encoder's overshoot scales with the signal, so taking it off (and 1% more) lands
    // under the ceiling in one more round nearly always.
    const float gain = static_cast<float>(ceiling / out.decodedPeak * 0.99);
    // With a ceiling of 0.9 and a decoded peak of 1.0 the gain is 0.891. Gains compound over the
    // rounds, but each encode starts from scaled source samples, not from lossy output.
    for (float& v : samples)
      v *= gain;
  }
  throw std::runtime_error("decodes to a peak of " + std::to_string(out.decodedPeak) +
                           ", over the ceiling of " + std::to_string(ceiling) + " after " +
                           std::to_string(kRounds) + " rounds");
}

}  // namespace synth
