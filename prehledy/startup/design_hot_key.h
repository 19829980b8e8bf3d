#pragma once
// The application hot key Ctrl+Shift+F10: it toggles the design request of the next run. It
// listens to the whole application, so it works whichever of the program's windows has the
// focus, and only while the program is the active application (other programs' keys never
// reach it).

#include <QObject>

#include <functional>

namespace prehledy {

class DesignHotKey : public QObject {
    Q_OBJECT
public:
    // flag: the design request to toggle (not owned). normalState: whether the program's window
    // is in its normal state (not minimised, not maximised); the key does nothing otherwise.
    DesignHotKey(bool& flag, std::function<bool()> normalState, QObject* parent = nullptr);
    ~DesignHotKey() override;

    // Installs the key on the application; false when there is no application to listen to.
    bool activate();
    void deactivate();
    bool active() const { return active_; }

signals:
    void toggled(bool designRequest);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool& flag_;
    std::function<bool()> normalState_;
    bool active_ = false;
};

} // namespace prehledy
