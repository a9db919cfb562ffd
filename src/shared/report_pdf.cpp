/*
 * Lays a computed report out as a flow of elements and renders it to PDF bytes. The page setup is
 * filled before the document is built from it; elements are then added in reading order: heading
 * lines, table, summary figures. The header and the cells of each row are both produced by walking
 * report.columns, so they line up by position. Rendering comes last, once the whole flow is in
 * place.
 */
#include "shared/report_pdf.h"

#include "data/models/report.h"
#include "shared/pdf/pdf_flow_document.h"
#include "shared/pdf/pdf_grid.h"
#include "shared/report_cell.h"

#include <QJsonObject>

namespace orvane {

namespace {

const QColor kInk(0x3A, 0x3F, 0x55);
const QColor kHeaderFill(0xF1, 0xF4, 0xF9);

Qt::Alignment alignOf(const QString &type)
{
    return isNumericReportType(type) ? Qt::AlignRight : Qt::AlignLeft;
}

pdf::ElementPtr cell(const QString &text, double size, bool bold, Qt::Alignment align)
{
    PdfTextStyle style;
    style.size = size;
    style.bold = bold;
    style.align = align;
    return pdf::text(text, style, align);
}

} // namespace

QByteArray buildReportPdf(const ReportData &report, const QString &firmName, const QStringList &about)
{
    pdf::FlowDocument::Setup setup;
    // The size is A4 turned on its side, in points; a report with fewer columns keeps the page
    // size Setup starts with.
    if (report.columns.size() >= 7)
        setup.pageSize = QSizeF(841.89, 595.28);
    setup.title = report.title;
    setup.footer = [](int page, int pageCount) {
        return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
    };
    pdf::FlowDocument document(setup);

    document.add(cell(firmName, 14, true, Qt::AlignLeft));
    document.add(cell(report.title, 12, true, Qt::AlignLeft));
    document.add(cell(report.subtitle, 10, false, Qt::AlignLeft));
    for (const QString &line : about)
        document.add(cell(line, 10, false, Qt::AlignLeft));
    document.add(pdf::space(10));

    auto table = std::make_shared<pdf::Grid>();
    table->lines = pdf::GridLines::all(QPen(kInk, 0.5));
    table->headerFill = kHeaderFill;
    table->headerPadding = QMarginsF(5, 4, 5, 4);
    table->cellPadding = QMarginsF(5, 3, 5, 3);
    table->repeatHeader = false;
    for (const ReportColumn &column : report.columns) {
        table->columns.push_back({pdf::GridColumn::Size::flex, 1, alignOf(column.type)});
        table->header.push_back(cell(column.label, 9, true, alignOf(column.type)));
    }
    for (const QJsonObject &row : report.rows) {
        // A row without the "_bold" key reads as false and prints plain.
        const bool bold = row.value(QStringLiteral("_bold")).toBool();
        std::vector<pdf::ElementPtr> cells;
        cells.reserve(report.columns.size());
        for (const ReportColumn &column : report.columns)
            cells.push_back(
                cell(reportCell(row.value(column.key), column.type), 9, bold, alignOf(column.type)));
        table->rows.push_back(std::move(cells));
    }
    // A report without columns gets no table, but its heading and summary are still added.
    if (!table->columns.empty())
        document.add(table);
    document.add(pdf::space(12));

    std::vector<pdf::ElementPtr> figures;
    for (const ReportFigure &figure : report.summary) {
        PdfTextStyle plain;
        plain.size = 10;
        PdfTextStyle bold = plain;
        bold.bold = true;
        // A figure without a value becomes a JSON null, which reportCell turns into empty text, so
        // the label still prints with nothing after its colon.
        figures.push_back(
            pdf::text({pdf::Span {figure.label + QStringLiteral(": "), plain},
                       pdf::Span {reportCell(figure.value.value_or(QJsonValue()), figure.type), bold}}));
    }
    document.add(pdf::wrap(std::move(figures), 24, 4));
    return document.render();
}

} // namespace orvane
