/*
 * Reads a WAV file chunk by chunk into float samples. The loop in read_wav() takes the format from
 * the fmt chunk, skips chunks it does not know and returns from the data chunk, so fmt has to come
 * first. Every failure is thrown as a WavError that starts with the path.
 */
#include "engine/audio/wav.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace kx {

namespace {

// Puts little-endian bytes together whatever the byte order of the machine. The top byte is cast
// first because shifting it as a signed int could overflow.
uint32_t u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t u16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

WavData read_wav(const std::string& path, bool header_only) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw WavError(path + ": cannot be opened");
  auto fail = [&](const std::string& why) -> WavError { return WavError(path + ": " + why); };

  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    throw fail("not a WAV file (no RIFF/WAVE header)");

  bool have_fmt = false;
  uint16_t format = 0, channels = 0, bits = 0, block_align = 0;
  uint32_t rate = 0;
  for (;;) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) throw fail("no data chunk");
    uint32_t size = u32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (size < 16) throw fail("fmt chunk too short");
      std::vector<unsigned char> fmt(size);
      if (!in.read(reinterpret_cast<char*>(fmt.data()), size)) throw fail("fmt chunk cut short");
      format = u16(&fmt[0]);
      channels = u16(&fmt[2]);
      rate = u32(&fmt[4]);
      block_align = u16(&fmt[12]);
      bits = u16(&fmt[14]);
      // The extensible format keeps the real format code in the first two bytes of its sub-format
      // field, at offset 24, so the chunk must have at least 26 bytes.
      if (format == kFormatExtensible && size >= 26) format = u16(&fmt[24]);
      have_fmt = true;
      if (size & 1) in.ignore(1);
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!have_fmt) throw fail("data chunk before the fmt chunk");
      if (format != kFormatPcm && format != kFormatFloat)
        throw fail("compressed (format " + std::to_string(format) + "), only PCM and float are read");
      if (channels == 0 || rate == 0) throw fail("no channels or no sample rate");
      if (format == kFormatPcm && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw fail(std::to_string(bits) + "-bit samples are not read");
      if (format == kFormatFloat && bits != 32)
        throw fail(std::to_string(bits) + "-bit float samples are not read");
      // Also keeps the divisions below from dividing by zero: with at least one channel and 8
      // bits, a matching block size is 1 or more.
      if (block_align != channels * (bits / 8)) throw fail("inconsistent block size");
      WavData out;
      out.sample_rate = static_cast<int>(rate);
      out.channels = channels;
      // One block holds one sample for each channel: 1000 bytes of 16-bit stereo, with blocks of
      // 4, make 250 frames. With header_only this is the size the chunk claims, not what was read.
      out.frames = size / block_align;
      if (header_only) return out;
      std::vector<unsigned char> raw(out.frames * block_align);
      in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
      // A data chunk that claims more than the file holds keeps what is there.
      out.frames = static_cast<size_t>(in.gcount()) / block_align;
      size_t n = out.frames * channels;
      out.samples.resize(n);
      const size_t bytes = bits / 8;
      for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = &raw[i * bytes];
        float v = 0;
        if (format == kFormatFloat) {
          uint32_t w = u32(p);
          std::memcpy(&v, &w, 4);
        } else if (bits == 8) {
          // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 becomes about
          // 0.992.
          v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
          v = static_cast<int16_t>(u16(p)) / 32768.0f;
        } else if (bits == 24) {
          // The three bytes go into the top of the word and are shifted back down, which carries
          // the sign along: FF FF FF becomes -1, not 16777215.
          int32_t s = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (uint32_t(p[2]) << 24)) >> 8;
          v = s / 8388608.0f;
        } else {
          v = static_cast<int32_t>(u32(p)) / 2147483648.0f;
        }
        out.samples[i] = v;
      }
      return out;
    } else {
      // Chunks are padded to an even length, so one of 5 bytes takes up 6.
      in.ignore(static_cast<std::streamsize>(size) + (size & 1));
      if (!in) throw fail("no data chunk");
    }
  }
}

}  // namespace kx
