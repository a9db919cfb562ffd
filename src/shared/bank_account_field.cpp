/*
 * Shows either a helper line with an optional button or a captioned drop-down, depending on
 * whether there are accounts. Both faces are made by rebuild(), which deletes the old controls and
 * creates new ones, so pointers from comboBox() and addButton() don't survive it. The constructor,
 * update() and setOnAdd() store their values first and then call it, since it reads only the
 * members. A choice by the user updates the stored id and then calls the change callback, without
 * a rebuild.
 */
#include "shared/bank_account_field.h"

#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/helper_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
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
    // Set after the first rebuild, which therefore leaves the tab order alone; later ones have to
    // restore the field's place.
    m_constructed = true;
}

void BankAccountField::update(QList<Account> accounts, std::optional<QString> selected)
{
    // Compared before the moves below replace the old values.
    const bool changed = selected != m_selected || accounts.size() != m_accounts.size();
    m_accounts = std::move(accounts);
    m_selected = std::move(selected);
    if (changed)
        rebuild();
}

// Reads the drop-down and not m_selected, so a stored id that no account has gives no value.
std::optional<QString> BankAccountField::selectedId() const
{
    if (!m_combo || m_combo->currentIndex() < 0)
        return std::nullopt;
    return m_combo->currentData().toString();
}

void BankAccountField::setOnAdd(std::function<void()> onAdd)
{
    // The callback matters only to the empty face, so a drop-down in use isn't rebuilt for it.
    m_onAdd = std::move(onAdd);
    if (m_accounts.isEmpty())
        rebuild();
}

void BankAccountField::rebuild()
{
    // The focus on a control that goes moves to the one that takes its place.
    QWidget *focus = QApplication::focusWidget();
    // Has to be read before the controls are deleted, as the focus is lost with them.
    const bool hadFocus = focus && isAncestorOf(focus);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // A layout item doesn't own its widget, so both are deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_combo = nullptr;
    m_add = nullptr;
    // New controls join the window's focus chain at its end: put the one made here back where the field
    // stands, after the control before it (which must take focus itself for Qt to move anything).
    QWidget *before = previousInFocusChain();
    // Walks backwards past the field's own children and controls that refuse focus. The chain is a
    // ring, so reaching the field itself means there is no other control to stand behind, and the
    // order is then left as it is.
    while (before && before != this && (isAncestorOf(before) || before->focusPolicy() == Qt::NoFocus))
        before = before->previousInFocusChain();
    if (before == this)
        before = nullptr;
    const auto placeInChain = [this, before](QWidget *control) {
        if (before && m_constructed)
            QWidget::setTabOrder(before, control);
    };
    if (m_accounts.isEmpty()) {
        layout->addWidget(new HelperText(
            QStringLiteral("Add a bank account under Cash & Bank to track this money."), this));
        if (m_onAdd) {
            m_add = new QPushButton(AppIcons::named(QStringLiteral("add")),
                                    QStringLiteral("Add Bank Account"), this);
            m_add->setObjectName(QStringLiteral("addBankAccount"));
            m_add->setAccessibleName(m_add->text());
            m_add->setAutoDefault(false);
            AppButtons::apply(m_add, AppButtons::Style::text);
            connect(m_add, &QPushButton::clicked, this, [this] {
                if (m_onAdd)
                    m_onAdd();
            });
            layout->addWidget(m_add, 0, Qt::AlignLeft);
            placeInChain(m_add);
            if (hadFocus)
                m_add->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    auto *caption = new QLabel(QStringLiteral("Bank Account *"), this);
    AppText::setRole(caption, AppText::Role::muted);
    m_combo = new QComboBox(this);
    m_combo->setAccessibleName(QStringLiteral("Bank Account"));
    // Stays -1 when no account has the stored id, which shows the drop-down with nothing chosen.
    int current = -1;
    for (int i = 0; i < m_accounts.size(); ++i) {
        m_combo->addItem(m_accounts.at(i).second, m_accounts.at(i).first);
        if (m_selected && m_accounts.at(i).first == *m_selected)
            current = i;
    }
    // Needed for -1 too: adding the first item to an empty drop-down makes it current.
    m_combo->setCurrentIndex(current);
    caption->setBuddy(m_combo);
    layout->addWidget(caption);
    layout->addWidget(m_combo);
    placeInChain(m_combo);
    if (hadFocus)
        m_combo->setFocus(Qt::OtherFocusReason);
    // activated comes only from the user's choice, so filling the list or setting its index in
    // code doesn't call the callback.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_accounts.size())
            return;
        // Stored first, so an owner that answers by passing the same id to update() causes no
        // rebuild while the number of accounts is unchanged.
        m_selected = m_accounts.at(index).first;
        if (m_onChanged)
            m_onChanged(m_accounts.at(index).first);
    });
}

} // namespace orvane

#include "moc_bank_account_field.cpp"
