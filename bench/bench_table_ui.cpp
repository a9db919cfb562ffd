// The shared table at 100,000 rows, driven as a user drives it (QTest key events, offscreen platform): Page
// Down turning pages, and keys typed into and erased from the search box, each timed from the key press to
// the table's repainted rows. Prints one "name value" line per figure (milliseconds).
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "shared/paged_data_table.h"
#include "shared/record_table_model.h"
#include "shared/table_rows_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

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

    std::vector<double> strokes;
    const QString word = QStringLiteral("party 12");
    QLineEdit *box = table.searchBox();
    box->setFocus();
    for (int round = 0; round < 8; ++round) {
        for (const QChar c : word)
            strokes.push_back(timed(view, [box, c] { QTest::keyClick(box, c.toLatin1()); }));
        for (qsizetype k = 0; k < word.size(); ++k)
            strokes.push_back(timed(view, [box] { QTest::keyClick(box, Qt::Key_Backspace); }));
    }
    QCoreApplication::processEvents();
    if (!box->text().isEmpty() || table.model()->rowCount() != 25) {
        std::fprintf(stderr, "The search did not come back to every row\n");
        return 1;
    }
    std::printf("page_turn_p95_ms %.3f\n", p95(turns));
    std::printf("keystroke_p95_ms %.3f\n", p95(strokes));
    std::printf("keystrokes %zu\n", strokes.size());
    return 0;
}
