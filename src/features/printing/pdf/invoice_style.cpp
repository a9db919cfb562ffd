/*
 * Builds the parts of the A4 invoice whose look depends on the print style. The name given at
 * construction picks the branch in the methods that vary, and whatever is neither classic nor
 * modern falls through to the minimal code. The methods change nothing in the object and hand back
 * element trees or table settings, so their order of calls is free and placing the results on a
 * page is left to the caller. The header embeds the firm's lines and passes them the colour that
 * suits its background.
 */
#include "features/printing/pdf/invoice_style.h"

#include "data/models/firm.h"
#include "features/printing/pdf/print_blocks.h"

namespace orvane {

using namespace pdf;
using namespace print;

// The name is stored unchecked and later compared exactly, case included, so "Classic" ends up
// with the minimal look.
InvoiceStyle::InvoiceStyle(QString name, QColor accent)
    : m_name(std::move(name))
    , m_accent(accent)
{ }

ElementPtr InvoiceStyle::firmLines(const Firm &firm, std::optional<QColor> color) const
{
    // One style serves every line: header() passes white on the accent band, grey in the minimal
    // look and no colour in the classic one, which plain() turns into black.
    const PdfTextStyle st = plain(10, color);
    std::vector<ElementPtr> lines;
    if (firm.address && !firm.address->isEmpty())
        lines.push_back(text(*firm.address, st));
    // Phone and email are gathered before wrapping so that they share a line where they fit. Each
    // is tested for empty as well as absent, so no label is printed without its value.
    std::vector<ElementPtr> contact;
    if (firm.phone && !firm.phone->isEmpty())
        contact.push_back(text(QStringLiteral("Phone: ") + *firm.phone, st));
    if (firm.email && !firm.email->isEmpty())
        contact.push_back(text(QStringLiteral("Email: ") + *firm.email, st));
    lines.push_back(wrap(std::move(contact), 14));
    std::vector<ElementPtr> tax;
    if (firm.gstin && !firm.gstin->isEmpty())
        tax.push_back(text(QStringLiteral("GSTIN: ") + *firm.gstin, st));
    if (firm.stateCode)
        tax.push_back(text(QStringLiteral("State: ") + stateName(*firm.stateCode), st));
    lines.push_back(wrap(std::move(tax), 14));
    return column(std::move(lines));
}

std::vector<ElementPtr> InvoiceStyle::header(const Firm &firm, const QString &title,
                                             const std::optional<QByteArray> &logo) const
{
    // Null when there is no logo, so each branch below tests it before adding the picture and its
    // gap.
    const ElementPtr logoPicture = image(logo, 64, 64);
    if (classic()) {
        std::vector<RowChild> inner;
        if (logoPicture) {
            inner.push_back(natural(logoPicture));
            inner.push_back(fixed(space(0), 12));
        }
        inner.push_back(flex(column({text(firm.name, bold(20)), space(4), firmLines(firm, std::nullopt)})));
        return {text(title, bold(16), Qt::AlignHCenter), space(8),
                box(row(std::move(inner)), {QMarginsF(10, 10, 10, 10), std::nullopt, QPen(ink(), 1)})};
    }
    if (modern()) {
        std::vector<RowChild> inner;
        if (logoPicture) {
            // The white box gives the logo a plain background, 3 wide on each side, instead of the
            // accent colour of the band.
            inner.push_back(
                natural(box(logoPicture, {QMarginsF(3, 3, 3, 3), QColor(Qt::white), std::nullopt})));
            inner.push_back(fixed(space(0), 12));
        }
        inner.push_back(flex(column(
            {text(firm.name, bold(20, QColor(Qt::white))), space(3), firmLines(firm, QColor(Qt::white))})));
        inner.push_back(fixed(space(0), 12));
        PdfTextStyle titleStyle = bold(16, QColor(Qt::white));
        titleStyle.letterSpacing = 1;
        inner.push_back(natural(text(title.toUpper(), titleStyle)));
        return {
            box(row(std::move(inner), RowAlign::centre), {QMarginsF(14, 14, 14, 14), m_accent, std::nullopt}),
            space(12)};
    }
    // The minimal look, reached when neither branch above has returned. The logo comes after the
    // flexible text column, which pushes it to the right edge.
    PdfTextStyle titleStyle = plain(22, m_accent);
    titleStyle.letterSpacing = 2;
    std::vector<RowChild> top;
    top.push_back(flex(column({text(title.toUpper(), titleStyle), space(8), text(firm.name, bold(14)),
                               space(2), firmLines(firm, mutedGrey())})));
    if (logoPicture)
        top.push_back(natural(logoPicture));
    return {row(std::move(top)), space(10), rule(1.5, m_accent), space(12)};
}

ElementPtr InvoiceStyle::classicBoxes(const QList<PrintBox> &boxes)
{
    // The boxes become one grid: the titles are its header row and the contents its single body
    // row. Column, title and body cell are added together for each box, so the three lists keep
    // the same length and order; two boxes give two columns, two titles and one row of two cells.
    auto grid = std::make_shared<Grid>();
    std::vector<ElementPtr> body;
    for (const PrintBox &b : boxes) {
        grid->columns.push_back({GridColumn::Size::flex, 1, Qt::AlignLeft});
        grid->header.push_back(text(b.title, bold()));
        body.push_back(column(b.lines));
    }
    grid->rows.push_back(std::move(body));
    grid->headerFill = lightFill();
    grid->lines = GridLines::all(QPen(ink(), 1));
    grid->headerPadding = QMarginsF(8, 5, 8, 5);
    grid->cellPadding = QMarginsF(8, 8, 8, 8);
    // A block of its own: the page flow keeps it whole.
    return column({grid});
}

ElementPtr InvoiceStyle::boxes(const QList<PrintBox> &list) const
{
    if (classic())
        return classicBoxes(list);
    std::vector<RowChild> children;
    PdfTextStyle titleStyle = bold(9, m_accent);
    titleStyle.letterSpacing = 0.6;
    for (const PrintBox &b : list) {
        // The gap goes before every box but the first, so three boxes give box, 16, box, 16, box
        // with no space at the outer edges.
        if (!children.empty())
            children.push_back(fixed(space(0), 16));
        std::vector<ElementPtr> lines {text(b.title.toUpper(), titleStyle), space(3)};
        lines.insert(lines.end(), b.lines.begin(), b.lines.end());
        children.push_back(flex(column(std::move(lines))));
    }
    return row(std::move(children));
}

ElementPtr InvoiceStyle::heading(const QString &textValue) const
{
    return text(textValue, bold(10, classic() ? std::nullopt : std::optional<QColor>(m_accent)));
}

ElementPtr InvoiceStyle::total(const QString &amountText) const
{
    if (modern()) {
        return box(spread(text(QStringLiteral("Total"), bold(10, QColor(Qt::white))),
                          text(amountText, bold(12, QColor(Qt::white)))),
                   {QMarginsF(6, 5, 6, 5), m_accent, std::nullopt});
    }
    // No colour means black text in the classic look, while the rule above it is drawn in ink.
    const std::optional<QColor> accent = classic() ? std::nullopt : std::optional<QColor>(m_accent);
    return column({rule(1, classic() ? ink() : m_accent),
                   box(spread(text(QStringLiteral("Total"), bold()), text(amountText, bold(12, accent))),
                       {QMarginsF(0, 2, 0, 2), std::nullopt, std::nullopt})});
}

GridLines InvoiceStyle::tableBorder() const
{
    if (classic())
        return GridLines::all(QPen(ink(), 0.6));
    GridLines lines;
    lines.bottom = QPen(ruleGrey(), 0.5);
    lines.betweenRows = QPen(ruleGrey(), 0.5);
    // Only the minimal look gets an accent line on top, since its header row has no fill; the
    // modern one has its accent band there.
    if (!modern())
        lines.top = QPen(m_accent, 1);
    return lines;
}

std::optional<QColor> InvoiceStyle::tableHeader() const
{
    if (classic())
        return lightFill();
    if (modern())
        return m_accent;
    return std::nullopt;
}

// Must stay matched with tableHeader(): white text is readable only on the modern accent fill,
// black goes on the light classic fill and accent text on the unfilled minimal row.
PdfTextStyle InvoiceStyle::tableHeaderText() const
{
    if (modern())
        return bold(10, QColor(Qt::white));
    if (classic())
        return bold(10);
    return bold(10, m_accent);
}

} // namespace orvane
