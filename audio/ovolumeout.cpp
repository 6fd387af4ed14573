/*
 * Routes the mixer's line-change notices to one OVolumeOut. Each instance opened with an audio
 * layer sets MixerNotify as the listener and becomes the one that hears changes; its destructor
 * stops delivery only if it is still that instance.
 */
#include "audio/ovolumeout.h"

namespace {

// The instance that hears every line change: the one opened last.
OVolumeOut* g_VolumeOut = nullptr;

void MixerNotify(plat::MixerLine line) {
  if (g_VolumeOut) g_VolumeOut->OnLineChange(line);
}

}  // namespace

OVolumeOut::OVolumeOut(VolumeLine line, plat::Audio* audio) : lineKind(line), mixer(audio) {
  if (!mixer) return;
  mixer->SetLineListener(MixerNotify);
  g_VolumeOut = this;
}

OVolumeOut::~OVolumeOut() {
  if (g_VolumeOut == this) g_VolumeOut = nullptr;
}

int OVolumeOut::GetVolume() const { return mixer ? static_cast<int>(mixer->LineVolume(Line())) : -1; }

void OVolumeOut::SetVolume(uint32_t volume) {
  if (mixer && volume <= kMaxVolume) mixer->SetLineVolume(Line(), volume);
}

void OVolumeOut::SetLineEnabled(bool on) {
  if (mixer) mixer->SetLineMuted(Line(), !on);
}

void OVolumeOut::SetChangeCallback(ChangeCallback cb, int userValue) {
  callback = cb;
  user = userValue;
}

void OVolumeOut::OnLineChange(plat::MixerLine changed) {
  // Notices for other lines are dropped, and a -1 volume (closed) never reaches the callback.
  if (!mixer || changed != Line()) return;
  const int volume = GetVolume();
  if (volume != -1 && callback) callback(volume, user);
}
