/*
 * Checks the PDF made from a report table: paper direction, page numbers, rows kept across page
 * breaks, and how dates, money and summary figures read. Most reports come from reportOf(), which
 * builds JSON of a chosen size and parses it with ReportData::fromJson. PdfProbe then reads the
 * finished document back.
 */
#include "pdf_probe.h"

#include "data/models/report.h"
#include "shared/report_pdf.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::missingInOrder;
using test::PdfProbe;

// A report of `columns` columns (the first a date, the second money, the rest text) and `rows` rows.
ReportData reportOf(int columns, int rows)
{
    QJsonArray cols;
    for (int c = 0; c < columns; ++c) {
        const QString type = c == 0 ? u"date"_s : c == 1 ? u"money"_s : u"text"_s;
        cols.append(
            QJsonObject {{u"key"_s, u"c%1"_s.arg(c)}, {u"label"_s, u"Col %1"_s.arg(c)}, {u"type"_s, type}});
    }
    QJsonArray data;
    for (int r = 1; r <= rows; ++r) {
        // The day runs from 01 to 28 with two digits, so the date is valid for any row count: row
        // 1 gives 02, row 27 gives 28 and row 28 gives 01.
        QJsonObject row {{u"c0"_s, u"2026-03-%1"_s.arg(r % 28 + 1, 2, 10, QLatin1Char('0'))},
                         {u"c1"_s, 1000.5 * r}};
        // Text cells name their row and column, as in "r5c2", so a test can look for one exact
        // cell.
        for (int c = 2; c < columns; ++c)
            row.insert(u"c%1"_s.arg(c), u"r%1c%2"_s.arg(r).arg(c));
        data.append(row);
    }
    return ReportData::fromJson(QJsonObject {{u"id"_s, u"sales-by-party"_s},
                                             {u"title"_s, u"Sales by Party"_s},
                                             {u"subtitle"_s, u"01/03/2026 to 31/03/2026"_s},
                                             {u"columns"_s, cols},
                                             {u"rows"_s, data},
                                             {u"summary"_s, QJsonArray()}});
}

// --- Page shape

TEST(ReportPdf, SixColumnsPrintPortraitAndSevenLandscape)
{
    // Six columns is the last count that fits upright. The sizes are A4 in points, and a seventh
    // column swaps width and height.
    const PdfProbe six(buildReportPdf(reportOf(6, 3), u"Demo Traders"_s));
    EXPECT_NEAR(six.pageSize(0).width(), 595.28, 0.01);
    EXPECT_NEAR(six.pageSize(0).height(), 841.89, 0.01);
    const PdfProbe seven(buildReportPdf(reportOf(7, 3), u"Demo Traders"_s));
    EXPECT_NEAR(seven.pageSize(0).width(), 841.89, 0.01);
    EXPECT_NEAR(seven.pageSize(0).height(), 595.28, 0.01);
    EXPECT_EQ(seven.title(), u"Sales by Party"_s);
}

TEST(ReportPdf, ALongReportNumbersItsPagesAndShowsItsHeaderOnlyOnTheFirst)
{
    const PdfProbe pdf(buildReportPdf(reportOf(3, 120), u"Demo Traders"_s));
    const int pages = pdf.pageCount();
    // With fewer pages the loop below would hardly test the pages after the first.
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdf.text(page);
        EXPECT_TRUE(text.contains(u"Page %1 of %2"_s.arg(page).arg(pages))) << page;
        EXPECT_EQ(text.contains(u"Col 0"_s), page == 1) << page;
    }
    const QString all = pdf.text();
    // The "r" before and the "c" after the number keep row 1 from being found in row 11.
    for (int r = 1; r <= 120; ++r)
        EXPECT_TRUE(all.contains(u"r%1c2"_s.arg(r))) << r; // no row lost at a page break
}

// --- Content

TEST(ReportPdf, CellsAndFiguresReadAsTheScreenShowsThem)
{
    ReportData report = reportOf(3, 1);
    QJsonObject total {{u"c1"_s, 123456.5}, {u"_bold"_s, true}}; // no date, no text: those cells stay empty
    report.rows.append(total);
    // The total is the two money cells added up, 1000.5 + 123456.5 = 124457. It must print with
    // Indian grouping as 1,24,457.00, while a plain number gets no currency sign or decimals.
    report.summary = {
        ReportFigure::fromJson({{u"label"_s, u"Total"_s}, {u"value"_s, 124457}, {u"type"_s, u"money"_s}}),
        ReportFigure::fromJson({{u"label"_s, u"Parties"_s}, {u"value"_s, 2}, {u"type"_s, u"number"_s}})};
    // The tags in the firm's name must print as typed and not be read as formatting.
    const PdfProbe pdf(buildReportPdf(report, u"Demo <b>Traders</b>"_s));
    const QString text = pdf.text();
    EXPECT_EQ(missingInOrder(text,
                             {u"Demo <b>Traders</b>"_s, u"Sales by Party"_s, u"01/03/2026 to 31/03/2026"_s,
                              u"Col 0"_s, u"Col 1"_s, u"Col 2"_s, u"02/03/2026"_s, u"₹ 1,000.50"_s, u"r1c2"_s,
                              u"₹ 1,23,456.50"_s, u"Total: ₹ 1,24,457.00"_s, u"Parties: 2"_s}),
              QString());
    EXPECT_TRUE(pdf.fonts().contains(u"Bold"_s));
}

TEST(ReportPdf, AReportWithoutRowsOrFiguresPrintsItsHeaderAlone)
{
    // Even with no rows there must be one page with the column headings and a page number.
    const PdfProbe pdf(buildReportPdf(reportOf(2, 0), u"Demo Traders"_s));
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(missingInOrder(pdf.text(), {u"Sales by Party"_s, u"Col 0"_s, u"Col 1"_s, u"Page 1 of 1"_s}),
              QString());
}

} // namespace
} // namespace orvane
