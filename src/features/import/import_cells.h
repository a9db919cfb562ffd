#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane {

// One read row's cell texts, written once as one run of bytes (their count and lengths, then the texts as
// UTF-8) into a block shared with the rows read after it, so that the tens of thousands of rows of a big file
// cost their texts and little more. Copies share the bytes; a block lives as long as a row written into it.
class ImportCells
{
public:
    ImportCells() = default;
    explicit ImportCells(const QStringList &cells);

    qsizetype size() const;
    // The cell's text; empty past the last cell.
    QString at(qsizetype index) const;
    // The same as UTF-8, read in place; valid while a copy of these cells lives.
    QByteArrayView utf8At(qsizetype index) const;
    QStringList toList() const;

    bool operator==(const ImportCells &other) const { return bytes() == other.bytes(); }

private:
    QByteArrayView bytes() const;

    std::shared_ptr<const char> m_data; // the run's first byte, owning its block; null for no cells
};

} // namespace orvane
