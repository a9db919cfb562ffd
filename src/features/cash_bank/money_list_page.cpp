/*
 * Builds a fixed frame once and swaps the body inside it as states arrive. The constructor leaves
 * the body empty, so nothing shows below the heading until the first render(). Each render()
 * updates the export button, then the notice, and then either hands new rows to the present table
 * or replaces the body.
 */
#include "features/cash_bank/money_list_page.h"

#include "features/cash_bank/money_list_cubit.h"
#include "features/cash_bank/money_txn_export.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/plain_scroll_area.h"
#include "shared/refresh_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

MoneyListPage::MoneyListPage(std::shared_ptr<MoneyListCubit> cubit, Parts parts, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_parts(std::move(parts))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = plainScrollArea(this);
    auto *page = new QWidget(scroll);
    auto *layout = new QVBoxLayout(page);
    if (m_parts.header) {
        m_parts.header->setParent(page);
        layout->addWidget(m_parts.header);
    }
    auto *card = new QFrame(page);
    card->setProperty("card", true);
    auto *cardLayout = new QVBoxLayout(card);
    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(u"Transactions"_s, card);
    AppText::setRole(title, AppText::Role::bold);
    heading->addWidget(title);
    heading->addStretch();
    // The callbacks hold the cubit weakly, so a menu or refresh handler does not prolong its life.
    // The export reads the state when it runs, so it gets the rows of that moment.
    std::weak_ptr<MoneyListCubit> weak = m_cubit;
    const QString exportTitle = m_parts.exportTitle;
    auto *exportMenu = new ExportMenu(
        [weak, exportTitle] {
            auto cubit = weak.lock();
            return moneyTxnExport(exportTitle, cubit ? cubit->state().txns : QList<MoneyTxn> {});
        },
        *m_parts.dialogs, m_parts.firmName, card);
    m_export = exportMenu;
    heading->addWidget(exportMenu);
    cardLayout->addLayout(heading);
    m_bodyHolder = new QVBoxLayout;
    cardLayout->addLayout(m_bodyHolder, 1);
    layout->addWidget(card, 1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    RefreshScope::attach(this, [weak]() -> QCoro::Task<> {
        if (auto cubit = weak.lock())
            co_await cubit->load();
    });
}

void MoneyListPage::render(const MoneyListState &s)
{
    m_export->setVisible(!s.txns.isEmpty());
    // The count, not the text, marks a new failure, so the same message twice gives two notices. A
    // failed load gets none, as its message stands in the body.
    if (s.errorRev != m_lastErrorRev) {
        m_lastErrorRev = s.errorRev;
        if (s.status == LoadStatus::success && s.error)
            showError(this, *s.error);
    }
    // Going from 3 rows to 5 keeps the signature, so the same table takes the new rows. Going from
    // 1 row to none changes it and rebuilds the body.
    const QString signature = QString::number(int(s.status)) + (s.txns.isEmpty() ? u"|empty"_s : u"|rows"_s);
    if (signature == m_signature) {
        if (m_table)
            m_table->setTxns(s.txns);
        return;
    }
    m_signature = signature;
    if (m_body) {
        // Deletion waits for the event loop, so the old body is hidden now to keep it from showing
        // beside the new one.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
        m_table = nullptr;
    }
    std::weak_ptr<MoneyListCubit> weak = m_cubit;
    if (s.status == LoadStatus::failure) {
        m_body = new ErrorRetry(s.error.value_or(u"Could not load"_s), [weak] {
            if (auto cubit = weak.lock()) {
                auto task = cubit->load();
                Q_UNUSED(task);
            }
        });
    } else if (s.status != LoadStatus::success) {
        m_body = new LoadingView;
    } else if (s.txns.isEmpty()) {
        m_body = m_parts.makeEmpty ? m_parts.makeEmpty() : new QWidget;
    } else {
        // makeTable has no fallback, unlike makeEmpty, so the screen must supply it.
        m_table = m_parts.makeTable(s);
        m_body = m_table;
    }
    m_bodyHolder->addWidget(m_body);
}

} // namespace orvane

#include "moc_money_list_page.cpp"
