#pragma once

#include "shared/pdf/pdf_text_style.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace orvane {

// A table for the PDF flow: a heading row (repeated at the top of every page the table runs onto) and rows
// as high as their wrapped text needs.
struct PdfTable
{
    QStringList headers;
    QList<QStringList> rows;
    // Per column: right-aligned (numbers) or left-aligned.
    QList<bool> rightAligned;
    // Per column relative widths; empty: from the widths of the texts.
    QList<double> columnWeights;

    PdfTextStyle headerStyle {9, true, Qt::white};
    PdfTextStyle cellStyle {9, false, QColor(0x11, 0x18, 0x27)};
    QColor headerBackground = QColor(0x7C, 0x3A, 0xED);
    // Background of every other data row, starting with the second; none: no stripes.
    std::optional<QColor> stripe = QColor(0xF9, 0xFA, 0xFB);
    QColor rule = QColor(0xE5, 0xE7, 0xEB);
    double ruleWidth = 0.5;
    double padX = 5;
    double padY = 4;
    bool repeatHeader = true;
};

} // namespace orvane
