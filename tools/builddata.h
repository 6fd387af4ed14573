// build-data: the whole ready data folder from the sources in data/.
#pragma once

#include <string>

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
// Every piece, in turn; error names the piece that failed.
bool BuildData(const std::string& srcDir, const std::string& outDir, std::string& error);

// build-data SRC_DIR OUT_DIR
int BuildDataCommand(int argc, char** argv);

}  // namespace tools
