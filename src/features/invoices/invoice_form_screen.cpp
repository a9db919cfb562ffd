#include "features/invoices/invoice_form_screen.h"

#include "core/keyboard/focus_first_field.h"
#include "core/keyboard/focus_section.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/held_keys.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/ordered_focus.h"
#include "core/keyboard/shortcut_label.h"
#include "core/routing/location.h"
#include "features/invoices/invoice_form_body.h"
#include "features/invoices/invoice_form_focus.h"
#include "features/invoices/invoice_party_section.h"
#include "features/invoices/suggestion_field.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/inline_spinner.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/stack_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A question with a main text and two answers; `onYes` runs only for the second, while `context` exists.
QDialog *ask(QWidget *context, const QString &title, const QString &text, const QString &no,
             const QString &yes, std::function<void()> onYes, bool warning = false)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"question"_s);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *head = new QHBoxLayout;
    if (warning) {
        auto *icon = new QLabel(dialog);
        icon->setPixmap(AppIcons::named(u"warning"_s).pixmap(28, 28));
        head->addWidget(icon);
    }
    auto *titleLabel = new QLabel(title, dialog);
    AppText::setRole(titleLabel, AppText::Role::heading);
    head->addWidget(titleLabel, 1);
    layout->addLayout(head);
    // The text names the party: shown as typed, never read as markup.
    auto *body = new QLabel(text, dialog);
    body->setTextFormat(Qt::PlainText);
    body->setObjectName(u"text"_s);
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    layout->addWidget(body);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *noButton = buttons->addButton(no, QDialogButtonBox::RejectRole);
    QPushButton *yesButton = buttons->addButton(yes, QDialogButtonBox::AcceptRole);
    noButton->setObjectName(u"no"_s);
    yesButton->setObjectName(u"yes"_s);
    noButton->setDefault(true);
    yesButton->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    openDialog(dialog, context, std::move(onYes));
    noButton->setFocus(Qt::OtherFocusReason);
    return dialog;
}

} // namespace

InvoiceFormScreen::InvoiceFormScreen(const InvoiceKind &kind, std::optional<QString> editId,
                                     std::optional<QString> convertId, Services services, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_editId(editId)
    , m_services(std::move(services))
    , m_cubit(std::make_shared<InvoiceFormCubit>(kind, editId, std::move(convertId), m_services.repositories,
                                                 *m_services.bus))
{
    setObjectName(u"InvoiceFormScreen"_s);
    m_focus = new InvoiceFormFocus(this);
    KeyboardPrefsCubit *prefs = m_services.keyboard.get();

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    // Title bar: last in the focus order.
    auto *titleBar = new QWidget;
    titleBar->setObjectName(u"titleBar"_s);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(12, 8, 16, 8);
    m_close = new QPushButton(AppIcons::named(u"close"_s), QString(), titleBar);
    m_close->setAccessibleName(u"Close"_s);
    m_close->setToolTip(u"Close ("_s + cancelKeyText() + u")"_s);
    m_close->setAutoDefault(false);
    AppButtons::apply(m_close, AppButtons::Style::compactIcon);
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    titleLayout->addWidget(m_close);
    auto *title = new QLabel(kind.label, titleBar);
    AppText::setRole(title, AppText::Role::display);
    titleLayout->addWidget(title);
    titleLayout->addSpacing(24);
    m_cashToggle = new QWidget(titleBar);
    auto *toggleLayout = new QHBoxLayout(m_cashToggle);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    m_credit = new QLabel(u"Credit"_s, m_cashToggle);
    m_cash = new QCheckBox(m_cashToggle);
    m_cash->setAccessibleName(u"Cash sale"_s);
    m_cashLabel = new QLabel(u"Cash"_s, m_cashToggle);
    toggleLayout->addWidget(m_credit);
    toggleLayout->addWidget(m_cash);
    toggleLayout->addWidget(m_cashLabel);
    connect(m_cash, &QCheckBox::clicked, this, [this](bool on) { m_cubit->cashToggled(on); });
    m_cashToggle->hide();
    // Tab passes the cash switch before the close button, not between it and the party: from the title bar
    // the party is one press away for every kind.
    titleLayout->addWidget(new FocusSection(6.5, m_cashToggle));
    titleLayout->addStretch();

    m_stack = new QStackedWidget;
    m_loading = new LoadingView(m_stack);
    m_stack->addWidget(m_loading);
    m_first = new FocusFirstField(prefs, m_stack);

    // Button bar.
    m_buttons = new QWidget;
    m_buttons->setObjectName(u"buttonBar"_s);
    auto *buttonLayout = new QHBoxLayout(m_buttons);
    buttonLayout->setContentsMargins(16, 8, 16, 8);
    buttonLayout->addStretch();
    m_saveAndNew = new QPushButton(u"Save && New"_s, m_buttons);
    m_saveAndNew->setAccessibleName(u"Save & New"_s);
    m_saveAndNew->setAutoDefault(false);
    AppButtons::apply(m_saveAndNew, AppButtons::Style::outlined);
    m_saveAndNew->setVisible(!m_editId);
    connect(m_saveAndNew, &QPushButton::clicked, this, [this] { save(true); });
    buttonLayout->addWidget(m_saveAndNew);
    m_main = new QPushButton(m_buttons);
    m_main->setMinimumSize(120, 44);
    m_main->setAutoDefault(false);
    AppButtons::apply(m_main, AppButtons::Style::filled);
    // The style sheet's sizes replace the widget's own minimum; its text sits in a label the button does
    // not measure, so the theme keeps the width ("Update" was cut).
    AppSurface::set(m_main, AppSurface::Kind::wideAction);
    auto *mainLabel =
        new ShortcutLabel(m_editId ? u"Update"_s : u"Save"_s, AppCommand::submit, prefs, true, false, m_main);
    mainLabel->placeIn(m_main);
    m_main->layout()->setAlignment(mainLabel, Qt::AlignCenter);
    // The label sits inside the filled button: its texts take the button's colour and weight.
    for (QLabel *text : mainLabel->findChildren<QLabel *>())
        AppText::setRoles(text, {AppText::Role::inverse, AppText::Role::strong});
    m_spinner = new InlineSpinner(Qt::white, m_main);
    m_spinner->hide();
    connect(m_main, &QPushButton::clicked, this, [this] { save(false); });
    buttonLayout->addWidget(m_main);
    m_buttons->hide();

    pageLayout->addWidget(new FocusSection(7, titleBar));
    pageLayout->addWidget(m_first, 1);
    pageLayout->addWidget(new FocusSection(6, m_buttons));

    auto *ordered = new OrderedFocus(page);
    m_scope = new KeyboardScope(kind.label, {}, ordered, this);
    m_scope->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scope);

    // What is typed at once after the key that opened the form (while its lists and number load) is
    // kept for the form instead of going to the page that opened it or the close button.
    m_earlyKeys = new HeldKeys(this, [this](QWidget *receiver, const QKeyEvent &) {
        if (receiver->window() != window())
            return false;
        QWidget *focus = QApplication::focusWidget();
        return focus ? receiver == focus : receiver->isWindow();
    });
    m_cubit.bind(this, &InvoiceFormScreen::render);
    render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

InvoiceFormScreen::~InvoiceFormScreen()
{
    m_gone = true;
    // The rows leave the focus registry as they go: the page goes before the registry.
    delete m_scope;
}

QString InvoiceFormScreen::cancelKeyText() const
{
    if (const auto &prefs = m_services.keyboard) {
        if (const auto key = prefs->state().keyOf(AppCommand::cancel))
            return key->label();
    }
    return u"Esc"_s;
}

QString InvoiceFormScreen::previewRoute(const QString &id) const
{
    return Location::withSegments(m_kind.route, {id, u"preview"_s});
}

void InvoiceFormScreen::close()
{
    if (m_services.back && m_services.back())
        return;
    if (m_services.go)
        m_services.go(m_kind.route);
}

void InvoiceFormScreen::leave(std::function<void()> then)
{
    if (!m_cubit->hasChanges()) {
        then();
        return;
    }
    // The question every form asks before what was typed is lost.
    confirmDiscard(this, [this, then = std::move(then)] {
        if (!m_gone && isVisible())
            then();
    });
}

void InvoiceFormScreen::save(bool andNew, bool andPrint)
{
    if (m_cubit->state().submitStatus == SubmitStatus::submitting)
        return;
    auto task = m_cubit->save(andNew, andPrint);
    Q_UNUSED(task);
}

void InvoiceFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_body)
        m_body->applyWidth(window()->width());
}

void InvoiceFormScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A form left while it loads (its page hidden, to be deleted later) keeps none of the window's keys: what
    // is typed now is for the page that took its place.
    if (!event->spontaneous())
        delete std::exchange(m_earlyKeys, nullptr);
}

void InvoiceFormScreen::render(const InvoiceFormState &s)
{
    const bool loaded = s.loadStatus == LoadStatus::success;
    const bool submitting = s.submitStatus == SubmitStatus::submitting;
    m_cashToggle->setVisible(loaded && m_kind.type == u"sale"_s);
    m_cash->setChecked(s.isCash);
    AppText::setRole(m_credit, s.isCash ? AppText::Role::faint : AppText::Role::bold);
    AppText::setRole(m_cashLabel, s.isCash ? AppText::Role::bold : AppText::Role::faint);
    m_buttons->setVisible(loaded);
    m_saveAndNew->setEnabled(!submitting);
    m_main->setEnabled(!submitting);
    m_spinner->setVisible(submitting);
    if (auto *label = m_main->findChild<ShortcutLabel *>())
        label->setVisible(!submitting);
    renderBody(s);
    renderCommands(s);
    orderTabs();
    react(s);
}

void InvoiceFormScreen::releaseEarlyKeys(QWidget *fallback)
{
    if (!m_earlyKeys)
        return;
    QPointer<HeldKeys> held = std::exchange(m_earlyKeys, nullptr);
    held->release(fallback);
    if (held)
        held->deleteLater();
}

void InvoiceFormScreen::orderTabs()
{
    const auto sectionOf = [this](const QWidget *w) {
        for (const QWidget *p = w->parentWidget(); p && p != this; p = p->parentWidget()) {
            if (const auto *section = qobject_cast<const FocusSection *>(p))
                return section->order();
        }
        return std::numeric_limits<double>::infinity();
    };
    QList<QWidget *> stops = InvoiceFormFocus::tabUnits(this);
    std::stable_sort(stops.begin(), stops.end(),
                     [&](const QWidget *a, const QWidget *b) { return sectionOf(a) < sectionOf(b); });
    QList<QPointer<QWidget>> guarded(stops.begin(), stops.end());
    if (guarded == m_tabStops)
        return;
    m_tabStops = guarded;
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void InvoiceFormScreen::renderBody(const InvoiceFormState &s)
{
    switch (s.loadStatus) {
    case LoadStatus::failure: {
        auto *failure = new ErrorRetry(s.error.value_or(u"Could not load"_s), [this] {
            auto task = m_cubit->load();
            Q_UNUSED(task);
        });
        replaceStackPage(*m_stack, m_failure, failure);
        releaseEarlyKeys(failure);
        return;
    }
    case LoadStatus::success:
        break;
    default:
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!m_body || m_bodyRev != s.formRev) {
        // After a save and new the keyboard stays in the editor, also when the focus was on the save
        // buttons, which lose it to the title bar while they are disabled.
        QWidget *focus = QApplication::focusWidget();
        const bool hadFocus = m_body && (!focus || isAncestorOf(focus));
        if (m_attachments && m_body) {
            // The saved form's files are attached after the save's outcome is handled.
            m_attachments->hide();
            m_attachments->setParent(this);
            if (m_retiredAttachments)
                m_retiredAttachments->deleteLater();
            m_retiredAttachments = m_attachments;
        }
        if (m_body) {
            m_stack->removeWidget(m_body);
            m_body->hide();
            m_body->deleteLater();
        }
        m_attachments = m_services.attachments ? m_services.attachments() : nullptr;
        InvoiceFormBody::Hooks hooks;
        hooks.addParty = [this] {
            if (!m_services.addParty)
                return;
            const Party draft = m_cubit->addPartyStarted();
            QPointer<InvoiceFormScreen> self(this);
            m_services.addParty(this, draft, [self] {
                if (!self)
                    return;
                auto task = self->m_cubit->addPartyFinished();
                Q_UNUSED(task);
            });
        };
        if (m_services.addBankAccount) {
            hooks.addBankAccount = [this] {
                m_services.addBankAccount(this);
            };
        }
        hooks.showError = [this](const QString &message) {
            showError(this, message);
        };
        hooks.attachments = m_attachments;
        m_body =
            new InvoiceFormBody(*m_cubit, *m_focus, m_services.keyboard.get(), std::move(hooks), m_stack);
        m_bodyRev = s.formRev;
        m_body->applyWidth(window()->width());
        m_stack->addWidget(m_body);
        m_stack->setCurrentWidget(m_body);
        m_body->render(s);
        QWidget *party = m_body->party()->partyField()->editor();
        if (hadFocus) {
            // The fresh form of a save-and-new keeps the keyboard in the editor.
            afterNextFrame(party, [party] { party->setFocus(Qt::OtherFocusReason); });
        } else {
            // A form opens on its party, not on the title bar's close button (where Enter would close it) nor
            // in the sidebar or app bar that opened it, whose rows are made anew for the new page and hand
            // a focus left there on to the next stop, the close button. A focus already in the form or in
            // another window stays. The keys typed meanwhile follow.
            QPointer<InvoiceFormBody> body = m_body;
            afterNextFrame(party, [this, party, body] {
                QWidget *now = QApplication::focusWidget();
                if (!now || (now->window() == party->window() && !body->isAncestorOf(now)))
                    party->setFocus(Qt::OtherFocusReason);
                releaseEarlyKeys(party);
            });
        }
        m_first->setRefocusKey(u"form"_s);
        return;
    }
    m_stack->setCurrentWidget(m_body);
    m_body->render(s);
}

void InvoiceFormScreen::renderCommands(const InvoiceFormState &s)
{
    KeyboardScope::Handlers handlers;
    handlers.insert(AppCommand::cancel, [this] { leave([this] { close(); }); });
    const bool ready = s.loadStatus == LoadStatus::success && s.submitStatus != SubmitStatus::submitting;
    if (ready) {
        handlers.insert(AppCommand::save, [this] { save(false); });
        handlers.insert(AppCommand::submit, [this] { save(false); });
        handlers.insert(AppCommand::saveAndComplete, [this] { save(false, true); });
        handlers.insert(AppCommand::print, [this] {
            if (!m_editId || m_cubit->hasChanges()) {
                save(false, true);
            } else if (m_services.push) {
                m_services.push(previewRoute(*m_editId));
            }
        });
        if (m_editId || m_cubit->hasChanges()) {
            handlers.insert(AppCommand::newRecord, [this] {
                leave([this] {
                    // A new document's route is the page already shown: its form starts over here.
                    m_cubit->startOver();
                    if (m_services.go)
                        m_services.go(m_kind.route + u"/new"_s);
                });
            });
        }
        if (s.isPaymentKind())
            handlers.insert(AppCommand::payment, [this] { m_focus->payment(); });
        handlers.insert(AppCommand::lookup, [this] { m_focus->lookup(m_cubit->state()); });
        handlers.insert(AppCommand::addRow, [this] { m_focus->addRow(*m_cubit); });
    }
    m_scope->setHandlers(std::move(handlers));
}

void InvoiceFormScreen::react(const InvoiceFormState &s)
{
    const SubmitStatus previous = std::exchange(m_lastSubmit, s.submitStatus);
    const int previousPrompt = std::exchange(m_lastPrompt, s.creditPrompt);
    const bool outcome = s.submitStatus != previous
        && (s.submitStatus == SubmitStatus::success || s.submitStatus == SubmitStatus::failure);
    if (!outcome && s.creditPrompt == previousPrompt)
        return;
    if (outcome && s.submitStatus == SubmitStatus::failure) {
        showError(this, s.error.value_or(QString()));
    } else if (outcome && s.submitStatus == SubmitStatus::success) {
        afterSave(s);
    } else if (s.creditPrompt != previousPrompt) {
        confirmCreditLimit(s);
    }
}

void InvoiceFormScreen::afterSave(InvoiceFormState s)
{
    // A save-and-new whose next number could not be fetched: the document is stored, and the fresh form
    // waits for a number the user types.
    if (s.result == InvoiceFormResult::savedAndNew && s.error)
        showError(this, m_kind.label + u" saved. "_s + *s.error);
    else
        showSuccess(this, m_kind.label + u" saved"_s);
    const QString savedId = s.savedId.value_or(QString());
    QPointer<InvoiceFormScreen> self(this);
    auto next = [self, s, savedId] {
        if (!self || !self->isVisible())
            return;
        if (self->m_kind.type == u"sale"_s && !self->m_editId && self->m_services.recordSaved)
            self->m_services.recordSaved(u"sale"_s, savedId);
        if (s.result != InvoiceFormResult::saved)
            return;
        if (!s.settings.showInvoicePreview && !s.printAfterSave)
            self->close();
        else if (self->m_services.go)
            self->m_services.go(self->previewRoute(savedId));
    };
    QPointer<QWidget> control = s.result == InvoiceFormResult::savedAndNew && m_retiredAttachments
        ? m_retiredAttachments
        : m_attachments;
    const bool retired = control && control == m_retiredAttachments;
    auto finish = [control, retired, next = std::move(next)] {
        if (retired && control)
            control->deleteLater();
        next();
    };
    if (m_services.commitAttachments && control)
        m_services.commitAttachments(control, savedId, std::move(finish));
    else
        finish();
}

void InvoiceFormScreen::confirmCreditLimit(const InvoiceFormState &s)
{
    const QString text = s.creditLimitWarning().value_or(QString()) + u"\n\nSave this "_s
        + m_kind.label.toLower() + u" anyway?"_s;
    const bool andNew = s.pendingAndNew;
    const bool andPrint = s.printAfterSave;
    ask(
        this, u"Credit limit exceeded"_s, text, u"Go Back"_s, u"Save Anyway"_s,
        [this, andNew, andPrint] {
            auto task = m_cubit->save(andNew, andPrint, true);
            Q_UNUSED(task);
        },
        true);
}

} // namespace orvane

#include "moc_invoice_form_screen.cpp"
