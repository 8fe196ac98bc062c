#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "app/lock_keys.h"

namespace quorvel {

namespace {

// One connection of our own for the whole run; none when there is no display to ask.
Display* LockKeyDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

bool IndicatorOn(Display* display, const char* name) {
    Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on;
}

}  // namespace

std::optional<LockKeyState> QueryLockKeys() {
    Display* display = LockKeyDisplay();
    if (display == nullptr) return std::nullopt;
    return LockKeyState{IndicatorOn(display, "Kana"), IndicatorOn(display, "Caps Lock"),
                        IndicatorOn(display, "Num Lock"), IndicatorOn(display, "Scroll Lock")};
}

}  // namespace quorvel
