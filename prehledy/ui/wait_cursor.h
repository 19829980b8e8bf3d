#pragma once
// The busy cursor. Requests are counted (Qt keeps a stack of override cursors): the previous
// cursor comes back when the last request ends. Without a GUI application it does nothing.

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

} // namespace prehledy
