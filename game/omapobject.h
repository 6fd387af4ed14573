// The objects of a cell map: one element each, with its cell, its box for the
// overlap tests, its current and pending move and a timer. The subclasses add
// the data of tanks, gun turrets, missiles, breakable walls and explosion
// cells; the battle gives that data its meaning.
#pragma once

#include <cstdint>

class OClip;

class OMapObject {
 public:
  // Values are replayed by demos and stored in saved games.
  enum direction : uint8_t { None = 0, Up = 1, Down = 2, Right = 3, Left = 4 };
  // The class below an object was made as: the battle's hooks, called for
  // every mover every step, tell them apart by it rather than dynamic_cast.
  enum class Made : uint8_t { Plain, Robot, GunMan, Missile, BWall, Explosion };

  OMapObject() = default;
  OMapObject(const OMapObject&) = delete;
  OMapObject& operator=(const OMapObject&) = delete;
  virtual ~OMapObject();  // deletes the sprite

  // What the movement step reads of every mover each step comes first, in
  // one cache line where the object starts on one; nothing stores the
  // fields by their place.
  int code = 0;  // ElementCode
  int col = -1;
  int row = -1;
  int width = -1;  // box for the overlap tests, pixels
  int height = -1;
  direction dir = None;
  direction nextDir = None;
  const Made made = Made::Plain;
  double speed = 0;   // pixels per step
  double offset = 0;  // from the cell centre along dir's axis; + is right or down
  double nextSpeed = 0;
  int timer = -1;  // milliseconds; -1 = none
  int state = 0;
  OClip* sprite = nullptr;  // owned
  int dx = 0;  // sprite displacement in the cell, display only
  int dy = 0;
  double nextOffset = 0;  // written with the pending move, never read

 protected:
  explicit OMapObject(Made m) : made(m) {}
};

// The object as T when it was made as a T or a class derived from one (as
// dynamic_cast answers, the classes below deriving once from OMapObject);
// null otherwise.
template <class T>
T* MadeAs(OMapObject* o) {
  return o && o->made == T::kMade ? static_cast<T*>(o) : nullptr;
}
template <class T>
const T* MadeAs(const OMapObject* o) {
  return o && o->made == T::kMade ? static_cast<const T*>(o) : nullptr;
}

// The axis of a direction and the cell step it makes; None is on neither
// axis and steps nowhere.
inline bool IsHorizontal(OMapObject::direction d) { return d == OMapObject::Right || d == OMapObject::Left; }
inline bool IsVertical(OMapObject::direction d) { return d == OMapObject::Up || d == OMapObject::Down; }
inline int StepCol(OMapObject::direction d) { return d == OMapObject::Right ? 1 : d == OMapObject::Left ? -1 : 0; }
inline int StepRow(OMapObject::direction d) { return d == OMapObject::Down ? 1 : d == OMapObject::Up ? -1 : 0; }

// PlayerTank and RobotTank. The parts are movers of their own, owned by the map.
class Robot : public OMapObject {
 public:
  static constexpr Made kMade = Made::Robot;
  Robot() : OMapObject(kMade) {}
  OMapObject* chassis = nullptr;
  OMapObject* gun = nullptr;
  OMapObject* machineGun = nullptr;
  OMapObject* damageLook = nullptr;
  int hitPoints = 1000;
  int machineGunReload = 0;
  int gunReload = 0;
  int steerCooldown = 0;
};

// GunManCell: the fixed gun turret.
class GunMan : public OMapObject {
 public:
  static constexpr Made kMade = Made::GunMan;
  GunMan() : OMapObject(kMade) {}
  int hitPoints = 0;
  int gunCode = 0;  // picks the turret's missile
};

// Missile1-Missile5.
class Missile : public OMapObject {
 public:
  static constexpr Made kMade = Made::Missile;
  Missile() : OMapObject(kMade) {}
  int owner = 0;       // 0 the player, 1 a robot or a turret
  int sideOffset = 0;  // sprite distance right of the line of flight, pixels
};

// BWall1-BWall3: the sprite frame follows hitPoints / maxHitPoints.
class BWall : public OMapObject {
 public:
  static constexpr Made kMade = Made::BWall;
  BWall() : OMapObject(kMade) {}
  int hitPoints = 0;
  int maxHitPoints = 0;
};

// Blast: one cell of an explosion.
class Explosion : public OMapObject {
 public:
  static constexpr Made kMade = Made::Explosion;
  Explosion() : OMapObject(kMade) {}
  int damage = 0;  // dealt to what it overlaps
  int source = 0;  // code of what caused it; Explosive for a chain
};
