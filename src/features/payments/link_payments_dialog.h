#pragma once

#include "shared/bound_holder.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class LinkPaymentsCubit;
class PaymentsRepository;
class DiscardGuard;
struct LinkPaymentsState;

// Sets the party's recorded payments against one document over a LinkPaymentsCubit.
class LinkPaymentsDialog : public QDialog
{
    Q_OBJECT

public:
    LinkPaymentsDialog(PaymentsRepository &repository, QString invoiceId, QString title,
                       QWidget *parent = nullptr);
    ~LinkPaymentsDialog() override;

    LinkPaymentsCubit &cubit() const { return *m_cubit; }
    // Escape, Cancel or closing with typed changes asks "Discard changes?" first.
    void reject() override;
    QLineEdit *linkBox(const QString &paymentId) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *fillButton() const { return m_fill; }
    QLabel *summary() const { return m_summary; }
    QLabel *problemLabel() const { return m_problem; }

private:
    void render(const LinkPaymentsState &s);

    BoundHolder<LinkPaymentsCubit> m_cubit;
    bool m_built = false;
    int m_lastErrorRev = 0;
    QStackedWidget *m_body = nullptr;
    QLabel *m_failure = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_fill = nullptr;
    QPushButton *m_save = nullptr;
    DiscardGuard *m_discardGuard = nullptr;
};

// Opens the link dialog for document `invoiceId` over `context`, titled `title`.
LinkPaymentsDialog *showLinkPaymentsDialog(QWidget *context, PaymentsRepository &repository,
                                           QString invoiceId, QString title);

} // namespace orvane
