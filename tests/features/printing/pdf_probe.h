#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace orvane::test {

// Reads a PDF back the way a person or another program would: its text (pdftotext), its pages (QtPdf), its
// fonts (pdffonts) and the codes a scanner finds on a page rendered on white (zbarimg).
struct PdfProbe
{
    explicit PdfProbe(QByteArray pdf);

    // The text of every page, or of one page (from 1), in drawing order.
    QString text(int page = 0) const;
    int pageCount() const;
    QSizeF pageSize(int page = 0) const; // points, page from 0
    QString title() const;
    QString fonts() const; // pdffonts' table
    int pictureCount() const; // the pictures drawn (pdfimages), their transparency masks left out
    QImage render(int page, double scale) const; // on white
    QStringList codes(int page, double scale = 4) const;
    // How far down the page (from 0) anything is drawn, in points from the top edge.
    double inkBottom(int page) const;

    QByteArray bytes;
};

// Whether the texts all appear in `text`, each after the one before; the first one missing otherwise.
QString missingInOrder(const QString &text, const QStringList &expected);

} // namespace orvane::test
