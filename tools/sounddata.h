// The data set's sounds and music: building them from data/sounds and
// data/music, checking a built folder, and the datatool commands for them.
#pragma once

#include <string>

namespace tools {

// srcDir/sounds/NN-name.sfx -> the file of sound NN (audio/sounds.h), one
// recipe for every id.
bool BuildSounds(const std::string& srcDir, const std::string& outDir, std::string& error);
// srcDir/music/NAME.song -> outDir/music/NAME.mid.
bool BuildMusic(const std::string& srcDir, const std::string& outDir, std::string& error);

// The file of every sound: each canonical, at -3 dBFS, faded, and no
// longer than its use allows.
bool CheckSounds(const std::string& dir, std::string& error);
// dir/music/*.mid: at least one, each a sound format 1 file of 1.5 to 3
// minutes that ends with its last note.
bool CheckMusic(const std::string& dir, std::string& error);

// datatool subcommands; argv[0] is the subcommand.
int WavBuildCommand(int argc, char** argv);
int WavCheckCommand(int argc, char** argv);
int MidiBuildCommand(int argc, char** argv);
int MidiCheckCommand(int argc, char** argv);

}  // namespace tools
