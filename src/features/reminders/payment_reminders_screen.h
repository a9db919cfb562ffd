#pragma once

#include "core/list_cubit.h"
#include "data/models/utilities.h"
#include "features/reminders/message_actions.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;

namespace orvane {

class AuthBloc;
class ChangeBus;
class FileDialogs;
class FirmCubit;
template<typename T>
class ListCubitView;
class RowsCard;
class UtilitiesRepository;

// "/payment-reminders": customers with sale invoices past their due date, what each owes, a ready reminder
// to send or copy, and recording their payment. While reminders are switched off in the settings, it says
// so and leads there.
class PaymentRemindersScreen : public QWidget
{
    Q_OBJECT

public:
    struct Deps : ReminderListDeps
    {
        std::shared_ptr<FirmCubit> firm;
        std::function<void(const QString &)> go;
        // Opens the payment dialog for a payment-in from the party; none hides "Record payment".
        std::function<void(QWidget *context, const QString &partyId)> recordPayment;
        // Opens the program's own send dialog with the reminder's message; none hides "Send reminder from the
        // app".
        std::function<void(QWidget *context, const PaymentReminder &reminder, const QString &message)>
            sendReminder = {};
    };

    explicit PaymentRemindersScreen(Deps deps, QWidget *parent = nullptr);
    ~PaymentRemindersScreen() override;

    ListCubit<PaymentReminder> &holder() const { return *m_cubit; }
    bool showsSwitchedOff() const;
    QString subtitle() const;
    QString firmName() const;

private:
    void render();
    void renderRows(RowsCard *card, const ListState<PaymentReminder> &state);
    QWidget *rowFor(const PaymentReminder &reminder);

    Deps m_deps;
    BoundHolder<ListCubit<PaymentReminder>> m_cubit;
    QStackedLayout *m_pages;
    QWidget *m_off;
    QWidget *m_on;
    QLabel *m_subtitle = nullptr;
    ListCubitView<PaymentReminder> *m_list = nullptr;
};

} // namespace orvane
