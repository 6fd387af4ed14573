#include "audio/ovolumeout.h"

namespace {

// The instance that hears every line change: the one opened last.
OVolumeOut* g_VolumeOut = nullptr;

void MixerNotify(plat::MixerLine line) {
  if (g_VolumeOut) g_VolumeOut->OnControlChange(static_cast<uint32_t>(line));
}

}  // namespace

OVolumeOut::OVolumeOut(VolumeLine line, plat::Audio* audio) : lineKind(line) {
  open = OpenMixer(audio);
  if (!open) return;
  g_VolumeOut = this;
  if (!FindVolumeControl()) {
    Close();
    g_VolumeOut = nullptr;
  }
}

OVolumeOut::~OVolumeOut() {
  if (open) Close();
  if (g_VolumeOut == this) g_VolumeOut = nullptr;
}

bool OVolumeOut::OpenMixer(plat::Audio* audio) {
  if (!audio) return false;
  mixer = audio;
  mixer->SetLineListener(MixerNotify);
  return true;
}

bool OVolumeOut::FindVolumeControl() {
  if (!open || lineKind > Speakers) return false;
  // Every line has one volume control over the whole range.
  controlId = lineKind;
  min = 0;
  max = 65535;
  steps = 65536;
  hasVolume = true;
  lineFound = true;
  return true;
}

void OVolumeOut::Close() {
  mixer = nullptr;
  lineFound = open = hasVolume = false;
}

int OVolumeOut::GetVolume() const { return hasVolume ? static_cast<int>(mixer->LineVolume(Line())) : -1; }

void OVolumeOut::SetVolume(uint32_t volume) {
  if (!hasVolume || volume < min || volume > max) return;
  mixer->SetLineVolume(Line(), volume);
}

void OVolumeOut::SetLineEnabled(bool on) {
  if (lineFound) mixer->SetLineMuted(Line(), !on);
}

void OVolumeOut::SetChangeCallback(ChangeCallback cb, int userValue) {
  callback = cb;
  user = userValue;
}

void OVolumeOut::OnControlChange(uint32_t changedControl) {
  if (!hasVolume || changedControl != controlId) return;
  int volume = GetVolume();
  if (volume != -1 && callback) callback(volume, user);
}
