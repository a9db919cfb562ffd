/*
 * Reads PDF bytes back through two routes and turns the results into values a test can compare.
 * Page count, sizes, title and rendering load the bytes into a QPdfDocument through an in-memory
 * buffer. Text, fonts and pictures go through command-line tools, which need a real file, so the
 * bytes are first written to a temporary one and the tool's standard output is parsed. Code
 * scanning and the ink measure build on the rendered page. No parsed document is kept between
 * calls.
 */
#include "pdf_probe.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace orvane::test {

namespace {

// Throws when the program cannot start, crashes or runs past 60 seconds. The exit code is not
// looked at, so a tool that ends normally with an error code still returns whatever it printed.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("could not run " + program.toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The temporary directory is removed with this object, so it has to stay in scope until the tool
// has finished reading.
struct PdfFile
{
    explicit PdfFile(const QByteArray &bytes)
    {
        path = dir.filePath(QStringLiteral("probe.pdf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("could not write the probe file");
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

PdfProbe::PdfProbe(QByteArray pdf)
    : bytes(std::move(pdf))
{ }

QString PdfProbe::text(int page) const
{
    PdfFile file(bytes);
    QStringList args {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // Page 0 adds no range and gives the whole document; page 2 becomes "-f 2 -l 2", that page
    // alone.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // The lone dash sends the text to standard output, where run() collects it.
    args << file.path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

int PdfProbe::pageCount() const
{
    // The document reads from the buffer, so the buffer is declared first and destroyed last.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.pageCount();
}

QSizeF PdfProbe::pageSize(int page) const
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.pagePointSize(page);
}

QString PdfProbe::title() const
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.metaData(QPdfDocument::MetaDataField::Title).toString();
}

QString PdfProbe::fonts() const
{
    PdfFile file(bytes);
    return run(QStringLiteral("pdffonts"), {file.path});
}

int PdfProbe::pictureCount() const
{
    PdfFile file(bytes);
    int count = 0;
    for (const QString &line : run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file.path})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The columns are padded with runs of spaces, which simplified() folds to one. The third
        // column is the type: "image" for a picture, "smask" for a transparency mask.
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() > 2 && columns.at(2) == QLatin1String("image"))
            ++count;
    }
    return count;
}

QImage PdfProbe::render(int page, double scale) const
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    const QSize size = (doc.pagePointSize(page) * scale).toSize();
    const QImage image = doc.render(page, size);
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white); // pages render on a transparent background
    QPainter painter(&white);
    painter.drawImage(0, 0, image);
    painter.end();
    return white;
}

double PdfProbe::inkBottom(int page) const
{
    // At scale 1 one pixel is one point, so a row number is already a distance in points.
    const QImage image = render(page, 1);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Rows are searched from the bottom up, so the first pixel darker than near-white ends
            // the search. Ink in row 99 gives 100, the lower edge of that row; a blank page gives
            // 0.
            if (qGray(line[x]) < 250)
                return y + 1;
        }
    }
    return 0;
}

QStringList PdfProbe::codes(int page, double scale) const
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    if (!render(page, scale).save(path))
        throw std::runtime_error("could not save the page picture");
    QProcess process;
    process.start(QStringLiteral("zbarimg"),
                  {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sqrcode.enable"), path});
    process.waitForFinished(60000);
    QStringList out;
    for (const QString &line :
         QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << line;
    return out;
}

QString missingInOrder(const QString &text, const QStringList &expected)
{
    qsizetype from = 0;
    for (const QString &piece : expected) {
        const qsizetype at = text.indexOf(piece, from);
        if (at < 0)
            return piece;
        // The next search starts after this match, so overlapping text cannot count twice: "ab"
        // then "b" is not found in "ab".
        from = at + piece.size();
    }
    return QString();
}

} // namespace orvane::test
