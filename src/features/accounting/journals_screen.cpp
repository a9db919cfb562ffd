/*
 * Shows the journal entries as a searchable, sortable list and starts adding, editing, deleting
 * and exporting them. The cubit loads the entries from the accounting repository; the list view
 * hands its state to renderRows, which fills the card and has rowFor build or refresh a row. Rows
 * keep an entry's id rather than the entry, so their actions work on whatever that id stands for
 * when they are pressed. Deletion runs through the cubit, while adding and opening go to the
 * journal form. The repositories are held as plain pointers and must outlive the screen.
 */
#include "features/accounting/journals_screen.h"

#include "data/repositories/accounting_repository.h"
#include "features/accounting/accounting_row.h"
#include "features/accounting/journal_dialog.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/list_cubit_view.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/table_export.h"
#include "shared/titled_page.h"

#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Gives a whole number as an integer key and anything else as its own text, so "9" can sort before
// "10", which it would not as text. Spaces around it are ignored: " 12 " gives 12. An empty
// number, one such as "JV-7" or one too large for qlonglong does not parse and stays text.
QVariant numberSortKey(const QString &number)
{
    bool whole = false;
    const qlonglong value = number.trimmed().toLongLong(&whole);
    return whole ? QVariant(value) : QVariant(number);
}

} // namespace

JournalsScreen::JournalsScreen(AccountingRepository &accounting, CashBankRepository &cashBank, ChangeBus &bus,
                               FileDialogs &dialogs, std::function<QString()> firmName, QWidget *parent)
    : QWidget(parent)
    , m_accounting(&accounting)
    , m_cashBank(&cashBank)
    , m_cubit(std::make_shared<ListCubit<JournalEntry>>(
          [repository = &accounting] { return repository->journals(); }, &bus,
          QSet<DataTopic> {DataTopic::journals}))
{
    auto *exportMenu = new ExportMenu([this] { return exportRows(); }, dialogs, std::move(firmName));
    auto *add = new QPushButton(u"Add Journal Entry"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &JournalsScreen::addEntry);

    // The first function makes the card and its empty view, the second fills the card from the
    // state. The static_cast in the second relies on the first returning a RowsCard.
    auto *list = new ListCubitView<JournalEntry>(
        m_cubit.shared(),
        [this](const ListState<JournalEntry> &) {
            return new RowsCard({}, [this] {
                return new EmptyState(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      u"No journal entries yet"_s);
            });
        },
        [this](QWidget *card, const ListState<JournalEntry> &s) {
            renderRows(static_cast<RowsCard *>(card), s);
        });
    auto *page =
        new TitledPage(u"Journal Entries"_s,
                       u"For anything that is not a sale, purchase, payment or expense: capital brought "
                       "in, assets bought, depreciation, corrections."_s,
                       {exportMenu, add}, {list}, this);
    fillWithPage(this, u"Journal Entries"_s, page, [this] { addEntry(); });

    // Started last, when the page that shows the result is already built; the constructor does not
    // await it.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

JournalsScreen::~JournalsScreen() = default;

QString JournalsScreen::titleOf(const JournalEntry &entry)
{
    QString title = u"Journal "_s + entry.number;
    // A missing description and an empty one give the same title, without the separator.
    const QString description = entry.description.value_or(QString());
    if (!description.isEmpty())
        title += u"  ·  "_s + description;
    return title;
}

// Builds parallel lists with one value per entry in the same order, so index i means the same
// entry in the keys, search texts and sort columns. A value skipped in one list would shift all
// that follow it.
void JournalsScreen::renderRows(RowsCard *card, const ListState<JournalEntry> &state)
{
    QStringList keys;
    QStringList searchTexts;
    QVariantList dates;
    QVariantList numbers;
    QVariantList amounts;
    for (const JournalEntry &entry : state.items) {
        keys << entry.id;
        searchTexts << entry.number + u" "_s + entry.description.value_or(QString()) + u" "_s + entry.date;
        dates << entry.date;
        numbers << numberSortKey(entry.number);
        amounts << entry.amount;
    }
    // Sorting gets the stored date and amount, not the formatted texts of the row. The row
    // function holds the state by reference, so it can be called only while that state exists.
    card->setRows(
        keys, [this, &state](int i, QWidget *existing) { return rowFor(state.items.at(i), existing); },
        searchTexts,
        RowsCard::SortColumns {{u"Date"_s, dates}, {u"Number"_s, numbers}, {u"Amount"_s, amounts}});
}

QWidget *JournalsScreen::rowFor(const JournalEntry &entry, QWidget *existing)
{
    // A reused row only gets new texts. Its object name and handlers keep the id they were made
    // with, so the existing widget must be the row of this same entry.
    if (auto *row = qobject_cast<AccountingRow *>(existing)) {
        row->setTexts(titleOf(entry), displayDateOr(entry.date), money(entry.amount));
        return row;
    }
    auto *row = new AccountingRow(titleOf(entry), displayDateOr(entry.date), money(entry.amount));
    row->setObjectName(u"journal:"_s + entry.id);
    row->setCursor(Qt::PointingHandCursor);
    // The handlers capture a copy of the id, because the entry is only a reference and may be gone
    // when the row is clicked.
    const QString id = entry.id;
    row->setOnClick([this, id] { openEntry(id); });
    row->addAction(u"edit"_s, style()->standardIcon(QStyle::SP_FileDialogDetailedView), u"Edit"_s,
                   [this, id] { openEntry(id); });
    row->addAction(u"delete"_s, style()->standardIcon(QStyle::SP_TrashIcon), u"Delete"_s,
                   [this, id] { deleteEntry(id); });
    return row;
}

void JournalsScreen::addEntry()
{
    showJournalForm(this, *m_accounting, *m_cashBank, std::nullopt);
}

void JournalsScreen::openEntry(const QString &id)
{
    showJournalForm(this, *m_accounting, *m_cashBank, id);
}

void JournalsScreen::deleteEntry(const QString &id)
{
    // The entry supplies the number and amount for the question; an id that is no longer in the
    // list ends here without asking.
    const std::optional<JournalEntry> entry = itemWithId(m_cubit->state(), id);
    if (!entry)
        return;
    AccountingRepository *accounting = m_accounting;
    // The callback captures neither the screen nor a strong reference to the cubit. If the cubit
    // is gone when the deletion is confirmed, the lock fails and nothing is deleted.
    std::weak_ptr<ListCubit<JournalEntry>> weak = m_cubit.shared();
    confirmDelete(this, u"Delete journal "_s + entry->number + u" of "_s + money(entry->amount) + u"?"_s,
                  u"Delete journal entry"_s, [accounting, weak, id] {
                      if (auto cubit = weak.lock()) {
                          auto task = cubit->run([accounting, id] { return accounting->deleteJournal(id); });
                          Q_UNUSED(task);
                      }
                  });
}

// Reads the cubit's current state rather than the card's rows. The amount is exported as a number,
// the date as its display text.
TableExport JournalsScreen::exportRows() const
{
    TableExport data;
    data.title = u"Journal Entries"_s;
    data.headers = {u"Number"_s, u"Date"_s, u"Description"_s, u"Amount"_s};
    for (const JournalEntry &entry : m_cubit->state().items)
        data.rows << QVariantList {entry.number, displayDateOr(entry.date),
                                   entry.description.value_or(QString()), entry.amount};
    return data;
}

} // namespace orvane

#include "moc_journals_screen.cpp"
