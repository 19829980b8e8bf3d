#pragma once
// The small "GENERACE SESTAVY" window shown instead of the hot key (/hotkey=ne): borderless,
// on top of the other windows, 150 by 20 pixels near the bottom right of the work area. The run
// closes it when it ends.

#include <QRect>
#include <QWidget>

namespace prehledy {

class IndicatorWindow : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorWindow(QWidget* parent = nullptr);

    // Left at the work area's width - 160, top at its height - 30 (as the work area's own
    // offsets are not added, a work area that does not start at 0 is measured from 0 too).
    static QRect placement(const QRect& workArea);

    // Placed on the primary screen's work area, shown, raised and given the focus.
    void showIndicator();
};

} // namespace prehledy
