#include "engine/cryptkeys.h"

// Defaults; a build may override each with -DVMQ_KEY_...=TEXT.
#ifndef VMQ_KEY_CONFIG
#define VMQ_KEY_CONFIG "tankcfg#9"
#endif
#ifndef VMQ_KEY_OPTIONS
#define VMQ_KEY_OPTIONS "58301947"
#endif
#ifndef VMQ_KEY_LEVEL
#define VMQ_KEY_LEVEL "mapfile-key1"
#endif
#ifndef VMQ_KEY_HELP
#define VMQ_KEY_HELP "helpTXT!"
#endif
#ifndef VMQ_KEY_CLIP
#define VMQ_KEY_CLIP "spriteJP"
#endif

// Only the first 8 characters are used, so none may be shorter.
static_assert(sizeof(VMQ_KEY_CONFIG) > 8 && sizeof(VMQ_KEY_OPTIONS) > 8 &&
                  sizeof(VMQ_KEY_LEVEL) > 8 && sizeof(VMQ_KEY_HELP) > 8 &&
                  sizeof(VMQ_KEY_CLIP) > 8,
              "key texts need at least 8 characters");

std::string_view CryptKey(CryptKind kind) {
  switch (kind) {
    case CryptKind::Config: return VMQ_KEY_CONFIG;
    case CryptKind::Options: return VMQ_KEY_OPTIONS;
    case CryptKind::Level: return VMQ_KEY_LEVEL;
    case CryptKind::Help: return VMQ_KEY_HELP;
    case CryptKind::ClipImage: return VMQ_KEY_CLIP;
  }
  return VMQ_KEY_CONFIG;
}
