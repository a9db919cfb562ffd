/*
 * Shows one document's e-invoice and e-way bill as a stack of three pages: loading, failure and
 * content. A click starts an action on the cubit, and the state that results comes back through
 * render, which rebuilds the content when the document's info has changed and otherwise only
 * switches widgets on and off. Typed numbers and the cancellation go through small dialogs whose
 * handlers hold the cubit, not this dialog. Downloads pass through the cubit twice: once to fetch
 * under its busy flag, once to report how the write went.
 */
#include "features/integrations/einvoice_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "data/models/ordered_json.h"
#include "data/repositories/integrations_repository.h"
#include "features/integrations/holder_view.h"
#include "features/integrations/transport_form.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/file_dialogs.h"
#include "shared/file_io.h"
#include "shared/form_dialog.h"
#include "shared/form_keys.h"
#include "shared/labelled_field.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QLabel *grey(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppText::setRole(label, AppText::Role::muted);
    return label;
}

QLabel *section(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    AppText::setRole(label, AppText::Role::minorHeading);
    label->setContentsMargins(0, 0, 0, 4);
    return label;
}

// The server's pre-check findings, or the line that all is there.
QWidget *problems(const QStringList &list, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // An empty list is also what rebuild takes as "ready", so this line appears exactly when the
    // matching download button may be used.
    if (list.isEmpty()) {
        auto *ok = new QLabel(u"Everything needed is filled in."_s, box);
        AppText::setRole(ok, AppText::Role::positive);
        layout->addWidget(ok);
        return box;
    }
    auto *head = new QLabel(u"Fix these first:"_s, box);
    AppText::setRole(head, AppText::Role::bold);
    layout->addWidget(head);
    for (const QString &problem : list) {
        auto *line = new QLabel(u"• "_s + problem, box);
        line->setWordWrap(true);
        AppText::setRole(line, AppText::Role::caption);
        layout->addWidget(line);
    }
    return box;
}

// A small form of empty text fields; `save` gets their texts trimmed, in order.
void enterTexts(QWidget *context, const QString &title, const QList<std::pair<QString, QString>> &fields,
                std::function<void(const QStringList &)> save)
{
    auto *dialog = new FormDialog(context);
    dialog->setTitle(title);
    dialog->setFixedWidth(360);
    QWidget *form = dialog->form();
    QList<QLineEdit *> edits;
    for (const auto &[label, note] : fields) {
        QLineEdit *edit = addLabelledEdit(dialog->formLayout(), label, form);
        // The size is read before the field is appended, so numbering starts at 0: three fields
        // become entry0, entry1 and entry2.
        edit->setObjectName(u"entry"_s + QString::number(edits.size()));
        if (!note.isEmpty())
            dialog->formLayout()->addWidget(grey(note, form));
        edits << edit;
    }
    dialog->finishForm([dialog] { dialog->accept(); });
    dialog->saveButton()->setObjectName(u"save"_s);
    FormKeys::focusFirstFieldOnShow(dialog);
    // The handler reads raw pointers to fields that live in the dialog, so it must run before the
    // dialog is deleted. A field left blank still yields an empty string at its own index, which
    // lets callers pick texts by position.
    openDialog(dialog, context, [edits, save] {
        QStringList texts;
        for (QLineEdit *edit : edits)
            texts << edit->text().trimmed();
        save(texts);
    });
}

} // namespace

// Builds only the frame that stays for the dialog's life; whatever depends on the document is left
// to rebuild, which fills the scroll area once info has arrived.
EinvoiceDialog::EinvoiceDialog(IntegrationsRepository &repository, FileDialogs &files, QString id,
                               QString number, QWidget *parent)
    : QDialog(parent)
    , m_files(&files)
    , m_cubit(std::make_shared<EinvoiceCubit>(repository, std::move(id)))
{
    const QString title = u"E-invoice · "_s + number;
    setFixedWidth(560);
    QVBoxLayout *layout = headedColumn(this, title);
    m_body = new QStackedWidget(this);
    // The order of insertion is a contract: render switches to 0 for loading, 1 for failure and 2
    // for content, and rebuild casts page 2 to the scroll area. A page added in between would
    // break both.
    m_body->addWidget(new LoadingView(m_body));
    m_failure = new QLabel(m_body);
    m_failure->setObjectName(u"failure"_s);
    m_failure->setWordWrap(true);
    m_body->addWidget(m_failure);
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(u"content"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(420);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);
    m_progress = busyBar(this);
    layout->addWidget(m_progress);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"close"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a text
    // field could trigger one of them.
    close->setAutoDefault(false);
    AppButtons::apply(close, AppButtons::Style::text);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    layout->addLayout(actions);

    // Has to stay last: render uses m_body, m_failure and m_progress, which have no value until
    // the lines above have set them.
    bindAndLoad(this, m_cubit, &EinvoiceDialog::render);
}

EinvoiceDialog::~EinvoiceDialog() = default;

QString EinvoiceDialog::cancelRemark(const QString &typed)
{
    // Blanks alone count as nothing typed: "  " gives "Cancelled", while " wrong buyer " gives
    // "wrong buyer".
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? u"Cancelled"_s : trimmed;
}

void EinvoiceDialog::render(const EinvoiceState &state)
{
    // Comes before the early return below, so an outcome is handled whether or not there is
    // content to show.
    showOutcomeOnce(this, m_revision, state);
    m_progress->setVisible(state.busy);
    // The failure page is for a document that has no info at all. Once info is present the content
    // stays up, even if the status says failure.
    if (!state.info) {
        if (state.status == LoadStatus::failure) {
            m_failure->setText(state.error.value_or(u"Could not load"_s));
            m_body->setCurrentIndex(1);
        } else {
            m_body->setCurrentIndex(0);
        }
        return;
    }
    // Compared by value, and m_shown starts empty, so the first info always builds. A state that
    // differs only in busy or message leaves the widgets alone, and with them whatever is being
    // typed in the transport form.
    if (m_shown != state.info) {
        m_shown = state.info;
        rebuild(*state.info);
    }
    m_body->setCurrentIndex(2);
    // Needed after a rebuild as well as on a mere busy change, because newly made buttons start
    // out enabled whatever their rule says.
    updateEnabled(state);
}

// Makes a button for the content and files it in m_buttons together with its `enabled` rule, which
// updateEnabled evaluates against each state it is given. The rule is not applied here, so a
// rebuild has to be followed by updateEnabled.
QPushButton *EinvoiceDialog::button(QWidget *parent, const QString &name, const QString &text, bool filled,
                                    std::function<bool(const EinvoiceState &)> enabled,
                                    std::function<void()> run)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    AppButtons::apply(b, filled ? AppButtons::Style::filled : AppButtons::Style::outlined);
    connect(b, &QPushButton::clicked, this, std::move(run));
    m_buttons.append({b, std::move(enabled)});
    return b;
}

// Builds the whole content anew for `info`, from the IRN part down to the e-way bill part. Facts
// about the document are captured by value in the button rules; they cannot go stale, because
// different info brings a new rebuild and new buttons. Only busy is read from the state at the
// time the rule is asked.
void EinvoiceDialog::rebuild(const EinvoiceInfo &info)
{
    auto *scroll = static_cast<QScrollArea *>(m_body->widget(2));
    // The old entries go before new buttons are registered, otherwise the list would grow with
    // each rebuild.
    m_buttons.clear();
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 8, 0);
    const bool hasIrn = info.hasIrn();
    const bool eInvoiceReady = info.einvoiceProblems.isEmpty();
    const bool ewayReady = info.ewayProblems.isEmpty();
    const auto idle = [](const EinvoiceState &s) {
        return !s.busy;
    };
    std::shared_ptr<EinvoiceCubit> cubit = m_cubit.shared();

    layout->addWidget(section(u"E-invoice (IRN)"_s, m_content));
    if (hasIrn) {
        auto *irn = new QLabel(u"IRN: "_s + info.irn.value_or(QString()), m_content);
        irn->setObjectName(u"irn"_s);
        irn->setWordWrap(true);
        irn->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        AppText::setRole(irn, AppText::Role::caption);
        layout->addWidget(irn);
        if (info.ackNo)
            layout->addWidget(new QLabel(u"Ack no. "_s + *info.ackNo, m_content));
        layout->addWidget(
            grey(u"This invoice is registered and cannot be edited or deleted unless the IRN is cancelled."_s,
                 m_content));
    } else {
        // A cancelled IRN leaves the document without one, so the note stands above the same
        // checks and buttons as for a document never registered.
        if (info.einvoiceStatus == u"cancelled"_s) {
            QLabel *was = grey(u"The earlier IRN was cancelled."_s, m_content);
            was->setObjectName(u"wasCancelled"_s);
            layout->addWidget(was);
        }
        layout->addWidget(problems(info.einvoiceProblems, u"einvoiceProblems"_s, m_content));
    }
    auto *row = new QHBoxLayout;
    if (!hasIrn) {
        if (info.portalConnected)
            row->addWidget(button(
                m_content, u"generate"_s, u"Generate on portal"_s, true,
                [eInvoiceReady](const EinvoiceState &s) { return !s.busy && eInvoiceReady; },
                [cubit] {
                    // A QCoro task starts running when the coroutine is called, and dropping the
                    // task object does not stop it, so the result can be ignored here. The outcome
                    // arrives through the cubit's state.
                    auto task = cubit->generate();
                    Q_UNUSED(task);
                }));
        row->addWidget(button(
            m_content, u"downloadEinvoice"_s, u"Download JSON"_s, false,
            [eInvoiceReady](const EinvoiceState &s) { return !s.busy && eInvoiceReady; },
            [this] { download(false); }));
        row->addWidget(
            button(m_content, u"haveIrn"_s, u"I have the IRN"_s, false, idle, [this] { enterIrn(); }));
    } else {
        row->addWidget(button(m_content, u"cancelEinvoice"_s, u"Cancel e-invoice"_s, false, idle,
                              [this] { askCancel(); }));
    }
    row->addStretch();
    layout->addLayout(row);
    if (!hasIrn && !info.portalConnected) {
        QLabel *note =
            grey(u"Filing directly needs the portal connected under Settings → Integrations. Otherwise "
                 "download the JSON and upload it on the e-invoice portal."_s,
                 m_content);
        note->setObjectName(u"portalNote"_s);
        layout->addWidget(note);
    }

    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    AppText::setRole(divider, AppText::Role::hairline);
    layout->addWidget(divider);
    layout->addWidget(section(u"Transport and e-way bill"_s, m_content));
    // The form is given the current busy flag at birth because new info can arrive while an action
    // is still running. Later changes reach it through updateEnabled.
    m_transport = new TransportForm(
        info.transport, m_cubit->state().busy,
        [cubit](const Transport &t) {
            auto task = cubit->saveTransport(t);
            Q_UNUSED(task);
        },
        m_content);
    layout->addWidget(m_transport);
    if (!info.ewayBillNo) {
        layout->addWidget(problems(info.ewayProblems, u"ewayProblems"_s, m_content));
    } else {
        QString text = u"E-way bill "_s + *info.ewayBillNo;
        // Keeps just the first ten characters: 2025-03-31T23:59:00 is shown as 2025-03-31.
        if (info.ewayValidUpto)
            text += u" · valid until "_s + info.ewayValidUpto->left(10);
        auto *bill = new QLabel(text, m_content);
        bill->setObjectName(u"ewayBill"_s);
        AppText::setRole(bill, AppText::Role::bold);
        layout->addWidget(bill);
    }
    auto *ewayRow = new QHBoxLayout;
    // Filing the e-way bill on the portal takes a connection and an existing IRN. The download and
    // the manual entry below ask for neither, so a document without an IRN can still use them.
    if (!info.ewayBillNo && info.portalConnected && hasIrn)
        ewayRow->addWidget(button(
            m_content, u"generateEway"_s, u"Generate e-way bill"_s, true,
            [ewayReady](const EinvoiceState &s) { return !s.busy && ewayReady; },
            [cubit] {
                auto task = cubit->generateEway();
                Q_UNUSED(task);
            }));
    // Stays available after a number is known, unlike its two neighbours, and depends only on the
    // e-way checks being empty.
    ewayRow->addWidget(button(
        m_content, u"downloadEway"_s, u"Download JSON"_s, false,
        [ewayReady](const EinvoiceState &s) { return !s.busy && ewayReady; }, [this] { download(true); }));
    if (!info.ewayBillNo)
        ewayRow->addWidget(
            button(m_content, u"haveEway"_s, u"I have the number"_s, false, idle, [this] { enterEway(); }));
    ewayRow->addStretch();
    layout->addLayout(ewayRow);
    layout->addStretch();
    // The layout is complete before the hand-over, as QScrollArea expects. The area takes
    // ownership of m_content and deletes the earlier widget along with its buttons and form.
    scroll->setWidget(m_content); // the previous content goes
}

void EinvoiceDialog::updateEnabled(const EinvoiceState &state)
{
    for (const auto &[b, enabled] : std::as_const(m_buttons)) {
        // The list holds QPointers, so a button that was deleted in the meantime reads as null and
        // is skipped.
        if (b)
            b->setEnabled(enabled(state));
    }
    if (m_transport)
        m_transport->setBusy(state.busy);
}

// Asks for the IRN and its acknowledgement, then passes the texts on by position: 0 is the IRN, 1
// the ack number, 2 the ack date. The notes beside the fields are hints for the user; an optional
// field left blank goes to the cubit as an empty string.
void EinvoiceDialog::enterIrn()
{
    std::shared_ptr<EinvoiceCubit> cubit = m_cubit.shared();
    enterTexts(this, u"Enter the IRN"_s,
               {{u"IRN"_s, u"64 characters from the portal"_s},
                {u"Ack no. (optional)"_s, QString()},
                {u"Ack date (optional)"_s, u"dd/mm/yyyy hh:mm:ss"_s}},
               [cubit](const QStringList &texts) {
                   auto task = cubit->recordIrn(texts.value(0), texts.value(1), texts.value(2));
                   Q_UNUSED(task);
               });
}

void EinvoiceDialog::enterEway()
{
    std::shared_ptr<EinvoiceCubit> cubit = m_cubit.shared();
    enterTexts(this, u"Enter the e-way bill number"_s, {{u"E-way bill number"_s, u"12 digits"_s}},
               [cubit](const QStringList &texts) {
                   auto task = cubit->recordEway(texts.value(0));
                   Q_UNUSED(task);
               });
}

void EinvoiceDialog::askCancel()
{
    // Info is tested first because this method is public and can be called before anything has
    // loaded. The answer is taken once, when the dialog is built.
    const bool portal = m_cubit->state().info && m_cubit->state().info->portalConnected;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"cancelDialog"_s);
    dialog->setWindowTitle(u"Cancel the e-invoice"_s);
    dialog->setFixedWidth(360);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(u"Cancel the e-invoice"_s, dialog);
    AppText::setRole(heading, AppText::Role::title);
    layout->addWidget(heading);
    auto *form = new QWidget(dialog);
    auto *f = new QVBoxLayout(form);
    f->setContentsMargins(0, 0, 0, 0);
    f->addWidget(grey(u"The portal allows this only within 24 hours of generating the IRN."_s, form));
    auto *reasonLabel = new QLabel(u"Reason"_s, form);
    auto *reason = new QComboBox(form);
    reason->setObjectName(u"reason"_s);
    reason->setAccessibleName(u"Reason"_s);
    // The item data, not the label, is what reaches the cubit: choosing "Order cancelled" sends
    // "3". Labels may be reworded freely, but the codes must stay within "1" to "4".
    reason->addItem(u"Duplicate"_s, u"1"_s);
    reason->addItem(u"Data entry mistake"_s, u"2"_s);
    reason->addItem(u"Order cancelled"_s, u"3"_s);
    reason->addItem(u"Other"_s, u"4"_s);
    reasonLabel->setBuddy(reason);
    f->addWidget(reasonLabel);
    f->addWidget(reason);
    auto *remarkLabel = new QLabel(u"Remark"_s, form);
    auto *remark = new QLineEdit(form);
    remark->setObjectName(u"remark"_s);
    remark->setAccessibleName(u"Remark"_s);
    remarkLabel->setBuddy(remark);
    f->addWidget(remarkLabel);
    f->addWidget(remark);
    // Stays null without a portal connection, and the handler at the end then sends false for it.
    QCheckBox *onPortal = nullptr;
    if (portal) {
        onPortal = new QCheckBox(u"Also cancel on the portal"_s, form);
        onPortal->setObjectName(u"onPortal"_s);
        onPortal->setChecked(true);
        f->addWidget(onPortal);
    }
    const auto accept = [dialog] {
        dialog->accept();
    };
    // The keyboard scope gets the same two endings as the buttons below, accept and reject, so
    // both routes lead to the one accept handler.
    layout->addWidget(FormKeys::scope(
        form, accept, [dialog] { dialog->reject(); }, dialog));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *keep = new QPushButton(u"Keep it"_s, dialog);
    keep->setObjectName(u"keep"_s);
    AppButtons::apply(keep, AppButtons::Style::text);
    auto *confirm = new QPushButton(u"Cancel e-invoice"_s, dialog);
    confirm->setObjectName(u"confirm"_s);
    AppButtons::apply(confirm, AppButtons::Style::destructive);
    keep->setAutoDefault(false);
    confirm->setAutoDefault(false);
    buttons->addWidget(keep);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    FormKeys::buttonsLast(form, {keep, confirm});
    FormKeys::focusFirstFieldOnShow(dialog);
    std::shared_ptr<EinvoiceCubit> cubit = m_cubit.shared();
    openDialog(dialog, this, [cubit, reason, remark, onPortal] {
        // A combo box with items selects its first one by itself, so the fallback to "1" matters
        // only if the selection has been cleared.
        const QString code = reason->currentIndex() < 0 ? u"1"_s : reason->currentData().toString();
        auto task = cubit->cancel(code, cancelRemark(remark->text()), onPortal && onPortal->isChecked());
        Q_UNUSED(task);
    });
}

// Fetches one of the two files through the cubit's attempt, offers it for saving, and tells the
// cubit how the write ended. `eway` picks the repository call; the rest of the path is shared.
void EinvoiceDialog::download(bool eway)
{
    std::shared_ptr<EinvoiceCubit> cubit = m_cubit.shared();
    FileDialogs *files = m_files;
    QPointer<EinvoiceDialog> self(this);
    EinvoiceCubit::Fetch fetch = [eway](IntegrationsRepository &repository, QString id) {
        return eway ? repository.ewayJson(std::move(id)) : repository.einvoiceJson(std::move(id));
    };
    auto deliver = [cubit, files, self](const JsonFile &file) {
        // The dialog can be closed while the fetch is running. The QPointer is null by then, and
        // no save prompt appears for a dialog that is gone.
        if (!self)
            return;
        // Ready-made indented text is written as it came; the bytes are built from `json` only
        // when that text is empty.
        const QByteArray bytes =
            file.indented.isEmpty() ? jsonIndentedBytes(orderedJsonOf(file.json)) : file.indented;
        // The callback holds the cubit rather than the dialog, so the outcome of the write can
        // still be recorded if the dialog closes first.
        saveBytesFile(*files, self, file.fileName, bytes,
                      [cubit](ApiResult<void> written) { cubit->fileWritten(written); });
    };
    auto task = m_cubit->attempt(std::move(fetch), std::move(deliver));
    Q_UNUSED(task);
}

EinvoiceDialog *showEinvoiceDialog(QWidget *context, IntegrationsRepository &repository, FileDialogs &files,
                                   const QString &id, const QString &number)
{
    // `context` serves as the parent as well as the widget to open over. The returned pointer is
    // not the caller's to delete, and it dangles once the dialog has closed.
    auto *dialog = new EinvoiceDialog(repository, files, id, number, context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_einvoice_dialog.cpp"
