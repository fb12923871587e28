/*
 * Decodes WAVE bytes into mono float clips at the mixing rate, encodes samples back into WAVE
 * bytes, and caches clips by name. AudioClips::Find checks the name, reads the whole file and
 * passes it to ReadWav, which walks the chunks, validates the format, mixes down to one channel
 * and resamples if the rate differs. A failure comes back as an empty optional with a reason,
 * which Find logs and then remembers as a null entry.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "platform/engine/log.h"

namespace platform {
namespace {

// WAVE integers are little-endian. Assembling them from single bytes works at any alignment and on
// any host byte order.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Byte by byte: GCC 12 at -O3 reports a false overflow for inserting a braced list.
void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  for (char c : tag)
    out.push_back(static_cast<std::uint8_t>(c));
}

// Relies on ReadWav having validated the format: any integer depth other than 8 or 16 is decoded
// as 24 bits, and p must have bits / 8 readable bytes.
float SampleAt(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    // Copied because p may not be aligned for a float. Infinities and NaN become silence below, so
    // they cannot spread into the mix.
    std::memcpy(&f, p, sizeof f);
    return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
  }
  switch (bits) {
    case 8:
      // 8-bit WAVE samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
    default: {  // 24
      std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the sign of a 24-bit value: 0xFFFFFF is 16777215, and subtracting 16777216 gives
      // -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
  }
}

// Find turns the name into a path, so slashes, backslashes, colons and a leading dot are refused
// to keep the lookup inside the clip folder.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' ||
           c == '.';
  });
}

}  // namespace

std::optional<AudioClip> ReadWav(std::span<const std::uint8_t> bytes, std::string& why) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    why = "not a RIFF WAVE file";
    return std::nullopt;
  }
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::span<const std::uint8_t> data;
  bool haveFormat = false, haveData = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    // Held in 64 bits, so comparing a chunk size near the 32-bit limit with the bytes left cannot
    // wrap.
    const std::uint64_t size = U32(chunk + 4);
    const std::size_t body = at + 8;
    const std::uint64_t available = bytes.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below end at byte 24 of the chunk, which is the 8-byte header plus these
      // 16 bytes.
      if (size < 16 || size > available) {
        why = "the format chunk is cut short";
        return std::nullopt;
      }
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      bits = U16(chunk + 22);
      if (format == 0xFFFE && size >= 40) format = U16(chunk + 32);  // extensible: sub-format
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk running past the end is read as far as it goes.
      data = bytes.subspan(body, static_cast<std::size_t>(std::min(size, available)));
      haveData = true;
      // The walk stops at the first data chunk, so a format chunk placed after it is never seen
      // and the file is rejected.
      break;
    }
    if (size > available) break;
    // Chunks are padded to an even length: one at offset 12 with 5 bytes of content starts its
    // body at 20, and the next chunk starts at 26.
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  if (!haveFormat || !haveData) {
    why = haveFormat ? "no data chunk" : "no format chunk before the data";
    return std::nullopt;
  }
  const bool isFloat = format == 3 && bits == 32;
  if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24)) && !isFloat) {
    why = fmt::format("unsupported sample format {} with {} bits", format, bits);
    return std::nullopt;
  }
  if (channels < 1 || channels > 2) {
    why = fmt::format("{} channels (one or two are read)", channels);
    return std::nullopt;
  }
  if (rate < 1000 || rate > 192000) {
    why = fmt::format("sample rate {} Hz is out of range", rate);
    return std::nullopt;
  }
  // The checks above guarantee at least one byte per frame, so the division below is never by
  // zero. A trailing partial frame is dropped: 16-bit stereo has 4-byte frames, so 4002 bytes give
  // 1000 frames.
  const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * channels;
  const std::size_t frames = data.size() / frameBytes;
  std::vector<float> mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c)
      sum += SampleAt(data.data() + f * frameBytes + static_cast<std::size_t>(c * bits / 8), bits,
                      isFloat);
    // Averaging instead of summing keeps a stereo mix within [-1, 1].
    mono[f] = sum / static_cast<float>(channels);
  }
  AudioClip clip;
  // An empty clip also takes this path, because the resampler computes frames - 1 and needs at
  // least one frame.
  if (rate == kAudioSampleRate || mono.empty()) {
    clip.samples = std::move(mono);
  } else {
    // Source frames advanced per output sample. At 22050 Hz the step is 0.5, so 100 frames become
    // 200 samples; the last one sits at 99.5, where both neighbours are clamped to frame 99 and
    // its value is held.
    const double step = static_cast<double>(rate) / kAudioSampleRate;
    const auto count = static_cast<std::size_t>(static_cast<double>(frames) / step);
    clip.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const double pos = static_cast<double>(i) * step;
      const auto i0 = std::min(static_cast<std::size_t>(pos), frames - 1);
      const std::size_t i1 = std::min(i0 + 1, frames - 1);
      const auto t = static_cast<float>(pos - static_cast<double>(i0));
      clip.samples[i] = mono[i0] + (mono[i1] - mono[i0]) * t;
    }
  }
  return clip;
}

std::vector<std::uint8_t> EncodeWav(std::span<const float> samples) {
  std::vector<std::uint8_t> out;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36. With those 8 bytes the full header is 44.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVEfmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kAudioSampleRate);
  // Bytes per second, then bytes per frame: one channel of 16 bits takes 2 bytes.
  PutU32(out, kAudioSampleRate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (float s : samples) {
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 keeps +1 inside the 16-bit range. ReadWav divides by 32768, so a full-scale
    // sample returns as about 0.99997.
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

const AudioClip* AudioClips::Find(std::string_view name) {
  // A cached null counts as a hit, so a failed clip is neither read from disk nor logged again.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
  std::unique_ptr<AudioClip> clip;
  std::string why;
  if (!PlainName(name)) {
    why = "not a plain clip name";
  } else {
    const std::filesystem::path path = dir_ / (std::string(name) + ".wav");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      why = "no file " + path.string();
    } else {
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      if (auto read = ReadWav(bytes, why)) clip = std::make_unique<AudioClip>(std::move(*read));
    }
  }
  if (clip) {
    clip->name = std::string(name);
  } else {
    Log::Error(fmt::format("Audio clip \"{}\" could not be loaded: {}", name, why));
  }
  // Taken before the move. The map owns the clip through a unique_ptr, so the pointer stays valid
  // when other entries are added.
  const AudioClip* found = clip.get();
  clips_.emplace(std::string(name), std::move(clip));
  return found;
}

void AudioClips::Add(AudioClip clip) {
  // Copied out first because the clip itself is moved from in the next statement. Replacing an
  // entry destroys the old clip, so pointers Find returned for that name must no longer be used; a
  // remembered failure is replaced too.
  std::string name = clip.name;
  clips_.insert_or_assign(std::move(name), std::make_unique<AudioClip>(std::move(clip)));
}

}  // namespace platform
