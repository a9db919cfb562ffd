// The shared table at 100,000 rows, driven as a user drives it (QTest key events, offscreen platform): Page
// Down turning pages, and keys typed into and erased from the search box, each timed from the key press to
// the table's repainted rows. Its peer, in the same run and driven by the same keys: a plain QTableView over
// a QStandardItemModel of the same rows (see runPeer). Prints one "name value" line per figure
// (milliseconds); the peer's figures start with "peer_".
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "shared/paged_data_table.h"
#include "shared/record_table_model.h"
#include "shared/table_rows_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvane;

namespace {

struct Sale
{
    int id = 0;
    QString party;
    QString city;
    double amount = 0;
};

class SaleModel : public RecordTableModel<Sale>
{
public:
    enum Column { party, city, amount, columnCount };

protected:
    int columns() const override { return columnCount; }
    QString heading(int column) const override
    {
        static const char *names[] = {"Party", "City", "Amount"};
        return QString::fromLatin1(names[column]);
    }
    QString display(const Sale &s, int column) const override
    {
        switch (column) {
        case party:
            return s.party;
        case city:
            return s.city;
        default:
            return QString::number(s.amount, 'f', 2);
        }
    }
    QVariant sortValue(const Sale &s, int column) const override
    {
        return column == amount ? QVariant(s.amount) : QVariant(column == party ? s.party : s.city);
    }
    QString searchText(const Sale &s) const override { return s.party + QLatin1Char(' ') + s.city; }
    QVariant key(const Sale &s) const override { return s.id; }
    bool numeric(int column) const override { return column == amount; }
};

double p95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(0.95 * static_cast<double>(v.size() - 1))];
}

template<typename Press>
double timed(QTableView *view, Press press)
{
    QElapsedTimer t;
    t.start();
    press();
    QCoreApplication::processEvents(); // coalesced keys and the next-frame row focus
    view->viewport()->repaint();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

const QString kWord = QStringLiteral("party 12");

// Types the word into `box` and erases it again, eight times, each key timed to the repainted `view`.
std::vector<double> typeAndErase(QLineEdit *box, QTableView *view)
{
    std::vector<double> strokes;
    box->setFocus();
    for (int round = 0; round < 8; ++round) {
        for (const QChar c : kWord)
            strokes.push_back(timed(view, [box, c] { QTest::keyClick(box, c.toLatin1()); }));
        for (qsizetype k = 0; k < kWord.size(); ++k)
            strokes.push_back(timed(view, [box] { QTest::keyClick(box, Qt::Key_Backspace); }));
    }
    QCoreApplication::processEvents();
    return strokes;
}

// The peer: Qt's own table and model over the same rows, in a window of the same size. Page Down scrolls the
// view over all the rows; a keystroke in its box runs a plain case-blind search over every row's party and
// city and shows the first page of what it finds (25 rows, as the shared table shows) in a model of that
// page.
bool runPeer(const QList<Sale> &sales, std::vector<double> *turns, std::vector<double> *strokes)
{
    const QStringList headings {QStringLiteral("Party"), QStringLiteral("City"), QStringLiteral("Amount")};
    QStandardItemModel model(int(sales.size()), 3);
    model.setHorizontalHeaderLabels(headings);
    for (int row = 0; row < sales.size(); ++row) {
        const Sale &s = sales.at(row);
        model.setItem(row, 0, new QStandardItem(s.party));
        model.setItem(row, 1, new QStandardItem(s.city));
        model.setItem(row, 2, new QStandardItem(QString::number(s.amount, 'f', 2)));
    }
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QLineEdit(&window);
    auto *view = new QTableView(&window);
    view->setModel(&model);
    layout->addWidget(box);
    layout->addWidget(view);
    window.resize(900, 1200);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    view->setFocus();
    view->setCurrentIndex(model.index(0, 0));
    for (int i = 0; i < 60; ++i)
        turns->push_back(timed(view, [view] { QTest::keyClick(view, Qt::Key_PageDown); }));
    if (view->currentIndex().row() == 0)
        return false;

    constexpr int kPage = 25;
    QStandardItemModel page(kPage, 3);
    page.setHorizontalHeaderLabels(headings);
    view->setModel(&page);
    QStringList texts;
    texts.reserve(sales.size());
    for (const Sale &s : sales)
        texts << s.party + QLatin1Char(' ') + s.city;
    int found = 0;
    QObject::connect(box, &QLineEdit::textChanged, &page, [&](const QString &text) {
        int shown = 0;
        found = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (!texts.at(i).contains(text, Qt::CaseInsensitive))
                continue;
            ++found;
            if (shown < kPage) {
                const Sale &s = sales.at(i);
                page.setData(page.index(shown, 0), s.party);
                page.setData(page.index(shown, 1), s.city);
                page.setData(page.index(shown, 2), QString::number(s.amount, 'f', 2));
                ++shown;
            }
        }
        for (int row = shown; row < kPage; ++row) {
            for (int column = 0; column < 3; ++column)
                page.setData(page.index(row, column), QString());
        }
    });
    *strokes = typeAndErase(box, view);
    return box->text().isEmpty() && found == sales.size();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeyboardShortcuts keys;
    keys.install();

    static const char *cities[] = {"pune", "delhi", "chennai", "kolkata", "mumbai", "surat", "indore"};
    QList<Sale> sales;
    sales.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        sales << Sale {i, QStringLiteral("Party %1").arg((i * 7919) % 100000),
                       QString::fromLatin1(cities[i % 7]), double((qint64(i) * 104729) % 100000) / 4.0};
    const QList<Sale> rows = sales;
    SaleModel model;
    model.setRecords(std::move(sales));
    PagedDataTable table(&model,
                         {.searchable = true, .searchHint = QStringLiteral("Search"), .sortColumn = 0});
    table.resize(900, 1200);
    table.show();
    table.activateWindow();
    if (!QTest::qWaitForWindowExposed(&table))
        return 1;
    QTableView *view = table.tableView();

    std::vector<double> turns;
    view->setFocus();
    view->setCurrentIndex(table.model()->index(0, 0));
    for (int i = 0; i < 60; ++i)
        turns.push_back(timed(view, [view] { QTest::keyClick(view, Qt::Key_PageDown); }));

    if (table.shownPage() != 60) {
        std::fprintf(stderr, "Page Down did not turn the pages (page %d)\n", table.shownPage());
        return 1;
    }

    QLineEdit *box = table.searchBox();
    const std::vector<double> strokes = typeAndErase(box, view);
    if (!box->text().isEmpty() || table.model()->rowCount() != 25) {
        std::fprintf(stderr, "The search did not come back to every row\n");
        return 1;
    }
    table.hide();

    std::vector<double> peerTurns;
    std::vector<double> peerStrokes;
    if (!runPeer(rows, &peerTurns, &peerStrokes)) {
        std::fprintf(stderr, "The peer table did not turn its pages or come back to every row\n");
        return 1;
    }
    std::printf("page_turn_p95_ms %.3f\n", p95(turns));
    std::printf("keystroke_p95_ms %.3f\n", p95(strokes));
    std::printf("keystrokes %zu\n", strokes.size());
    std::printf("peer_page_turn_p95_ms %.3f\n", p95(peerTurns));
    std::printf("peer_keystroke_p95_ms %.3f\n", p95(peerStrokes));
    return 0;
}
