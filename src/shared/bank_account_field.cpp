#include "shared/bank_account_field.h"

#include "shared/design/app_text.h"
#include "shared/helper_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace orvane {

BankAccountField::BankAccountField(QList<Account> accounts, std::optional<QString> selected,
                                   Changed onChanged, QWidget *parent)
    : QWidget(parent)
    , m_accounts(std::move(accounts))
    , m_selected(std::move(selected))
    , m_onChanged(std::move(onChanged))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    rebuild();
}

void BankAccountField::update(QList<Account> accounts, std::optional<QString> selected)
{
    const bool changed = selected != m_selected || accounts.size() != m_accounts.size();
    m_accounts = std::move(accounts);
    m_selected = std::move(selected);
    if (changed)
        rebuild();
}

std::optional<QString> BankAccountField::selectedId() const
{
    if (!m_combo || m_combo->currentIndex() < 0)
        return std::nullopt;
    return m_combo->currentData().toString();
}

void BankAccountField::rebuild()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_combo = nullptr;
    if (m_accounts.isEmpty()) {
        layout->addWidget(new HelperText(
            QStringLiteral("Add a bank account under Cash & Bank to track this money."), this));
        return;
    }
    auto *caption = new QLabel(QStringLiteral("Bank Account *"), this);
    AppText::setRole(caption, AppText::Role::muted);
    m_combo = new QComboBox(this);
    m_combo->setAccessibleName(QStringLiteral("Bank Account"));
    int current = -1;
    for (int i = 0; i < m_accounts.size(); ++i) {
        m_combo->addItem(m_accounts.at(i).second, m_accounts.at(i).first);
        if (m_selected && m_accounts.at(i).first == *m_selected)
            current = i;
    }
    m_combo->setCurrentIndex(current);
    caption->setBuddy(m_combo);
    layout->addWidget(caption);
    layout->addWidget(m_combo);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_accounts.size())
            return;
        m_selected = m_accounts.at(index).first;
        if (m_onChanged)
            m_onChanged(m_accounts.at(index).first);
    });
}

} // namespace orvane

#include "moc_bank_account_field.cpp"
