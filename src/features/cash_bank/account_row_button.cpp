#include "features/cash_bank/account_row_button.h"

#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

AccountRowButton::AccountRowButton(const QString &name, const QString &amount, AppText::Role amountTone,
                                   const QString &subtitle, QWidget *parent)
    : QPushButton(parent)
    , m_fullName(name)
{
    setAccessibleName(QString(name + u", "_s + amount));
    setFlat(true);
    setCheckable(true);
    setAutoDefault(false);
    setMinimumHeight(subtitle.isEmpty() ? 44 : 56);
    AppSurface::set(this, AppSurface::Kind::paddedListRow);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(10, 4, 10, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_name = new QLabel(name, this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_name);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, this);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppText::setRoles(sub, {AppText::Role::muted, AppText::Role::caption});
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    auto *value = new QLabel(amount, this);
    value->setObjectName(u"amount"_s);
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppText::setRoles(value, {amountTone, AppText::Role::bold});
    line->addWidget(value);
}

void AccountRowButton::setChosen(bool chosen)
{
    setChecked(chosen);
}

void AccountRowButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void AccountRowButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    const int room = std::max(40, width() - 160);
    m_name->setText(m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, room));
}

} // namespace orvane

#include "moc_account_row_button.cpp"
