// Sound effects by id (audio/sounds.h): each WAV file is read and checked once at
// registration and then played at once, without waiting, from the main
// thread. With a sound device each effect has a buffer of its own, so
// effects sound together; otherwise (and for an effect whose buffer could
// not be made) it plays on the one wave channel, made ready at registration
// too. A file the reader refuses is silent everywhere.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/ovolumeout.h"
#include "audio/sounds.h"
#include "audio/wavefile.h"
#include "platform/platform.h"

// One effect's buffer, filled from its WAV file.
class OSoundData {
 public:
  explicit OSoundData(plat::SoundDevice* device) : directSound(device) {}
  OSoundData(const OSoundData&) = delete;
  OSoundData& operator=(const OSoundData&) = delete;

  // Reads the file and finds its samples; false when it is no WAV file the
  // buffers can take.
  bool MapFile(const std::string& path);
  // The same for a file already in memory, which is viewed, not copied, and
  // must outlive the mapping.
  bool Map(std::span<const uint8_t> file);
  // A buffer for the mapped samples.
  bool CreateBuffer();
  // Copies the samples into the buffer; false when it cannot be locked.
  bool Fill();
  void SetVolume(int volume);
  // False when a lost buffer could not be filled again.
  bool Play(bool interrupt);
  void Rewind();
  void Unmap();
  // Copies up to n sample bytes on from `position`; the rest of the n bytes
  // is silence. Returns the bytes copied.
  uint32_t Read(uint8_t* destination, uint32_t n);
  uint32_t DataSize() const { return mapped ? dataSize : 0; }
  std::span<const uint8_t> Samples() const { return view.subspan(dataStart, DataSize()); }

  // The level in hundredths of a decibel of a volume 0..65535: -3000 to 0.
  static int Attenuation(int volume);

  std::span<const uint8_t> view;  // the whole file
  bool mapped = false;
  plat::WaveFormat format;
  uint32_t dataStart = 0;
  uint32_t position = 0;
  uint32_t dataSize = 0;
  std::unique_ptr<plat::SoundBuffer> buffer;
  plat::SoundDevice* directSound;

 private:
  std::vector<uint8_t> file_;  // the file MapFile read
};

class OSound {
 public:
  // Each file is held once here; buffers and waves view it.
  struct WavInfoStruct {
    std::string fileName;
    std::vector<uint8_t> bytes;
    std::unique_ptr<OSoundData> soundData;  // null on the wave channel
    std::unique_ptr<plat::WaveSound> wave;  // the wave channel's, when it plays there
  };

  explicit OSound(plat::Platform& platform);
  ~OSound();
  OSound(const OSound&) = delete;
  OSound& operator=(const OSound&) = delete;

  // Switches between buffers of their own (on) and the wave channel (off);
  // true when the requested mode is in force. Buffers refused for want of
  // a sound device are made once one comes, at the next play.
  bool SetDirectSound(bool on);
  bool Register(int id, const std::string& path);
  void Play(int id, bool interrupt);
  void SetVolume(int volume);

  int enabled = 1;
  std::unique_ptr<plat::SoundDevice> directSound;
  OVolumeOut volumeOut;
  int savedVolume;
  int volume = 32768;
  int mode = 0;  // 0 the wave channel, 1 buffers of their own
  std::map<int, WavInfoStruct> waves;

 private:
  void ReleaseDirectSound();
  std::unique_ptr<OSoundData> MakeSoundData(std::span<const uint8_t> file);
  // Decides where an effect plays: its own buffer in that mode, else the
  // wave channel; nowhere when the reader refuses the file.
  void Prepare(WavInfoStruct& wave);
  plat::Platform& platform_;
  bool buffersWanted_ = false;  // asked for while there was no device
  uint32_t deviceOpenings_ = 0;  // the platform's count when they were
};
