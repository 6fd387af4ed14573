// The game's view of the sound hardware: effect buffers that each sound on a
// channel of their own, one wave channel that plays one effect at a time, a
// MIDI player driven by short command texts, and volume lines. The volume
// lines belong to the game alone: they scale its own output and never touch
// the system's volume.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace plat {

// The format block of a PCM WAV file.
struct WaveFormat {
  uint16_t formatTag = 1;  // 1: PCM
  uint16_t channels = 1;
  uint32_t sampleRate = 22050;
  uint32_t bytesPerSecond = 44100;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
};

// Effects last at most this long, so what they grow to in the device's
// format stays small (10 s of 16-bit stereo at 44100 Hz is 1.7 MB).
inline constexpr uint32_t kMaxWaveSeconds = 10;

// The one rule for effect samples, kept by the effects' reader and by both
// backends alike: PCM of 8 or 16 bits, one or two channels, 1000 to 192000
// frames a second, a format block that agrees with itself, and from one
// frame to kMaxWaveSeconds of them in `bytes`.
bool AcceptedWave(const WaveFormat& format, uint32_t bytes);

// One effect's samples, in the format it was made with.
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  // The buffer's memory (the size given at creation) to write the samples
  // into, or null when it cannot be had; Unlock after writing.
  virtual uint8_t* Lock() = 0;
  virtual void Unlock() = 0;
  // A lost buffer has lost its samples (the device came back in another
  // format): Restore it and fill it again.
  virtual bool IsLost() = 0;
  virtual bool Restore() = 0;
  // Level in hundredths of a decibel: 0 is full level, -10000 the quietest;
  // values outside that range are refused.
  virtual void SetVolume(int hundredthsDb) = 0;
  // The next Play starts from the first sample.
  virtual void Rewind() = 0;
  // Plays once. A buffer that is still sounding goes on from where it is.
  virtual void Play() = 0;
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Null when the format and size are not accepted (AcceptedWave).
  virtual std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes) = 0;
};

enum class MixerLine { WaveOut, Synthesizer, Speakers };

// Results of a music command.
enum MusicResult {
  MusicOk = 0,
  MusicUnknownCommand,  // not a command of the language
  MusicBadArguments,    // a command with missing, extra or unknown words
  MusicNotOpen,         // no file is open under that name
  MusicAlreadyOpen,     // that name is taken
  MusicCannotOpen,      // the file is missing, or no MIDI file the player can read
  MusicNoDevice,        // there is no sound device (or no soundfont) now
};

// An effect made ready for the wave channel once, when it is loaded.
class WaveSound {
 public:
  virtual ~WaveSound() = default;
};

class Audio {
 public:
  virtual ~Audio() = default;

  // The device that makes effect buffers; null when there is no sound device.
  virtual std::unique_ptr<SoundDevice> OpenSoundDevice() = 0;
  // Counts the sound devices opened so far: when it changes, a device came
  // (or came back).
  virtual uint32_t DeviceOpenings() = 0;

  // Makes samples of an accepted format (AcceptedWave) ready for the wave
  // channel; null for any other. The samples must stay as they are while
  // the result lives (it converts them again if the device comes back in
  // another format); a wave that goes while it sounds is stopped first.
  virtual std::unique_ptr<WaveSound> LoadWave(const WaveFormat& format, std::span<const uint8_t> samples) = 0;
  // Plays a wave on the one wave channel at a level in hundredths of a
  // decibel (as SoundBuffer::SetVolume). With interrupt the sound on that
  // channel is cut off; without it the wave is dropped while another sounds.
  virtual void PlayWave(WaveSound& wave, bool interrupt, int hundredthsDb) = 0;

  // One command of the music language, complete when it returns (callable
  // from any thread):
  //   open "PATH" type sequencer alias NAME
  //   play NAME | pause NAME | resume NAME | close NAME
  //   status NAME mode      (reply "playing", "paused" or "stopped"; a
  //                         track is stopped once its last event has played)
  // A trailing "wait" is allowed on each; a close that waits lets a track
  // that sounds fade out first (a fraction of a second). Returns MusicOk or
  // an error.
  virtual int SendMusicCommand(const std::string& command, std::string& reply) = 0;
  // At shutdown a thread was left behind inside a music command: what that
  // command uses must stay until the process ends. It sends no other.
  virtual void MusicCallLeftBehind() = 0;

  // Volume lines, 0..65535. The wave-out line holds the effect volume (every
  // effect carries its own level; muting the line silences the wave
  // channel), the synthesizer line scales the music and the speakers line
  // everything. At full volume the music leaves room for the effects on
  // top of it.
  virtual uint32_t LineVolume(MixerLine line) = 0;
  virtual void SetLineVolume(MixerLine line, uint32_t volume) = 0;
  virtual void SetLineMuted(MixerLine line, bool muted) = 0;
  // Called after a line's volume was changed, on the thread that changed it.
  virtual void SetLineListener(std::function<void(MixerLine)> listener) = 0;
};

}  // namespace plat
