#pragma once

#include <QObject>

namespace orvane {

// Keeps a paste into a multi-line text box from bringing the program down. The toolkit's paste into such a
// box reads the first format the clipboard offers without asking whether there is one, so a clipboard that
// offers none (nothing copied since the desktop started, or a program holding it that answers with no
// formats) crashes it. While installed, Ctrl+V (and the other paste keys) into a plain text box pastes the
// clipboard's text, and a paste into any other text box, or of the selection by the middle button, with
// nothing to paste does nothing. Installed on the application for as long as it lives.
class PasteGuard : public QObject
{
public:
    explicit PasteGuard(QObject *parent = nullptr);
    ~PasteGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace orvane
