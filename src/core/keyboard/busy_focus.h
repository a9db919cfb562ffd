#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace orvane {

// A control that is switched off while the work it started runs (a "Back Up Now" showing "Working…", a
// Save while the save is on its way) keeps its place in the keyboard's path.
//
// The toolkit hands the focus of a widget being disabled to the next one in the Tab chain, so the next
// Enter pressed a button the user never went to (download a backup, re-open closed books, sign out). The
// focus is parked on the control's nearest enabled parent instead, where Enter does nothing, and comes back
// to the control when it is enabled again, unless the user has moved it meanwhile. The same holds for a window
// that is not active at the time (a file dialog over it is closing): the toolkit moves its focus on without
// telling anyone, and the window would come back with the next button focused.
class BusyFocus : public QObject
{
public:
    explicit BusyFocus(QObject *parent = nullptr);
    ~BusyFocus() override;

    // Starts and stops watching the application's widgets.
    void install();
    void uninstall();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Parks the focus of `control`, switched off, once the toolkit's move is over.
    void watch(QWidget *control);
    void park();

    bool m_installed = false;
    // The control that was switched off with the focus, and where its focus waits.
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_spot;
    // Where the toolkit put the focus (nobody: none).
    QPointer<QWidget> m_handedTo;
    // The widget each window last gave the focus to, as its focus events told.
    QHash<const QWidget *, QPointer<QWidget>> m_lastFocus;
};

} // namespace orvane
