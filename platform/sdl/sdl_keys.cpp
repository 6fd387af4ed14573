/*
 * Turns an SDL key into the game's virtual-key code. Letters, digits, F1 to F12 and keypad 1 to 9
 * are mapped by offset within their ranges, and other keys through a table. Left and right Shift,
 * Ctrl and Alt each give one shared code, as do both Enter keys. Keys outside all of these give 0.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/keys.h"

namespace sdlp {

int VirtualKey(const SDL_Keysym& sym) {
  SDL_Keycode k = sym.sym;
  // Each range relies on SDL's codes being consecutive: SDLK_c is two past SDLK_a, so it gives
  // key::A + 2.
  if (k >= SDLK_a && k <= SDLK_z) return key::A + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return key::Digit0 + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return key::F1 + (k - SDLK_F1);
  // Keypad 0 does not come before keypad 1 among SDL's codes, so it is matched in the switch
  // below. Keypad 1 to 9 count up from Numpad0 + 1, so SDLK_KP_5 gives Numpad0 + 5.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return key::Numpad0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE: return key::Backspace;
    case SDLK_TAB: return key::Tab;
    case SDLK_RETURN:
    // The keypad's Enter reports the same code as the main Enter, so the two cannot be told apart.
    case SDLK_KP_ENTER: return key::Enter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return key::Ctrl;
    case SDLK_LALT:
    case SDLK_RALT: return key::Alt;
    case SDLK_PAUSE: return key::Pause;
    case SDLK_CAPSLOCK: return key::CapsLock;
    case SDLK_ESCAPE: return key::Esc;
    case SDLK_SPACE: return key::Space;
    case SDLK_PAGEUP: return key::PageUp;
    case SDLK_PAGEDOWN: return key::PageDown;
    case SDLK_END: return key::End;
    case SDLK_HOME: return key::Home;
    case SDLK_LEFT: return key::Left;
    case SDLK_UP: return key::Up;
    case SDLK_RIGHT: return key::Right;
    case SDLK_DOWN: return key::Down;
    case SDLK_INSERT: return key::Insert;
    case SDLK_DELETE: return key::Delete;
    case SDLK_KP_0: return key::Numpad0;
    case SDLK_KP_MULTIPLY: return key::Multiply;
    case SDLK_KP_PLUS: return key::Add;
    case SDLK_KP_MINUS: return key::Subtract;
    case SDLK_KP_PERIOD: return key::Decimal;
    case SDLK_KP_DIVIDE: return key::Divide;
    case SDLK_MINUS: return 189;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    case SDLK_SEMICOLON: return 186;
    default: return 0;
  }
}

}  // namespace sdlp
