#include "shared/box_affixes.h"

#include "shared/design/app_text.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace orvane {

namespace {

constexpr int kInset = 8; // from the box's edge to the unit
constexpr int kGap = 4; // from the unit to the typed text

// The unit's label inside its box: it follows the box's size and keeps the typed text clear of it.
class Affix : public QLabel
{
public:
    Affix(QLineEdit *box, const QString &text, bool before)
        : QLabel(text, box)
        , m_before(before)
    {
        setObjectName(before ? QStringLiteral("boxPrefix") : QStringLiteral("boxSuffix"));
        AppText::setRole(this, AppText::Role::muted);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        box->installEventFilter(this);
        place();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()
            && (event->type() == QEvent::Resize || event->type() == QEvent::Polish
                || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            place();
        return QLabel::eventFilter(watched, event);
    }

private:
    void place()
    {
        auto *box = static_cast<QLineEdit *>(parentWidget());
        ensurePolished();
        resize(sizeHint());
        const int y = (box->height() - height()) / 2;
        QMargins margins = box->textMargins();
        if (m_before) {
            move(kInset, y);
            margins.setLeft(width() + kGap);
        } else {
            move(box->width() - width() - kInset, y);
            margins.setRight(width() + kGap + kInset);
        }
        if (margins != box->textMargins())
            box->setTextMargins(margins);
    }

    bool m_before;
};

} // namespace

QLabel *setBoxPrefix(QLineEdit *box, const QString &prefix)
{
    return new Affix(box, prefix, true);
}

QLabel *setBoxSuffix(QLineEdit *box, const QString &suffix)
{
    return new Affix(box, suffix, false);
}

} // namespace orvane
