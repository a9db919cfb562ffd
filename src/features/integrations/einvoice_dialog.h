#pragma once

#include "features/integrations/einvoice_cubit.h"
#include "features/integrations/transport_form.h"
#include "shared/bound_holder.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class FileDialogs;
class IntegrationsRepository;

// One sale document's e-invoice (IRN) and e-way bill: the server's verdicts, filing on the portal, the JSON
// downloads, recording numbers obtained elsewhere, cancelling the IRN and the transport details. Every
// change is announced on the invoices topic by the repository.
class EinvoiceDialog : public QDialog
{
    Q_OBJECT

public:
    EinvoiceDialog(IntegrationsRepository &repository, FileDialogs &files, QString id, QString number,
                   QWidget *parent = nullptr);
    ~EinvoiceDialog() override;

    EinvoiceCubit &holder() const { return *m_cubit; }
    TransportForm *transportForm() const { return m_transport; }

    // The manual entries and the cancellation, each a small dialog of its own.
    void enterIrn();
    void enterEway();
    void askCancel();
    void download(bool eway);

    // The remark sent with a cancellation: the typed one trimmed, or "Cancelled".
    static QString cancelRemark(const QString &typed);

private:
    void render(const EinvoiceState &state);
    void rebuild(const EinvoiceInfo &info);
    void updateEnabled(const EinvoiceState &state);
    QPushButton *button(QWidget *parent, const QString &name, const QString &text, bool filled,
                        std::function<bool(const EinvoiceState &)> enabled, std::function<void()> run);

    FileDialogs *m_files;
    BoundHolder<EinvoiceCubit> m_cubit;
    QStackedWidget *m_body;
    QLabel *m_failure;
    QWidget *m_content = nullptr;
    QPointer<TransportForm> m_transport;
    QWidget *m_progress;
    std::optional<EinvoiceInfo> m_shown;
    int m_revision = 0;
    QList<std::pair<QPointer<QPushButton>, std::function<bool(const EinvoiceState &)>>> m_buttons;
};

// Opens the dialog over `context`; it deletes itself when closed.
EinvoiceDialog *showEinvoiceDialog(QWidget *context, IntegrationsRepository &repository, FileDialogs &files,
                                   const QString &id, const QString &number);

} // namespace orvane
