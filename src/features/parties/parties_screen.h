#pragma once

#include "features/parties/parties_bloc.h"
#include "features/parties/party_form_dialog.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace orvane {

class FileDialogs;
class PagedListPane;
class PartyDetail;
class StateSwitcher;
struct TableExport;

// The parties ("/parties", optional "open"): the list with search and group filter, and beside it (or on a
// page of its own in a narrow window) the chosen party's detail and transactions.
class PartiesScreen : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        PartyDialogServices dialog;
        ChangeBus *bus = nullptr;
        FileDialogs &files;
        std::function<QString()> firmName;
        std::function<void(const QString &)> push; // opens a page on top of this one
        // The payment dialog: a new payment of `type` for `partyId`, or the stored payment `paymentId`.
        // Without it payments neither open nor are offered.
        std::function<void(QWidget *context, QString type, std::optional<QString> partyId,
                           std::optional<QString> paymentId)>
            payment;
        // The kinds of payment offered ("in", "out"): those the signed-in user may record.
        QStringList paymentTypes {QStringLiteral("in"), QStringLiteral("out")};
    };

    PartiesScreen(Services services, std::optional<QString> open, QWidget *parent = nullptr);
    ~PartiesScreen() override;

    PartiesBloc &holder() const { return *m_bloc; }
    TableExport exportRows() const;
    // Opens a row of the transactions table.
    void openTransaction(const PartyTxn &txn);
    void addParty();
    void editParty(const Party &party);

    QLineEdit *searchBox() const { return m_search; }
    QComboBox *groupBox() const { return m_group; }
    PagedListPane *listPane() const { return m_pane; }
    PartyDetail *detail() const { return m_detail; }
    // In a narrow window: whether the page of one party is shown over the list, and its title.
    bool showsPartyPage() const;
    QString partyPageTitle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const PartiesState &state);
    // The payment key: a payment with the chosen party.
    void paymentForSelected();
    QWidget *buildContent();
    void renderList(const PartiesState &state);
    QWidget *rowFor(const Party &party, bool selected);
    void arrange();
    void tapped(const QString &id);

    Services m_services;
    BoundHolder<PartiesBloc> m_bloc;
    StateSwitcher *m_switcher;
    QWidget *m_content = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_split = nullptr;
    QWidget *m_listCard = nullptr;
    QWidget *m_detailSlot = nullptr;
    QWidget *m_narrowPage = nullptr;
    QLabel *m_narrowTitle = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_group = nullptr;
    QWidget *m_groupRow = nullptr;
    QWidget *m_paneSlot = nullptr;
    PagedListPane *m_pane = nullptr;
    PartyDetail *m_detail = nullptr;
    QString m_paneKey;
    QString m_paneChosen; // the selected party the pane's rows show
    QStringList m_paneIds; // the parties of the pane, in the order given to it
    std::optional<QString> m_tappedId; // the party whose page is open in the narrow layout
    QString m_tappedName;
    bool m_wide = true;
};

} // namespace orvane
