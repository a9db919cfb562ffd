/*
 * Turns a TableExport into the bytes of a PDF. It first decides per column whether to align right,
 * then sets up the page, its repeated headings and its footer, and last converts the values to
 * text through pdfCellText and hands the table to PdfLayout. Alignment is judged on the raw
 * values, because after conversion they are plain strings.
 */
#include "shared/table_pdf.h"

#include "shared/pdf/pdf_layout.h"
#include "shared/table_export.h"
#include "shared/visible_rows.h"

#include <cmath>

namespace orvane {

namespace {

bool isNone(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

// The 1e15 bound keeps whole numbers within what a double holds exactly and a qint64 can take. So
// 12.0 gives "12", 12.5 gives "12.50" and 1e15 gives digits with ".00". Infinite values and NaN
// fall through to the variant's own text.
QString pdfCellText(const QVariant &value)
{
    if (isNone(value))
        return {};
    if (isNumericValue(value)) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        if (std::isfinite(d))
            return QString::number(d, 'f', 2);
    }
    return value.toString();
}

QByteArray buildTablePdf(const TableExport &data, const QString &firmName)
{
    const int cols = static_cast<int>(data.headers.size());
    QList<bool> numeric;
    for (int c = 0; c < cols; ++c) {
        // A column counts as numeric only if there are rows, each row reaches it and its values
        // are numbers or none. One text or one short row makes it left out; a column of nones
        // alone still counts.
        bool all = !data.rows.isEmpty();
        for (const auto &row : data.rows) {
            if (c >= row.size()) {
                all = false;
                break;
            }
            const QVariant &v = row.at(c);
            if (!isNone(v) && !isNumericValue(v)) {
                all = false;
                break;
            }
        }
        numeric.append(all);
    }

    PdfLayout::PageSetup setup;
    setup.orientation = cols >= 7 ? QPageLayout::Landscape : QPageLayout::Portrait;
    setup.title = data.title;
    PdfLayout layout(setup);

    const QColor grey(0x61, 0x61, 0x61);
    if (!firmName.isEmpty())
        layout.addPageHeading(firmName, PdfTextStyle {9, false, grey});
    layout.addPageHeading(data.title, PdfTextStyle {16, true, QColor(0x11, 0x18, 0x27)});
    if (data.subtitle)
        layout.addPageHeading(*data.subtitle, PdfTextStyle {9, false, grey});
    layout.setHeadingGap(10);
    layout.setFooter(
        [](int page, int count) -> QString {
            return QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" of ")
                + QString::number(count);
        },
        PdfTextStyle {8, false, QColor(0x75, 0x75, 0x75), Qt::AlignRight});

    PdfTable table;
    table.headers = data.headers;
    table.rightAligned = numeric;
    table.rows.reserve(data.rows.size());
    for (const auto &row : data.rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const auto &v : row)
            cells.append(pdfCellText(v));
        table.rows.append(cells);
    }
    layout.addTable(table);
    // The table is added even without rows, so the column headings stay above this line.
    if (data.rows.isEmpty()) {
        layout.addSpacing(16);
        layout.addText(QStringLiteral("Nothing to show."), PdfTextStyle {9, false, QColor(0x11, 0x18, 0x27)});
    }
    return layout.render();
}

} // namespace orvane
