#pragma once

#include "core/list_cubit.h"
#include "data/models/utilities.h"
#include "features/reminders/message_actions.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace orvane {

class AuthBloc;
class ChangeBus;
class FileDialogs;
class RowsCard;
class UtilitiesRepository;
template<typename T>
class ListCubitView;

// "/service-reminders": follow-ups of services sold that fall due within 30 days or are overdue, each with a
// ready message, a way to its invoice and a "done" mark.
class ServiceRemindersScreen : public QWidget
{
    Q_OBJECT

public:
    struct Deps : ReminderListDeps
    {
        std::function<void(const QString &)> push; // opens a page over this one
    };

    explicit ServiceRemindersScreen(Deps deps, QWidget *parent = nullptr);
    ~ServiceRemindersScreen() override;

    ListCubit<ServiceReminder> &holder() const { return *m_cubit; }
    void markDone(const QString &id);
    QString firmName() const;

private:
    void renderRows(RowsCard *card, const ListState<ServiceReminder> &state);
    QWidget *rowFor(const ServiceReminder &reminder, bool busy);

    Deps m_deps;
    BoundHolder<ListCubit<ServiceReminder>> m_cubit;
    ListCubitView<ServiceReminder> *m_list = nullptr;
};

} // namespace orvane
