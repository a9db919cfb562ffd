#pragma once

#include "features/tally/tally_company_row.h"
#include "features/tally/tally_connector_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

class QLabel;

namespace orvane {

class ErrorText;
class LoadingView;
class RowsCard;

// Every Tally company that matters to this PC: those open in TallyPrime now and those the server mirrors,
// each with how its last sync went, its progress while it syncs, what waits to go into Tally and its
// actions. Drawn again for every state of the one connector.
class TallyCompaniesList : public QWidget
{
    Q_OBJECT

public:
    explicit TallyCompaniesList(TallyCompanyRow::Services services, QWidget *parent = nullptr);

    RowsCard *card() const { return m_card; }
    // The rows shown now, top to bottom.
    QList<TallyCompanyRow *> rows() const;
    QString errorText() const;

private:
    void render(const TallyConnectorState &state);

    TallyCompanyRow::Services m_services;
    BoundHolder<TallyConnectorCubit> m_cubit;
    ErrorText *m_error;
    LoadingView *m_loading;
    RowsCard *m_card;
};

} // namespace orvane
