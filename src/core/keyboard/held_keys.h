#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QKeyEvent;
class QWidget;

namespace orvane {

// Keys typed while the keyboard has nowhere useful to go yet (a pick is moving the focus on, a form is still
// loading): held as they arrive, then handed out one by one to wherever the keyboard is when `release` is
// called, as if typed then. Only keys pressed from now on are held; the release of a key pressed before
// (the one that started the wait) is let through. Destroying the holder before `release` drops the keys.
class HeldKeys : public QObject
{
public:
    // `holds` says whether a key delivered to a widget is one to hold (called once per delivery, so a key
    // is best held where it first arrives and not again on its way up the parents).
    using Rule = std::function<bool(QWidget *, const QKeyEvent &)>;
    HeldKeys(QObject *owner, Rule holds);
    ~HeldKeys() override;

    // Hands the held keys out and stops holding. `fallback` takes them when nothing has the keyboard.
    void release(QWidget *fallback = nullptr);
    bool holdsAny() const { return !m_keys.empty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Rule m_holds;
    std::set<int> m_pressed;
    std::vector<std::unique_ptr<QKeyEvent>> m_keys;
    bool m_holding = true;
};

} // namespace orvane
