#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace orvane {

class KeyboardPrefsCubit;

// The barcode box: a scanner (or a person) types an item code and presses Enter. A found code clears the
// box and, unless the user turned the return off and the screen says where focus goes instead, keeps focus
// here for the next scan; a code that matches nothing stays selected and a notice is shown.
class ScanField : public QLineEdit
{
    Q_OBJECT

public:
    using OnScan = std::function<bool(const QString &code)>;
    using OnChanged = std::function<void(const QString &text)>;
    using OnScanned = std::function<void()>;
    using NotFoundMessage = std::function<QString(const QString &code)>;

    ScanField(OnScan onScan, const QString &hint, KeyboardPrefsCubit *prefs = nullptr,
              QWidget *parent = nullptr);

    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }
    void setOnScanned(OnScanned onScanned) { m_onScanned = std::move(onScanned); }
    void setNotFoundMessage(NotFoundMessage message) { m_notFoundMessage = std::move(message); }
    // Shows the error notice; the screen passes its notice function.
    void setShowError(std::function<void(const QString &message)> showError)
    {
        m_showError = std::move(showError);
    }
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    // Enter in the empty box moves on to the next field, as Enter does in other fields (while Enter
    // navigation is on); without it an empty Enter does nothing.
    void setMovesOnWhenEmpty(bool movesOn) { m_movesOnWhenEmpty = movesOn; }

    static QString defaultNotFoundMessage(const QString &code);

    // Looks the text up, as Enter in the box does.
    void submit(const QString &text);

Q_SIGNALS:
    // Told with the notice text when a code matches nothing.
    void notFound(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    OnScan m_onScan;
    OnChanged m_onChanged;
    OnScanned m_onScanned;
    NotFoundMessage m_notFoundMessage;
    std::function<void(const QString &)> m_showError;
    QPointer<KeyboardPrefsCubit> m_prefs;
    bool m_autofocus = false;
    bool m_autofocusDone = false;
    bool m_movesOnWhenEmpty = false;
};

} // namespace orvane
