#pragma once

#include "features/dashboard/dashboard_cubit.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QGridLayout;

namespace orvane {

class AuthBloc;
class ChangeBus;
class DashboardRepository;
class FirmCubit;
class SalesCard;
class StatCard;
class StateSwitcher;

// The home page: what customers owe, what the firm owes, cash in hand and low stock, each leading to its
// page, and the month's daily sales. It reloads itself when data it shows changes anywhere.
class DashboardScreen : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(const QString &)>;

    DashboardScreen(DashboardRepository &repository, ChangeBus &bus, std::shared_ptr<AuthBloc> session,
                    std::shared_ptr<FirmCubit> firm, Go go, QWidget *parent = nullptr);
    // For tests: a holder made elsewhere (with its own clock).
    DashboardScreen(std::shared_ptr<DashboardCubit> cubit, std::shared_ptr<AuthBloc> session,
                    std::shared_ptr<FirmCubit> firm, Go go, QWidget *parent = nullptr);

    // How the page opens a form over itself (the new sale of the new-record key), kept to go back to; none:
    // it goes there as its cards go to their pages.
    void setPush(Go push) { m_push = std::move(push); }

    DashboardCubit &cubit() const { return *m_cubit; }
    StateSwitcher *switcher() const { return m_switcher; }
    QList<StatCard *> cards() const;
    SalesCard *salesCard() const { return m_sales; }
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void render();
    void layoutCards();

    BoundHolder<DashboardCubit> m_cubit;
    std::shared_ptr<AuthBloc> m_session;
    std::shared_ptr<FirmCubit> m_firm;
    Go m_go;
    Go m_push;
    StateSwitcher *m_switcher = nullptr;
    QPointer<QWidget> m_content;
    QGridLayout *m_grid = nullptr;
    QList<QPointer<StatCard>> m_cards;
    QList<int> m_kinds; // the DashboardCard of each card
    SalesCard *m_sales = nullptr;
    int m_columns = 0;
};

} // namespace orvane
