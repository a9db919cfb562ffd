#pragma once

#include "shared/pdf/pdf_element.h"
#include "shared/pdf/pdf_grid.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

struct Firm;

// A titled box of the invoice's party and details row.
struct PrintBox
{
    QString title;
    std::vector<pdf::ElementPtr> lines;
};

// How the A4 invoice looks: "classic" (ink lines and boxes), "modern" (accent bands) or, for "minimal" and
// any other name, the minimal look (accent title and rules). The content is the same in all three.
class InvoiceStyle
{
public:
    InvoiceStyle(QString name, QColor accent);

    bool classic() const { return m_name == QLatin1String("classic"); }
    bool modern() const { return m_name == QLatin1String("modern"); }
    const QColor &accent() const { return m_accent; }

    // The top of the first page.
    std::vector<pdf::ElementPtr> header(const Firm &firm, const QString &title,
                                        const std::optional<QByteArray> &logo) const;
    // The firm's address and contact lines in `color` (black when none).
    pdf::ElementPtr firmLines(const Firm &firm, std::optional<QColor> color) const;
    // The party and details boxes side by side.
    pdf::ElementPtr boxes(const QList<PrintBox> &boxes) const;
    pdf::ElementPtr heading(const QString &text) const;
    // The "Total" row of the totals column.
    pdf::ElementPtr total(const QString &amountText) const;
    pdf::GridLines tableBorder() const;
    std::optional<QColor> tableHeader() const;
    PdfTextStyle tableHeaderText() const;

    // The classic box table, shared with the payment receipt.
    static pdf::ElementPtr classicBoxes(const QList<PrintBox> &boxes);

private:
    QString m_name;
    QColor m_accent;
};

} // namespace orvane
