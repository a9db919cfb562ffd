/*
 * Shows the companies open in Tally as rows, with errors above them. The bound cubit drives
 * render, which joins the errors, then shows either the loading view or the card, and gives the
 * card keys and a row builder. The stored services are passed on to each new row.
 */
#include "features/tally/tally_companies_list.h"

#include "shared/app_icons.h"
#include "shared/empty_state.h"
#include "shared/error_text.h"
#include "shared/loading_view.h"
#include "shared/rows_card.h"

#include <QVBoxLayout>

namespace orvane {

// The cubit is read from m_services because the parameter has been moved from, so m_services must
// be declared before m_cubit.
TallyCompaniesList::TallyCompaniesList(TallyCompanyRow::Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_cubit(m_services.cubit, BoundHolder<TallyConnectorCubit>::Tie::borrowed)
    , m_error(new ErrorText(QString(), this))
    , m_loading(new LoadingView(this))
    , m_card(new RowsCard({}, [] {
        return new EmptyState(
            AppIcons::named(QStringLiteral("apartment")), QStringLiteral("No company open in Tally"),
            QStringLiteral("Open a company in TallyPrime (F3 › Select Company). It is seen within "
                           "half a minute and synced."));
    }))
{
    setObjectName(QStringLiteral("tallyCompaniesList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_error->setObjectName(QStringLiteral("tallyListError"));
    m_error->setWordWrap(true);
    m_loading->setFixedHeight(260);
    layout->addWidget(m_error);
    layout->addWidget(m_loading);
    layout->addWidget(m_card);
    m_cubit.bind(this, &TallyCompaniesList::render);
    render(m_cubit->state());
}

void TallyCompaniesList::render(const TallyConnectorState &state)
{
    // Both errors can hold at once; the lock's comes first, each on its own line.
    QStringList errors;
    if (state.lockError)
        errors.append(*state.lockError);
    if (state.error)
        errors.append(*state.error);
    m_error->setText(errors.join(QLatin1Char('\n')));
    m_error->setVisible(!errors.isEmpty());

    // Loading shows only while there is nothing else to tell: an error before the first load
    // brings up the card instead, below the error text.
    const bool waiting = !state.loaded && state.linked.isEmpty() && !state.error;
    m_loading->setVisible(waiting);
    m_card->setVisible(!waiting);
    if (waiting)
        return;

    const QList<TallyCompanyEntry> entries = TallyCompanyEntry::rowsOf(state);
    QStringList keys;
    QStringList names;
    for (const TallyCompanyEntry &entry : entries) {
        keys.append(entry.guid);
        names.append(entry.name);
    }
    // The builder captures entries and state by reference, so it must not be kept after this call.
    // An existing row of the right type is reused, and old and new rows alike get the current
    // entry.
    m_card->setRows(
        keys,
        [this, &entries, &state](int index, QWidget *existing) -> QWidget * {
            auto *row = qobject_cast<TallyCompanyRow *>(existing);
            if (!row)
                row = new TallyCompanyRow(m_services);
            row->setEntry(entries.at(index), state);
            return row;
        },
        names, std::nullopt);
}

QList<TallyCompanyRow *> TallyCompaniesList::rows() const
{
    QList<TallyCompanyRow *> out;
    // A shown widget may be the row itself or a wrapper around it, so both are tried; others are
    // skipped.
    for (QWidget *w : m_card->shownRows()) {
        if (auto *row = qobject_cast<TallyCompanyRow *>(w))
            out.append(row);
        else if (auto *inner = w->findChild<TallyCompanyRow *>())
            out.append(inner);
    }
    return out;
}

QString TallyCompaniesList::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

} // namespace orvane

#include "moc_tally_companies_list.cpp"
