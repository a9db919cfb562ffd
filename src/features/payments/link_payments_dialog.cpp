/*
 * Shows the linking of payments as a modal dialog with a loading page, a failure page and a form.
 * Typing, filling and saving go to the cubit, and each state it emits comes back through render,
 * which updates the widgets. The amount boxes are built once, from the first loaded state, and
 * only refreshed after that. A state marked as saved closes the dialog, while cancelling passes
 * through the discard guard, which may ask first.
 */
#include "features/payments/link_payments_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "features/payments/link_payments_cubit.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

LinkPaymentsDialog::LinkPaymentsDialog(PaymentsRepository &repository, QString invoiceId, QString title,
                                       QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::make_shared<LinkPaymentsCubit>(repository, std::move(invoiceId)))
{
    setModal(true);
    setWindowTitle(title);
    setFixedWidth(460);
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    AppText::setRole(heading, AppText::Role::title);
    outer->addWidget(heading);

    // render picks the pages by index: 0 is loading, 1 the failure text and 2 the form. A page
    // added in between would shift them.
    m_body = new QStackedWidget(this);
    m_body->addWidget(new LoadingView(m_body));
    m_failure = new QLabel(m_body);
    m_failure->setWordWrap(true);
    m_body->addWidget(m_failure);
    auto *loaded = new QWidget(m_body);
    auto *layout = new QVBoxLayout(loaded);
    layout->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel(loaded);
    AppText::setRole(m_summary, AppText::Role::strong);
    layout->addWidget(m_summary);
    m_empty = new QLabel(u"This party has no payment with an amount left to link. Record a payment first."_s,
                         loaded);
    m_empty->setWordWrap(true);
    AppText::setRole(m_empty, AppText::Role::muted);
    layout->addWidget(m_empty);
    auto *scroll = new QScrollArea(loaded);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    // The stretch stays the last item, and rows go in before it, so a short list sits at the top.
    m_rows->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    m_problem = new QLabel(loaded);
    m_problem->setWordWrap(true);
    AppText::setRole(m_problem, AppText::Role::destructive);
    layout->addWidget(m_problem);
    m_body->addWidget(loaded);
    // The save key doesn't go through the button, so it has to test the button's enabled state
    // itself. The button is created further down, which is fine as long as no key arrives before
    // the constructor is done.
    outer->addWidget(FormKeys::scope(
        m_body,
        [this] {
            if (m_save->isEnabled()) {
                auto task = m_cubit->save();
                Q_UNUSED(task);
            }
        },
        [this] { reject(); }, this));

    auto *buttons = new QHBoxLayout;
    m_fill = new QPushButton(u"Fill automatically"_s, this);
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    m_save = new QPushButton(u"Save"_s, this);
    AppButtons::apply(m_fill, AppButtons::Style::text);
    AppButtons::apply(cancel, AppButtons::Style::text);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    // Push buttons in a QDialog are auto-default, so Enter in an amount box could press one of
    // them, for example the fill button, which overwrites typed amounts.
    for (QPushButton *b : {m_fill, cancel, m_save})
        b->setAutoDefault(false);
    buttons->addWidget(m_fill);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);
    connect(m_fill, &QPushButton::clicked, this, [this] { m_cubit->fill(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        auto task = m_cubit->save();
        Q_UNUSED(task);
    });

    // The order matters: render uses the guard and the widgets, so these come first, and binding
    // before loading makes sure the loaded state is drawn.
    m_discardGuard = new DiscardGuard(this);
    m_cubit.bind(this, &LinkPaymentsDialog::render);
    render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

LinkPaymentsDialog::~LinkPaymentsDialog() = default;

// The guard either lets the dialog close at once or takes over and closes it through the callback.
// Both paths call QDialog::reject by its full name, so a confirmed close doesn't come back here
// and ask again.
void LinkPaymentsDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

// Finds the box by the payment id stored on it when its row was built. Gives null for an unknown
// id and for as long as the rows don't exist.
QLineEdit *LinkPaymentsDialog::linkBox(const QString &paymentId) const
{
    for (QLineEdit *box : findChildren<QLineEdit *>()) {
        if (box->property("paymentId").toString() == paymentId)
            return box;
    }
    return nullptr;
}

// Runs for every emitted state, so it must be repeatable; m_built and m_lastErrorRev hold back the
// parts that should happen once.
void LinkPaymentsDialog::render(const LinkPaymentsState &s)
{
    switch (s.status) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        m_body->setCurrentIndex(0);
        break;
    case LoadStatus::failure:
        m_failure->setText(s.error.value_or(u"Could not load"_s));
        m_body->setCurrentIndex(1);
        break;
    case LoadStatus::success:
        m_body->setCurrentIndex(2);
        break;
    }
    // Building the rows just once keeps focus and cursor in the box being typed in, since each
    // keystroke leads to another render.
    if (s.status == LoadStatus::success && !m_built) {
        m_built = true;
        for (const LinkablePayment &p : s.payments) {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            // A date that can't be read is shown as it came; 2024-03-05 becomes 05/03/2024.
            const QDate date = QDate::fromString(p.date, Qt::ISODate);
            auto *text =
                new QLabel(p.number + u" · "_s + (date.isValid() ? date.toString(u"dd/MM/yyyy"_s) : p.date)
                           + u"\n"_s + money(p.amount) + u", "_s + money(p.free) + u" free"_s);
            line->addWidget(text, 1);
            auto *box = new QLineEdit;
            box->setFixedWidth(120);
            box->setAlignment(Qt::AlignRight);
            box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            box->setPlaceholderText(u"Link"_s);
            box->setAccessibleName(u"Link "_s + p.number);
            box->setProperty("paymentId", p.paymentId);
            const QString id = p.paymentId;
            // textEdited reports typing but not setText, so the refresh of the boxes below doesn't
            // go back to the cubit as a change.
            connect(box, &QLineEdit::textEdited, this,
                    [this, id](const QString &t) { m_cubit->amountChanged(id, t); });
            line->addWidget(box);
            // The last index belongs to the stretch: with two rows in place the count is 3, and
            // the third row goes in at 2.
            m_rows->insertWidget(m_rows->count() - 1, row);
        }
        // The amounts the dialog loaded with are what changes are counted from, whatever was pressed before.
        m_discardGuard->rearm();
    }
    // Typing keeps box and state equal; a fill or the load rewrites the boxes.
    for (const LinkablePayment &p : s.payments) {
        // setText moves the cursor to the end, so it is called only for a differing text. A
        // payment without an entry reads as empty, which clears the boxes that a fill left out.
        QLineEdit *box = linkBox(p.paymentId);
        if (box && box->text() != s.amounts.value(p.paymentId))
            box->setText(s.amounts.value(p.paymentId));
    }
    m_summary->setText(u"To settle: "_s + money(s.due) + u"   ·   Linked: "_s + money(s.linked())
                       + u"   ·   Left: "_s + money(s.remaining()));
    m_empty->setVisible(s.payments.isEmpty());
    m_fill->setVisible(s.status == LoadStatus::success && !s.payments.isEmpty());
    const std::optional<QString> problem = s.problem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    m_save->setEnabled(s.status == LoadStatus::success && !s.saving && !problem);

    // The number, not the text, tells a new error, so the same message is shown again after a
    // second failure but not on every render. A failed load is counted too, but has its own page
    // instead of a notice.
    if (s.errorRev != m_lastErrorRev) {
        m_lastErrorRev = s.errorRev;
        if (s.status == LoadStatus::success && s.error)
            showError(this, *s.error);
    }
    // The success notice goes to the parent because this dialog is about to close. accept()
    // doesn't pass through reject(), so no question about discarding comes up.
    if (s.saved && !wasDropped(this)) {
        if (QWidget *context = parentWidget())
            showSuccess(context, u"Payments linked"_s);
        accept();
    }
}

LinkPaymentsDialog *showLinkPaymentsDialog(QWidget *context, PaymentsRepository &repository,
                                           QString invoiceId, QString title)
{
    auto *dialog = new LinkPaymentsDialog(repository, std::move(invoiceId), std::move(title), context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_link_payments_dialog.cpp"
