// The map objects' classes as the battle's hooks tell them apart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/omapobject.h"

namespace {

// A class derived from Missile checks that MadeAs still finds the Missile base, as dynamic_cast
// does.
class LaterMissile : public Missile {  // a class derived from one of them
 public:
  int extra = 0;
};

// Checks both the mutable and the const form of MadeAs against dynamic_cast for one target class.
template <class T>
void ExpectAsDynamicCast(OMapObject* o, const char* made) {
  SCOPED_TRACE(made);
  EXPECT_EQ(MadeAs<T>(o), dynamic_cast<T*>(o));
  const OMapObject* c = o;
  EXPECT_EQ(MadeAs<T>(c), dynamic_cast<const T*>(c));
}

TEST(OMapObjectTest, MadeAsAnswersAsDynamicCast) {
  const struct {
    const char* name;
    std::function<OMapObject*()> make;
  } kMade[] = {
      {"plain", [] { return new OMapObject; }},
      {"robot", [] { return new Robot; }},
      {"turret", [] { return new GunMan; }},
      {"missile", [] { return new Missile; }},
      {"wall", [] { return new BWall; }},
      {"blast", [] { return new Explosion; }},
      {"derived missile", [] { return new LaterMissile; }},
  };
  // Each made object is tried against each target class, so both the matches and the misses are
  // compared; unique_ptr deletes each object.
  for (const auto& m : kMade) {
    const std::unique_ptr<OMapObject> o(m.make());
    ExpectAsDynamicCast<Robot>(o.get(), m.name);
    ExpectAsDynamicCast<GunMan>(o.get(), m.name);
    ExpectAsDynamicCast<Missile>(o.get(), m.name);
    ExpectAsDynamicCast<BWall>(o.get(), m.name);
    ExpectAsDynamicCast<Explosion>(o.get(), m.name);
  }
  // A null pointer yields null, as dynamic_cast does.
  EXPECT_EQ(MadeAs<Missile>(static_cast<OMapObject*>(nullptr)), nullptr);
}

}  // namespace
