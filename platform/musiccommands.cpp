#include "platform/musiccommands.h"

#include <cctype>
#include <vector>

#include "platform/audio.h"

namespace plat {
namespace {

bool Same(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

bool SameName(const std::string& a, const std::string& b) { return !a.empty() && Same(a, b.c_str()); }

// Blank-separated words; a word that starts with a double quote runs to the
// next one. False for an unclosed quote.
bool Split(const std::string& text, std::vector<std::string>& words) {
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return true;
    if (text[i] == '"') {
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) return false;
      words.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
      words.push_back(text.substr(i, end - i));
      i = end;
    }
  }
}

}  // namespace

int MusicCommandReader::Send(const std::string& command, std::string& reply) {
  reply.clear();
  std::vector<std::string> w;
  if (!Split(command, w) || w.empty()) return MusicBadArguments;
  // Every command may end in "wait": each one is complete when it returns
  // anyway, and a close that waits lets the track fade out first.
  const bool waits = w.size() > 2 && Same(w.back(), "wait");
  if (waits) w.pop_back();
  const std::string& verb = w[0];
  std::unique_lock<std::mutex> call(call_, std::defer_lock);
  if (Same(verb, "close") && w.size() == 2 && !call.try_lock()) {
    // Another thread's command holds the player, perhaps for long: the
    // close is noted instead of waiting, and made as that command ends.
    closeNoted_ = true;
    if (!call.try_lock()) return MusicOk;
  } else if (!call.owns_lock()) {
    call.lock();
  }
  const int result = Serve(w, waits, reply);
  Release(call);
  return result;
}

bool MusicCommandReader::CloseNow() {
  closeNoted_ = true;
  std::unique_lock<std::mutex> call(call_, std::try_to_lock);
  if (!call) return false;
  Release(call);
  return true;
}

bool MusicCommandReader::TryWithPlayer(const std::function<void(MidiPlayer&)>& f) {
  std::unique_lock<std::mutex> call(call_, std::try_to_lock);
  if (!call) return false;
  f(player_);
  Release(call);
  return true;
}

void MusicCommandReader::Release(std::unique_lock<std::mutex>& call) {
  while (true) {
    if (closeNoted_.exchange(false)) {
      player_.Close();
      alias_.clear();
    }
    call.unlock();
    // A close noted between the look and the unlock is made here, unless
    // another command has the player by now and makes it itself.
    if (!closeNoted_ || !call.try_lock()) return;
  }
}

int MusicCommandReader::Serve(const std::vector<std::string>& w, bool waits, std::string& reply) {
  const std::string& verb = w[0];
  if (Same(verb, "open")) {
    if (w.size() != 6 || !Same(w[2], "type") || !Same(w[3], "sequencer") || !Same(w[4], "alias") ||
        w[5].empty() || w[1].empty())
      return MusicBadArguments;
    if (!alias_.empty()) return MusicAlreadyOpen;
    const int opened = player_.Open(w[1]);
    if (opened == MusicOk) alias_ = w[5];
    return opened;
  }

  bool isStatus = Same(verb, "status");
  if (isStatus ? w.size() != 3 || !Same(w[2], "mode") : w.size() != 2) {
    bool known = isStatus || Same(verb, "close") || Same(verb, "play") || Same(verb, "pause") || Same(verb, "resume");
    return known ? MusicBadArguments : MusicUnknownCommand;
  }
  bool open = SameName(w[1], alias_);
  if (isStatus) {
    if (!open) return MusicNotOpen;
    reply = player_.Paused() ? "paused" : player_.Running() ? "playing" : "stopped";
  } else if (Same(verb, "close")) {
    if (!open) return MusicNotOpen;
    if (waits) player_.FadeOut();
    player_.Close();
    alias_.clear();
  } else if (Same(verb, "play")) {
    if (!open) return MusicNotOpen;
    if (player_.Paused()) player_.Resume();
    else if (!player_.Running()) player_.Play();
  } else if (Same(verb, "pause")) {
    if (!open) return MusicNotOpen;
    if (player_.Running() && !player_.Paused()) player_.Pause();
  } else if (Same(verb, "resume")) {
    if (!open) return MusicNotOpen;
    if (player_.Paused()) player_.Resume();
  } else {
    return MusicUnknownCommand;
  }
  return MusicOk;
}

}  // namespace plat
