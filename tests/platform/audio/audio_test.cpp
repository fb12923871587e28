/*
 * Follows sound from WAVE bytes to the mixed output: hand-made files go through the reader,
 * decibel settings become gains, and sources in a small engine are mixed directly or frame by
 * frame into a file that is read back. The mixing tests use constant clips, so an expected sample
 * is a plain sum of clip level times source volume, group gain and listener volume. The device
 * tests choose SDL's audio driver through the environment, which has to happen before the device
 * is opened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "tests/game/process.h"
#include "tests/support/harness.h"

namespace {

using platform::AudioCategory;
using platform::AudioClip;
using platform::AudioSource;
using platform::kAudioSampleRate;

// A WAVE file of `frames` frames made by hand: `bits` per sample, `channels`, `rate`.
std::vector<std::uint8_t> MakeWav(int format, int bits, int channels, std::uint32_t rate,
                                  const std::vector<std::uint8_t>& data) {
  // Byte by byte: GCC 12 at -O3 warns falsely about inserting a list into a filled vector.
  std::vector<std::uint8_t> out;
  // Takes an array of five because a four-letter literal ends in a zero, which the loop leaves
  // out.
  auto tag = [&](const char(&t)[5]) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  // Low byte first, as RIFF wants: 16 goes out as 16, 0, 0, 0.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  tag("RIFF");
  // The RIFF size stays 0, so each file made here and accepted shows that the reader does not
  // depend on it.
  u32(0);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(static_cast<std::uint16_t>(format));
  u16(static_cast<std::uint16_t>(channels));
  u32(rate);
  // Bytes per second; the next field is bytes per frame, which is 2 * 8 / 8 = 2 for 8-bit stereo.
  u32(rate * static_cast<std::uint32_t>(channels * bits / 8));
  u16(static_cast<std::uint16_t>(channels * bits / 8));
  u16(static_cast<std::uint16_t>(bits));
  // The tag stands at byte 36, its length at 40 to 43 and the samples from 44 on. The tests that
  // cut or patch a file count on these offsets, so a field added above would shift them.
  tag("data");
  u32(static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(Wav, EncodedSamplesReadBack) {
  // The last two values cannot be stored as they are: 2.0 is clamped to 1 and NAN becomes 0, so
  // neither can wrap round into noise.
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, NAN};
  std::string why;
  const auto clip = platform::ReadWav(platform::EncodeWav(samples), why);
  ASSERT_TRUE(clip) << why;
  const std::vector<float> expected = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.0f, 0.0f};
  ASSERT_EQ(clip->samples.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(clip->samples[i], expected[i], 1e-4) << i;
}

TEST(Wav, StereoIsMixedDownAndOtherRatesAreResampled) {
  std::string why;
  // 8-bit stereo: left full up, right silent → one channel at half.
  const auto stereo =
      platform::ReadWav(MakeWav(1, 8, 2, kAudioSampleRate, {255, 128, 255, 128}), why);
  ASSERT_TRUE(stereo) << why;
  ASSERT_EQ(stereo->samples.size(), 2u);
  // 8-bit samples are unsigned with silence at 128, so 255 reads as about 127 / 128 = 0.992.
  // Averaged with the silent side that is about 0.496, hence the wide tolerance.
  EXPECT_NEAR(stereo->samples[0], 0.5f, 0.01f);

  // Half the rate: twice the samples, the same length in seconds.
  std::vector<std::uint8_t> data(2 * 1000, 0);
  // 2000 bytes hold 1000 samples of 16 bits, which become about 2000 at the full rate; the check
  // allows two samples of rounding.
  const auto half = platform::ReadWav(MakeWav(1, 16, 1, kAudioSampleRate / 2, data), why);
  ASSERT_TRUE(half) << why;
  EXPECT_NEAR(static_cast<double>(half->samples.size()), 2000.0, 2.0);
}

TEST(Wav, BadFilesAreRefusedWithAReason) {
  // Two samples, 0 and 64 * 256 = 16384, in a file of 48 bytes. The shortened cases cut it after
  // the WAVE tag (12), inside the format chunk (30) and just before the data tag (36).
  const std::vector<std::uint8_t> good = MakeWav(1, 16, 1, 22050, {0, 0, 0, 64});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
      {"format cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"no data chunk", std::vector<std::uint8_t>(good.begin(), good.begin() + 36)},
      {"12-bit", MakeWav(1, 12, 1, 22050, {0, 0})},
      {"compressed", MakeWav(2, 16, 1, 22050, {0, 0})},
      {"no channels", MakeWav(1, 16, 0, 22050, {0, 0})},
      {"six channels", MakeWav(1, 16, 6, 22050, {0, 0})},
      {"rate 0", MakeWav(1, 16, 1, 0, {0, 0})},
      {"rate too high", MakeWav(1, 16, 1, 10'000'000, {0, 0})},
  };
  // A format chunk claiming more bytes than the file holds.
  std::vector<std::uint8_t> huge = good;
  // Bytes 16 to 19 are the format chunk's length. All ones make 4294967295, which would wrap round
  // if added to a 32-bit offset.
  huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
  cases.push_back({"format chunk larger than the file", huge});
  for (const Case& c : cases) {
    // Fresh for each case, so a reason left by the case before cannot satisfy the check.
    std::string why;
    EXPECT_FALSE(platform::ReadWav(c.bytes, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // A data chunk longer than the file is read as far as it goes.
  std::vector<std::uint8_t> cut = good;
  // The low byte of the data length goes from 4 to 255 while only 4 bytes of samples follow.
  cut[40] = 0xFF;
  std::string why;
  const auto clip = platform::ReadWav(cut, why);
  ASSERT_TRUE(clip) << why;
  EXPECT_GT(clip->samples.size(), 0u);
}

TEST(Mixer, DecibelsAndGroups) {
  // -80 dB is the floor and gives true silence; the plain formula 10^(dB / 20) would still give
  // 0.0001 there.
  EXPECT_EQ(platform::DecibelsToGain(-80.0f), 0.0f);
  EXPECT_EQ(platform::DecibelsToGain(-200.0f), 0.0f);
  EXPECT_FLOAT_EQ(platform::DecibelsToGain(0.0f), 1.0f);
  EXPECT_NEAR(platform::DecibelsToGain(-6.0206f), 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(platform::DecibelsToGain(100.0f), 10.0f);  // +20 dB at most

  platform::AudioMixer mixer("Main");
  // A name the mixer does not know is refused by returning false, while a known name with an
  // unusable value still returns true.
  EXPECT_FALSE(mixer.SetFloat("Volume", 0.0f));
  EXPECT_TRUE(mixer.SetFloat("MusicVolume", -6.0206f));
  EXPECT_TRUE(mixer.SetFloat("SoundVolume", -500.0f));
  EXPECT_TRUE(mixer.SetFloat("MasterVolume", NAN));  // ignored
  float level = 1;
  ASSERT_TRUE(mixer.GetFloat("SoundVolume", level));
  // The level is clamped when it is set, so reading it gives -80 and not the -500 passed in.
  EXPECT_EQ(level, -80.0f);
  // Still half, so the NAN left the master gain at 1.
  EXPECT_NEAR(mixer.Gain(AudioCategory::Music), 0.5f, 1e-4);
  EXPECT_EQ(mixer.Gain(AudioCategory::Sound), 0.0f);
  // The master multiplies each group: music is still set to half, but 0.5 * 0 is silence.
  mixer.SetFloat("MasterVolume", -80.0f);
  EXPECT_EQ(mixer.Gain(AudioCategory::Music), 0.0f);
}

// An engine with an audio system holding two constant clips.
struct AudioWorld : testing_support::EngineHarness {
  // The directory does not exist, so the clips come from memory alone. As a member of the derived
  // struct, the audio system is destroyed before the engine it refers to.
  platform::AudioSystem audio{engine, "/nonexistent"};

  AudioWorld() {
    // 100 samples run out within a test's mix; the ten seconds of the other clip do not.
    audio.Clips().Add(AudioClip{"tone", std::vector<float>(100, 0.5f)});
    audio.Clips().Add(AudioClip{"long", std::vector<float>(kAudioSampleRate * 10, 0.25f)});
  }
  AudioSource& Source(const char* name, const char* clip, AudioCategory category, bool loop) {
    auto& s = Make(name).AddComponent<AudioSource>();
    s.clip = clip;
    s.category = category;
    s.loop = loop;
    return s;
  }
  // Mixes without running a frame, so a test gets exactly n samples at a moment of its choosing.
  std::vector<float> Mix(std::size_t n) {
    std::vector<float> out(n);
    audio.Mix(out);
    return out;
  }
};

TEST(AudioSystem, MixesSourcesThroughTheirGroupsAndTheListener) {
  AudioWorld w;
  AudioSource& music = w.Source("Music", "long", AudioCategory::Music, true);
  AudioSource& shot = w.Source("Shot", "long", AudioCategory::Sound, false);
  music.Play();
  shot.Play();
  // Set after Play and still heard below, so the volume is read while mixing and not fixed at the
  // start.
  shot.SetVolume(0.5f);
  // Music gives 0.25 * 1 and the shot 0.25 * 0.5 = 0.125.
  EXPECT_NEAR(w.Mix(4)[0], 0.25f + 0.125f, 1e-6);

  w.audio.Mixer().SetFloat("MusicVolume", -80.0f);
  EXPECT_NEAR(w.Mix(4)[0], 0.125f, 1e-6);

  w.audio.Mixer().SetFloat("MusicVolume", 0.0f);
  w.audio.SetListenerVolume(0.5f);
  // The listener volume scales the finished sum: 0.375 * 0.5 = 0.1875.
  EXPECT_NEAR(w.Mix(4)[0], (0.25f + 0.125f) * 0.5f, 1e-6);

  // Muted: exactly nothing, though both still play.
  w.audio.Mixer().SetFloat("MasterVolume", -80.0f);
  for (float s : w.Mix(64))
    EXPECT_EQ(s, 0.0f);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_TRUE(shot.IsPlaying());
}

TEST(AudioSystem, ClipsEndOrLoopAndDisabledSourcesStop) {
  AudioWorld w;
  AudioSource& once = w.Source("Once", "tone", AudioCategory::Sound, false);
  AudioSource& loop = w.Source("Loop", "tone", AudioCategory::Sound, true);
  once.Play();
  loop.Play();
  // 250 samples are two and a half rounds of the 100-sample clip. Both sources add up to 1.0
  // through index 99, after which one has ended and the other starts over.
  const std::vector<float> mixed = w.Mix(250);
  EXPECT_NEAR(mixed[99], 1.0f, 1e-6);
  EXPECT_NEAR(mixed[100], 0.5f, 1e-6);  // only the loop from here
  EXPECT_NEAR(mixed[249], 0.5f, 1e-6);
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(loop.IsPlaying());

  loop.SetEnabled(false);
  EXPECT_FALSE(loop.IsPlaying());
  EXPECT_EQ(w.Mix(1)[0], 0.0f);
  // Playing a disabled source or a missing clip plays nothing; the missing clip says so once.
  loop.Play();
  EXPECT_FALSE(loop.IsPlaying());
  AudioSource& missing = w.Source("Missing", "no such clip", AudioCategory::Sound, false);
  missing.Play();
  missing.Play();
  EXPECT_FALSE(missing.IsPlaying());
  int errors = 0;
  // The count covers the whole test, so playing the disabled source must not log an error either.
  for (const auto& e : w.log.Entries())
    errors += e.level == platform::LogLevel::Error;
  EXPECT_EQ(errors, 1);
}

TEST(AudioSystem, PlaysOnAwakeAndDropsDestroyedSources) {
  AudioWorld w;
  platform::Object& obj = w.engine.CreateObject("Jukebox");
  // Inactive while the fields are set: on an active object the component would wake as soon as it
  // was added, before clip and playOnAwake had their values.
  obj.SetActive(false);
  auto& s = obj.AddComponent<AudioSource>();
  s.clip = "long";
  s.playOnAwake = true;
  obj.SetActive(true);
  EXPECT_TRUE(s.IsPlaying());
  ASSERT_EQ(w.audio.Sources().size(), 1u);
  w.engine.Destroy(obj);
  // Destroyed objects are torn down at the end of a frame, so one has to run before the source
  // list is checked.
  w.Frames(1);
  EXPECT_TRUE(w.audio.Sources().empty());
  EXPECT_EQ(w.Mix(8)[0], 0.0f);
}

TEST(AudioSystem, TheFileOutputHoldsEveryFrameOfSound) {
  testing_support::TempDir dir;
  const auto path = dir / "out.wav";
  {
    AudioWorld w;
    platform::WavFileOutput file(path);
    w.audio.AddOutput(&file);
    w.Source("Music", "long", AudioCategory::Music, true).Play();
    w.Frames(90);  // 1.5 s
    // The audio system was given a bare pointer, and the file is destroyed before the world, so it
    // has to be taken off while both exist.
    w.audio.RemoveOutput(&file);
    EXPECT_TRUE(file.Close());
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  std::string why;
  const auto clip = platform::ReadWav(bytes, why);
  ASSERT_TRUE(clip) << why;
  EXPECT_NEAR(static_cast<double>(clip->samples.size()), 1.5 * kAudioSampleRate, 1.0);
  // The last sample is music too, so the length was not reached by padding with silence.
  EXPECT_NEAR(clip->samples.back(), 0.25f, 1e-4);
}

}  // namespace

namespace {

TEST(SdlAudioOutput, NoDeviceIsLoggedAndTheMixGoesNowhere) {
  // A driver SDL does not have makes opening fail even on a machine with sound hardware.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform::LogCapture log;
  platform::SdlAudioOutput device;
  EXPECT_FALSE(device.Open());
  EXPECT_FALSE(device.IsOpen());
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, platform::LogLevel::Warning);
  // SDL's own reason stands between the two fixed halves and varies, so it is not compared.
  EXPECT_TRUE(log.Entries()[0].text.starts_with("No audio device ("));
  EXPECT_TRUE(log.Entries()[0].text.ends_with("); the game plays silent"));
  const std::vector<float> samples(512, 0.5f);
  device.Write(samples);  // harmless
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

namespace {

TEST(SdlAudioOutput, OpensADeviceAndQueuesTheMix) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::LogCapture log;
  {
    platform::SdlAudioOutput device;
    if (!device.Open()) GTEST_SKIP() << "no dummy audio driver in this SDL";
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.Open());  // once open, stays so
    const std::vector<float> samples(2048, 0.25f);
    // 40 * 2048 = 81920 samples arrive in one burst, far faster than a device would play them.
    for (int i = 0; i < 40; ++i)
      device.Write(samples);  // more than the queue keeps: the excess is dropped, not kept
  }
  // Read after the device is gone, so neither dropping the excess nor closing may log anything.
  EXPECT_TRUE(log.Entries().empty());
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
