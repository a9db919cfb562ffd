/*
 * Lists the entries one company still has waiting for Tally and lets the user send a refused one
 * again or discard one. The shared holder's state drives the list: render() rebuilds the whole
 * body from it, first in the constructor and later through the binding. A click goes from a row's
 * button through act() to runAction(), which awaits the server's answer, shows a notice and
 * reloads the holder, and that load brings render() round again.
 */
#include "features/tally/tally_waiting_dialog.h"

#include "features/tally/tally_texts.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/helper_text.h"
#include "shared/notices.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace orvane {

// m_bodyLayout is built on m_body, so m_body must stay declared before it in the class. The scroll
// area takes ownership of m_body in setWidget(), which needs the layout in place by then.
TallyWaitingDialog::TallyWaitingDialog(std::shared_ptr<TallyWaitingCubit> cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit), BoundHolder<TallyWaitingCubit>::Tie::borrowed)
    , m_body(new QWidget)
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    setObjectName(QStringLiteral("tallyWaitingDialog"));
    setWindowTitle(QStringLiteral("Not yet in Tally"));
    setFixedWidth(560);
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_body);
    layout->addWidget(scroll, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(QStringLiteral("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The binding covers later changes; the direct call draws what the shared holder has already
    // loaded.
    m_cubit.bind(this, &TallyWaitingDialog::render);
    render(m_cubit->state());
}

void TallyWaitingDialog::render(const TallyWaitingState &state)
{
    // Deleting a layout item leaves its widget alive, so the two are deleted separately; the
    // closing stretch has no widget. deleteLater() matters because a redraw may come while a row's
    // button is still handling its click.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (state.rows.isEmpty()) {
        m_bodyLayout->addWidget(new QLabel(QStringLiteral("Everything made here is in Tally."), m_body));
        m_bodyLayout->addStretch(1);
        return;
    }
    auto *helper =
        new HelperText(QStringLiteral("Made in the app, waiting for the Windows app on the Tally PC to "
                                      "put them into Tally (within a minute while it is open)."),
                       m_body);
    helper->setWordWrap(true);
    m_bodyLayout->addWidget(helper);
    for (const TallyOutboxRow &row : state.rows) {
        // The status shapes the row: "failed" gets the error tone and both buttons, "sending" gets
        // no button, and another status gets Discard alone.
        const bool refused = row.status == QLatin1String("failed");
        auto *line = new QWidget(m_body);
        line->setObjectName(QStringLiteral("tallyWaitingLine"));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 6, 0, 6);
        auto *texts = new QVBoxLayout;
        // The entry's title and Tally's own error text are shown as written, never read as markup.
        auto *title = new QLabel(TallyTexts::waitingTitle(row), line);
        title->setObjectName(QStringLiteral("title"));
        title->setTextFormat(Qt::PlainText);
        auto *detail = new QLabel(TallyTexts::waitingDetail(row), line);
        detail->setObjectName(QStringLiteral("detail"));
        detail->setTextFormat(Qt::PlainText);
        detail->setWordWrap(true);
        refused ? AppText::setRole(detail, AppText::Role::negative)
                : AppText::setRoles(detail, {AppText::Role::muted, AppText::Role::caption});
        texts->addWidget(title);
        texts->addWidget(detail);
        h->addLayout(texts, 1);
        // The click handlers run long after this loop, so they capture their own copy of the id
        // instead of the row reference.
        const QString jobId = row.id;
        if (refused) {
            auto *again = new QPushButton(QStringLiteral("Send again"), line);
            again->setAccessibleName(QStringLiteral("Send again: ") + title->text());
            AppButtons::apply(again, AppButtons::Style::text);
            connect(again, &QPushButton::clicked, this, [this, jobId] { act(true, jobId); });
            h->addWidget(again);
        }
        if (row.status != QLatin1String("sending")) {
            auto *discard = new QToolButton(line);
            discard->setObjectName(QStringLiteral("discard"));
            discard->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
            discard->setText(QStringLiteral("Discard"));
            discard->setToolTip(QStringLiteral("Discard"));
            discard->setAccessibleName(QStringLiteral("Discard: ") + title->text());
            connect(discard, &QToolButton::clicked, this, [this, jobId] { act(false, jobId); });
            h->addWidget(discard);
        }
        m_bodyLayout->addWidget(line);
    }
    m_bodyLayout->addStretch(1);
}

namespace {

// The parameters are taken by value so that the coroutine's frame owns them: the holder and the id
// last across the awaits even when the dialog does not. The QPointer turns null if the dialog is
// destroyed meanwhile, hence the test before a notice uses it as parent.
QCoro::Task<> runAction(std::shared_ptr<TallyWaitingCubit> cubit, QPointer<TallyWaitingDialog> dialog,
                        bool retry, QString jobId)
{
    std::optional<QString> failure;
    if (retry)
        failure = co_await cubit->retry(std::move(jobId));
    else
        failure = co_await cubit->discard(std::move(jobId));
    if (!dialog)
        co_return;
    if (failure)
        showError(dialog.data(), *failure);
    else
        showSuccess(dialog.data(),
                    retry ? QStringLiteral("It will be sent again")
                          : QStringLiteral("Discarded: it will not go into Tally"));
    // Runs after a failure too, since the entry may have changed on the server in the meantime.
    co_await cubit->load();
}

} // namespace

void TallyWaitingDialog::act(bool retry, QString jobId)
{
    // A QCoro task starts at once and runs on after its handle is gone, so the result need not be
    // kept here.
    runAction(m_cubit.shared(), this, retry, std::move(jobId));
}

} // namespace orvane

#include "moc_tally_waiting_dialog.cpp"
