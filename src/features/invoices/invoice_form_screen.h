#pragma once

#include "features/invoices/invoice_form_cubit.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvane {

class HeldKeys;

class FocusFirstField;
class InlineSpinner;
class InvoiceFormBody;
class InvoiceFormFocus;
class KeyboardPrefsCubit;
class KeyboardScope;

// The one editor of all nine document kinds ("<kind>/new", "<kind>/new?from=<id>", "<kind>/:id/edit"): makes
// its holder and focus registry, shows the title bar, the body for the current form and the button bar,
// answers the editor's commands, asks before unsaved changes are dropped and acts on each save's outcome.
class InvoiceFormScreen : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        InvoiceFormRepositories repositories;
        ChangeBus *bus = nullptr;
        std::shared_ptr<KeyboardPrefsCubit> keyboard; // none: no keyboard preferences
        std::function<void(const QString &)> go; // replaces the editor by a location
        std::function<void(const QString &)> push; // opens a location above the editor
        std::function<bool()> back; // goes back when the router can; false when it cannot
        // Opens the add-party dialog over the editor, its boxes filled from `draft` (a party without an id:
        // what was typed on the form); `closed` runs once a party was saved. None: nothing opens.
        std::function<void(QWidget *parent, const Party &draft, std::function<void()> closed)> addParty;
        // Opens the add-bank-account dialog over the editor (for a payment by bank, UPI or card while the
        // firm has no account); the saved account reaches the editor through the accounts topic. None: the
        // editor only says where accounts are added.
        std::function<void(QWidget *parent)> addBankAccount;
        // Records a location for a saved document (type, id); none: nothing is recorded.
        std::function<void(const QString &type, const QString &id)> recordSaved;
        // The attachments control shown under the description, and the step that attaches its files to a
        // saved document (then runs `done`). None: no control, and a save attaches nothing.
        std::function<QWidget *()> attachments;
        std::function<void(QWidget *control, const QString &savedId, std::function<void()> done)>
            commitAttachments;
    };

    InvoiceFormScreen(const InvoiceKind &kind, std::optional<QString> editId,
                      std::optional<QString> convertId, Services services, QWidget *parent = nullptr);
    ~InvoiceFormScreen() override;

    InvoiceFormCubit &holder() const { return *m_cubit; }
    InvoiceFormFocus &focusRegistry() const { return *m_focus; }
    KeyboardScope *scope() const { return m_scope; }
    InvoiceFormBody *body() const { return m_body; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *mainButton() const { return m_main; }
    QPushButton *saveAndNewButton() const { return m_saveAndNew; }
    QCheckBox *cashSwitch() const { return m_cash; }
    QWidget *failureView() const { return m_failure; }

    // The leave rule: runs `then` at once without unsaved changes, otherwise only after "Discard".
    void leave(std::function<void()> then);
    // The close rule: back when the router can go back, otherwise the kind's list.
    void close();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render(const InvoiceFormState &state);
    void renderBody(const InvoiceFormState &state);
    void renderCommands(const InvoiceFormState &state);
    void react(const InvoiceFormState &state);
    void afterSave(InvoiceFormState state);
    void confirmCreditLimit(const InvoiceFormState &state);
    void save(bool andNew, bool andPrint = false);
    QString previewRoute(const QString &id) const;
    QString cancelKeyText() const;
    // Puts the page's Tab stops into section order, so that Tab from the title bar wraps to the party.
    void orderTabs();
    // Hands the keys typed while the form loaded to where the keyboard now is.
    void releaseEarlyKeys(QWidget *fallback);

    InvoiceKind m_kind;
    std::optional<QString> m_editId;
    Services m_services;
    BoundHolder<InvoiceFormCubit> m_cubit;
    InvoiceFormFocus *m_focus;
    KeyboardScope *m_scope;
    QPushButton *m_close;
    QWidget *m_cashToggle;
    QLabel *m_credit;
    QCheckBox *m_cash;
    QLabel *m_cashLabel;
    FocusFirstField *m_first;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QWidget *m_failure = nullptr;
    InvoiceFormBody *m_body = nullptr;
    int m_bodyRev = -1;
    QPointer<QWidget> m_attachments;
    // The control of the form a save-and-new replaced, kept until its files are attached.
    QPointer<QWidget> m_retiredAttachments;
    QWidget *m_buttons;
    QPushButton *m_saveAndNew;
    QPushButton *m_main;
    InlineSpinner *m_spinner;
    int m_lastPrompt = 0;
    SubmitStatus m_lastSubmit = SubmitStatus::idle;
    bool m_gone = false;
    QList<QPointer<QWidget>> m_tabStops;
    // Keys typed before the form was ready (straight after the key that opened it), for its first field.
    QPointer<HeldKeys> m_earlyKeys;
};

} // namespace orvane
