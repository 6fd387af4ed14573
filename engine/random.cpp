/*
 * Forwards rand and srand to the calling thread's own generator.
 */
#include "engine/random.h"

namespace rng {
namespace {
thread_local Generator t_generator;
}  // namespace

void srand(std::uint32_t seed) { t_generator.Seed(seed); }

int rand() { return t_generator.Next(); }

}  // namespace rng
