// build-data: the whole ready data folder from the sources in data/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// srcDir/velmoquin.cfg.txt -> outDir/velmoquin.cfg, checked, rewritten by the
// configuration writer and enciphered with the configuration key.
bool BuildConfig(const std::string& srcDir, const std::string& outDir, std::string& error);
// srcDir/levels/mapNNN.txt -> outDir/maps/mapNNN.cfg, each checked against the
// level rules; level files with no source are removed from outDir/maps.
bool BuildLevels(const std::string& srcDir, const std::string& outDir, std::string& error);
// srcDir/help/help.txt -> outDir/help.dat, its markup checked, enciphered with
// the help key.
bool BuildHelp(const std::string& srcDir, const std::string& outDir, std::string& error);
// The demo set: one entry per line "demo N level L seed S" of
// srcDir/demos/demos.txt ("//" starts a comment), numbered from 1 without
// gaps. Demo N is standard level L played with the keys of
// srcDir/demos/mapNNN.keys from a battle seeded with S.
struct DemoSource {
  int number = 0;
  int level = 0;
  uint32_t seed = 0;
};
bool ParseDemoManifest(std::string_view text, std::vector<DemoSource>& out, std::string& error);
// Records every demo of the manifest against the levels and sprites already
// built in outDir, into outDir/demo/mapNNN.cfg, each checked to play back as
// it was recorded; demo files with no source are removed from outDir/demo.
bool BuildDemos(const std::string& srcDir, const std::string& outDir, std::string& error);
// Every piece, in turn; error names the piece that failed.
bool BuildData(const std::string& srcDir, const std::string& outDir, std::string& error);

// build-data SRC_DIR OUT_DIR
int BuildDataCommand(int argc, char** argv);

}  // namespace tools
