#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orvane {

class KeyboardPrefsCubit;

// In the keyboard-first modes, gives the top-left typing box inside focus after the screen's first frame,
// and again whenever the refocus key changes. In the standard mode, or without preferences, it does nothing.
class FocusFirstField : public QWidget
{
    Q_OBJECT

public:
    explicit FocusFirstField(KeyboardPrefsCubit *prefs, QWidget *child = nullptr, QWidget *parent = nullptr);

    const std::optional<QString> &refocusKey() const { return m_refocusKey; }
    void setRefocusKey(const std::optional<QString> &key);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void schedule(bool fromKeyChange);
    void run(bool fromKeyChange);

    QPointer<KeyboardPrefsCubit> m_prefs;
    std::optional<QString> m_refocusKey;
    bool m_shown = false;
    // What the screen itself focused before it was shown; a window's activation focusing its first Tab stop
    // does not count as a choice.
    QPointer<QWidget> m_focusAtShow;
};

} // namespace orvane
