#pragma once

#include "features/pos/pos_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>

class QStackedWidget;

namespace orvane {

class CashBankRepository;
class ChangeBus;
class InvoicesRepository;
class ItemsRepository;
class PosView;

// The till ("/pos"): makes its own holder, loads at once, shows loading, failure, the empty catalogue or
// the till itself, and tells the user how each save went.
class PosScreen : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        InvoicesRepository &invoices;
        ItemsRepository &items;
        CashBankRepository &cashBank;
        ChangeBus &bus;
        std::function<void()> noteQueued; // the sync banner counts a bill kept on the device
        std::function<void(const QString &)> push; // opens a page above the till
        std::function<void(const QString &)> replace; // leaves the till for a page
        // Opens the add-bank-account dialog over the till; none: the till only says where accounts are added.
        std::function<void(QWidget *parent)> addBankAccount = {};
    };

    explicit PosScreen(Services services, QWidget *parent = nullptr);

    PosCubit &holder() const { return *m_cubit; }
    PosView *view() const { return m_view; }

    static QString offlineNotice();

    // Leaving the till throws its bill away: with items on it, asks "Discard changes?" first and runs `then`
    // only after "Discard".
    void leave(std::function<void()> then);

private:
    void render(const PosState &state);
    void noticeAfterSave(const PosState &state);

    Services m_services;
    BoundHolder<PosCubit> m_cubit;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QWidget *m_failure = nullptr;
    QWidget *m_empty;
    PosView *m_view;
    SubmitStatus m_lastSubmit = SubmitStatus::idle;
};

} // namespace orvane
