// Reading WAV files: the clip catalogue takes a clip's length from its file, and the window
// front end mixes the samples.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace kx {

struct WavData {
  int sample_rate = 0;
  int channels = 0;
  size_t frames = 0;           // samples per channel
  std::vector<float> samples;  // interleaved, -1 to 1; empty when only the header was read
  double length() const { return sample_rate > 0 ? static_cast<double>(frames) / sample_rate : 0; }
};

struct WavError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads an uncompressed WAV file: integer PCM of 8, 16, 24 or 32 bits, or 32-bit float.
// With `header_only` the samples are not decoded. Throws WavError naming the file and
// what is wrong with it.
WavData read_wav(const std::string& path, bool header_only = false);

}  // namespace kx
