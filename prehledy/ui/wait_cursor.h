#pragma once
// The busy cursor. Requests are counted (Qt keeps a stack of override cursors): the previous
// cursor comes back when the last request ends. Without a GUI application it does nothing.

#include <QCursor>
#include <QList>

namespace prehledy {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    // Ends the request early (idempotent).
    void end();

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_ = false;
};

// Lifts every busy cursor while a modal window is open (the person works in it), and puts them
// back when it closes.
class CursorPause {
public:
    CursorPause();
    ~CursorPause();

    CursorPause(const CursorPause&) = delete;
    CursorPause& operator=(const CursorPause&) = delete;

private:
    QList<QCursor> lifted_;
};

} // namespace prehledy
