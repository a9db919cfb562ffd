/*
 * Builds small flow documents in memory, renders them to PDF bytes and reads the pages back
 * through PdfProbe, so that pagination is judged on the finished file. One document is a long grid
 * that must break across pages with its header and footer on each; the others hold a single spacer
 * on paper whose height follows the content. The probe's text() takes pages from 1, while
 * pageSize() takes them from 0.
 */
#include "pdf_probe.h"
#include "shared/pdf/pdf_flow_document.h"
#include "shared/pdf/pdf_grid.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::PdfProbe;

std::shared_ptr<pdf::Grid> numberedRows(int count)
{
    auto grid = std::make_shared<pdf::Grid>();
    for (const QString &head : {u"Date"_s, u"Amount"_s}) {
        grid->columns.push_back({pdf::GridColumn::Size::flex, 1, Qt::AlignLeft});
        grid->header.push_back(pdf::text(head, PdfTextStyle {9, true}));
    }
    for (int i = 1; i <= count; ++i)
        grid->rows.push_back(
            {pdf::text(u"Row %1"_s.arg(i), PdfTextStyle {}), pdf::text(u"%1.00"_s.arg(i), PdfTextStyle {})});
    return grid;
}

TEST(FlowDocument, FootersCountThePagesAndRowsContinueUnderTheirHeader)
{
    pdf::FlowDocument::Setup setup;
    setup.footer = [](int page, int count) {
        return u"Page %1 of %2"_s.arg(page).arg(count);
    };
    pdf::FlowDocument doc(setup);
    doc.add(numberedRows(260)); // long enough to let go of shaped rows once measured
    const PdfProbe pdf(doc.render());
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdf.text(page);
        EXPECT_TRUE(text.startsWith(u"Date Amount"_s)) << page; // the header row opens every page
        EXPECT_TRUE(text.contains(u"Page %1 of %2"_s.arg(page).arg(pages))) << text.toStdString();
    }
    const QString all = pdf.text();
    // arg() fills both places with the same number, so row 7 must read "Row 7 7.00". The closing
    // newline makes the amount end the line, which ties it to its own label.
    for (int i = 1; i <= 260; ++i)
        EXPECT_TRUE(all.contains(u"Row %1 %1.00\n"_s.arg(i))) << i; // none lost or cut at a break
}

TEST(FlowDocument, ARollPageIsAsTallAsItsContent)
{
    pdf::FlowDocument::Setup setup;
    setup.pageSize = QSizeF(164.41, 0);
    setup.margins = QMarginsF(8.5, 8.5, 8.5, 8.5);
    setup.fitHeightToContent = true;
    pdf::FlowDocument shortDoc(setup);
    shortDoc.add(pdf::space(100));
    pdf::FlowDocument longDoc(setup);
    longDoc.add(pdf::space(2000));
    const PdfProbe shortPdf(shortDoc.render());
    const PdfProbe longPdf(longDoc.render());
    // Content plus the top and bottom margins: 100 + 8.5 + 8.5 = 117, and 2000 + 17 = 2017 for the
    // long one.
    EXPECT_NEAR(shortPdf.pageSize(0).height(), 117, 0.01);
    EXPECT_NEAR(longPdf.pageSize(0).height(), 2017, 0.01);
    EXPECT_EQ(longPdf.pageCount(), 1);
    EXPECT_NEAR(longPdf.pageSize(0).width(), 164.41, 0.01);
}

} // namespace
} // namespace orvane
