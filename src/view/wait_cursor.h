#pragma once

#include <QGuiApplication>

namespace quorvel {

// The busy cursor over the program's windows while the object lives. Loads run on the interface
// thread, which cannot put it up part of the way through, so a load puts it up before it starts.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace quorvel
