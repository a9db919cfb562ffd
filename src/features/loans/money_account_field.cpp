/*
 * Shows the money account choice and reports the user's picks. `update` refills the entries from
 * the accounts and the chosen id; a pick goes out through the callback as an id, or as no value
 * for Cash. `m_shown` keeps the last input to `update`, not the user's pick, and `m_filling` mutes
 * the callback during a refill.
 */
#include "features/loans/money_account_field.h"

#include <QComboBox>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A choice whose shown entry, when longer than its room, is cut with "…" rather than clipped.
class ElidingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    // The one source of the cut text, for both painting and `shownText`, so the two agree.
    QString drawnText() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect room =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        return fontMetrics().elidedText(currentText(), Qt::ElideRight, room.width() - 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.currentText = drawnText();
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

MoneyAccountField::MoneyAccountField(const QString &label, Changed onChanged, QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
    , m_combo(new ElidingComboBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(m_combo);
    m_combo->setAccessibleName(label);
    m_combo->setMaximumWidth(320);
    layout->addWidget(caption);
    layout->addWidget(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0 || !m_onChanged)
            return;
        // Cash carries an invalid QVariant, which is how it is told from an account here.
        const QVariant value = m_combo->itemData(index);
        m_onChanged(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    // `m_shown` is still empty, so this first call is not skipped and puts in the Cash entry.
    update({}, std::nullopt);
}

QString MoneyAccountField::unavailableText()
{
    return u"Account not available"_s;
}

void MoneyAccountField::update(const QList<BankAccount> &accounts, const std::optional<QString> &chosen)
{
    Shown now {accounts, chosen};
    if (m_shown == now)
        return;
    m_shown = std::move(now);
    // Clearing and adding entries moves the current index, which would otherwise be reported as a
    // pick.
    m_filling = true;
    m_combo->clear();
    m_combo->addItem(u"Cash"_s, QVariant());
    bool listed = false;
    for (const BankAccount &account : accounts) {
        m_combo->addItem(account.name, account.id);
        listed = listed || (chosen && account.id == *chosen);
    }
    // With accounts A and B and a chosen id of neither, the entries are Cash, A, B and this one,
    // so `findData` returns 3.
    if (chosen && !listed)
        m_combo->addItem(unavailableText(), *chosen);
    m_combo->setCurrentIndex(chosen ? m_combo->findData(*chosen) : 0);
    m_filling = false;
}

QString MoneyAccountField::shownText() const
{
    return static_cast<const ElidingComboBox *>(m_combo)->drawnText();
}

} // namespace orvane

#include "moc_money_account_field.cpp"
