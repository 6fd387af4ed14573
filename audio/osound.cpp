#include "audio/osound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int OSoundData::Attenuation(int volume) {
  // v / 65535 x 3000 - 3000, truncated toward zero, with the quotient
  // rounded to double precision first: where the exact result is whole, the
  // rounded quotient decides on which side of it the level falls, so 13107
  // gives -2399 and 4369 gives -2800.
  const int64_t scaled = 3000 * (static_cast<int64_t>(volume) - 65535);
  int64_t level = scaled / 65535;
  if (scaled % 65535 == 0 && level < 0) {
    const double quotient = static_cast<double>(volume) / 65535.0;
    if (std::fma(quotient, 65535.0, -static_cast<double>(volume)) > 0) ++level;
  }
  return static_cast<int>(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
}

bool OSoundData::MapFile(const std::string& path) {
  Unmap();
  return ReadSoundFile(path, file_) && Map(file_);
}

bool OSoundData::Map(std::span<const uint8_t> file) {
  if (file.data() != file_.data()) Unmap();
  WaveLayout layout;
  if (!ReadWaveLayout(file, layout)) {
    Unmap();
    return false;
  }
  view = file;
  mapped = true;
  format = layout.format;
  dataStart = position = layout.dataOffset;
  dataSize = layout.dataSize;
  return true;
}

bool OSoundData::CreateBuffer() {
  if (!mapped || !directSound) return false;
  buffer = directSound->CreateBuffer(format, dataSize);
  return buffer != nullptr;
}

bool OSoundData::Fill() {
  Rewind();
  uint8_t* samples = buffer ? buffer->Lock() : nullptr;
  if (!samples) return false;
  Read(samples, dataSize);
  buffer->Unlock();
  return true;
}

void OSoundData::SetVolume(int v) {
  if (buffer) buffer->SetVolume(Attenuation(v));
}

bool OSoundData::Play(bool interrupt) {
  if (!buffer) return false;
  if (buffer->IsLost() && (!buffer->Restore() || !Fill())) return false;
  if (interrupt) buffer->Rewind();
  buffer->Play();
  return true;
}

void OSoundData::Rewind() {
  if (mapped) position = dataStart;
}

void OSoundData::Unmap() {
  view = {};
  file_.clear();
  mapped = false;
  format = {};
  dataStart = position = dataSize = 0;
}

uint32_t OSoundData::Read(uint8_t* destination, uint32_t n) {
  const uint32_t end = dataStart + dataSize;
  if (!mapped || position >= end) return 0;
  const uint32_t copied = std::min(n, end - position);
  std::memcpy(destination, view.data() + position, copied);
  std::memset(destination + copied, format.bitsPerSample == 8 ? 128 : 0, n - copied);
  position += copied;
  return copied;
}

OSound::OSound(plat::Platform& platform)
    : volumeOut(WaveOut, &platform.GetAudio()), savedVolume(volumeOut.GetVolume()), platform_(platform) {}

OSound::~OSound() {
  waves.clear();  // each buffer stops before its samples go
  if (mode == 1) directSound.reset();
  else volumeOut.SetVolume(static_cast<uint32_t>(savedVolume));
}

bool OSound::SetDirectSound(bool on) {
  buffersWanted_ = false;
  if (on == (mode == 1)) return true;
  if (!on) {
    ReleaseDirectSound();
    mode = 0;
    for (auto& [id, wave] : waves) Prepare(wave);
    return true;
  }
  const plat::SystemVersion version = platform_.GetSystemVersion();
  if (version.major <= 4 && version.minor < 10) return false;
  plat::Audio& audio = platform_.GetAudio();
  deviceOpenings_ = audio.DeviceOpenings();
  directSound = audio.OpenSoundDevice();
  buffersWanted_ = !directSound;
  if (!directSound) return false;
  mode = 1;
  for (auto& [id, wave] : waves) Prepare(wave);
  return true;
}

bool OSound::Register(int id, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadSoundFile(path, bytes)) return false;
  WavInfoStruct& wave = waves[id];
  wave.soundData.reset();  // both view the old bytes
  wave.wave.reset();
  wave.fileName = path;
  wave.bytes = std::move(bytes);
  Prepare(wave);
  return true;
}

void OSound::Play(int id, bool interrupt) {
  auto it = waves.find(id);
  if (it == waves.end() || !enabled) return;
  plat::Audio& audio = platform_.GetAudio();
  // Without a device at start the effects shared the wave channel; the
  // first that comes gives them their own, as at a normal start.
  if (buffersWanted_ && audio.DeviceOpenings() != deviceOpenings_) SetDirectSound(true);
  WavInfoStruct& wave = it->second;
  if (mode == 1 && wave.soundData) {
    wave.soundData->SetVolume(volume);
    if (wave.soundData->Play(interrupt)) return;
    // Its buffer cannot be filled again: the wave channel plays it instead.
    if (!wave.wave) wave.wave = audio.LoadWave(wave.soundData->format, wave.soundData->Samples());
  }
  // The same level as a buffer would have, so every effect follows one curve.
  if (wave.wave) audio.PlayWave(*wave.wave, interrupt, OSoundData::Attenuation(volume));
}

void OSound::SetVolume(int v) {
  volume = v;
  // The wave-out line holds the volume in both modes, so what is read back
  // from it is what was set.
  volumeOut.SetVolume(static_cast<uint32_t>(v));
}

void OSound::ReleaseDirectSound() {
  for (auto& [id, wave] : waves) wave.soundData.reset();
  directSound.reset();
}

std::unique_ptr<OSoundData> OSound::MakeSoundData(std::span<const uint8_t> file) {
  auto data = std::make_unique<OSoundData>(directSound.get());
  if (data->Map(file) && data->CreateBuffer() && data->Fill()) return data;
  return nullptr;
}

void OSound::Prepare(WavInfoStruct& wave) {
  wave.soundData.reset();
  wave.wave.reset();
  WaveLayout layout;
  if (!ReadWaveLayout(wave.bytes, layout)) return;
  if (mode == 1) wave.soundData = MakeSoundData(wave.bytes);
  if (!wave.soundData)
    wave.wave = platform_.GetAudio().LoadWave(
        layout.format, std::span<const uint8_t>(wave.bytes).subspan(layout.dataOffset, layout.dataSize));
}
