// datatool: builds and checks the game's data. One subcommand per job.
#include <cstdio>
#include <cstring>

#include "tools/battlerun.h"
#include "tools/builddata.h"
#include "tools/clpinfo.h"
#include "tools/clppack.h"
#include "tools/commands.h"
#include "tools/datacheck.h"
#include "tools/sounddata.h"

namespace {

// One row per subcommand. run receives argv shifted so that argv[0] is the subcommand's name, and
// usage is shown only in the fallback listing.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);  // argv[0] is the subcommand
  const char* usage;
};

// Names are matched in table order, and the first exact match wins.
const Command kCommands[] = {
    {"build-data", tools::BuildDataCommand, "build-data SRC_DIR OUT_DIR"},
    {"data-check", tools::DataCheckCommand, "data-check DIR [--allow-missing]"},
    {"config-check", tools::ConfigCheck, "config-check FILE [--kind K]"},
    {"config-build", tools::ConfigBuild, "config-build IN.txt OUT --kind K"},
    {"level-build", tools::LevelBuild, "level-build IN.txt OUT.cfg"},
    {"level-check", tools::LevelCheck, "level-check FILE"},
    {"encrypt", tools::Encrypt, "encrypt (--kind K | --key-text TEXT) IN OUT"},
    {"decrypt", tools::Decrypt, "decrypt (--kind K | --key-text TEXT) IN OUT"},
    {"art-build", tools::ArtBuild, "art-build MANIFEST|ART_DIR OUT"},
    {"contact-sheet", tools::ContactSheet, "contact-sheet DIR OUT.png [--full]"},
    {"help-render", tools::HelpRender, "help-render FILE OUT.png [--width N] [--data DIR]"},
    {"wav-build", tools::WavBuildCommand, "wav-build RECIPE OUT.wav"},
    {"wav-check", tools::WavCheckCommand, "wav-check FILE..."},
    {"midi-build", tools::MidiBuildCommand, "midi-build SONG OUT.mid"},
    {"midi-check", tools::MidiCheckCommand, "midi-check FILE..."},
    {"clp-info", tools::ClpInfoCommand, "clp-info FILE"},
    {"clp-pack", tools::ClpPackCommand, "clp-pack DESC OUT"},
    {"battle-run", tools::BattleRun,
     "battle-run (LEVEL.cfg | --demo DEMO.cfg) [--seed N] [--ticks N] [--keys FILE] [--data DIR] "
     "[--frames DIR [--every N]]"},
    {"record-demo", tools::RecordDemoCommand,
     "record-demo LEVEL.cfg OUT.cfg --keys FILE [--seed N] [--ticks N] [--number N] [--data DIR]"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    // Dropping the program name hands "datatool encrypt ..." to Encrypt as {"encrypt", ...}.
    for (const Command& c : kCommands)
      if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  }
  // With no command or an unknown name, every usage line goes to stderr and the exit code is 2,
  // the same code Encrypt and Decrypt use for bad arguments.
  std::fprintf(stderr, "usage: datatool COMMAND ...\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
  return 2;
}
