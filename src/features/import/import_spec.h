#pragma once

#include "features/import/import_cells.h"
#include "shared/csv.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// A row's problem, when it has one: used as a std::optional<QString>, but a pointer wide, since most of the
// tens of thousands of rows a big file gives have none (a std::optional<QString> takes four times that).
class ImportProblem
{
public:
    ImportProblem() = default;
    ImportProblem(std::nullopt_t) { }
    ImportProblem(const QString &text)
        : m_text(std::make_unique<QString>(text))
    { }
    ImportProblem(const std::optional<QString> &text)
    {
        if (text)
            m_text = std::make_unique<QString>(*text);
    }
    ImportProblem(const ImportProblem &other)
        : ImportProblem(other.optional())
    { }
    ImportProblem(ImportProblem &&) noexcept = default;
    ImportProblem &operator=(const ImportProblem &other)
    {
        if (this != &other)
            m_text = other.m_text ? std::make_unique<QString>(*other.m_text) : nullptr;
        return *this;
    }
    ImportProblem &operator=(ImportProblem &&) noexcept = default;

    bool has_value() const { return m_text != nullptr; }
    explicit operator bool() const { return has_value(); }
    const QString &operator*() const { return *m_text; }
    const QString *operator->() const { return m_text.get(); }
    QString value_or(const QString &other) const { return m_text ? *m_text : other; }
    std::optional<QString> optional() const { return m_text ? std::optional(*m_text) : std::nullopt; }
    operator std::optional<QString>() const { return optional(); }

    friend bool operator==(const ImportProblem &a, const ImportProblem &b)
    {
        return a.m_text && b.m_text ? *a.m_text == *b.m_text : a.m_text == b.m_text;
    }
    friend bool operator==(const ImportProblem &a, const std::optional<QString> &b)
    {
        return a.m_text && b ? *a.m_text == *b : a.has_value() == b.has_value();
    }
    friend bool operator==(const ImportProblem &a, const QString &b) { return a.m_text && *a.m_text == b; }
    friend bool operator==(const ImportProblem &a, std::nullopt_t) { return !a.m_text; }

private:
    std::unique_ptr<QString> m_text;
};

// One data row of an import as read: its line in the table read (the header is line 1), its cells in the
// definition's column order (the first is its name), and the first problem found. The record for the server
// is built from the cells only when it is sent (ImportSpec::record).
struct ImportRow
{
    int line = 0;
    ImportCells cells;
    ImportProblem error;

    QString name() const { return cells.at(0); }
    bool valid() const { return !error.has_value(); }
    bool operator==(const ImportRow &) const = default;
};

// The text without white space at either end, as QString::trimmed gives it; most cells have none, and are
// passed on as they are without a call.
inline QString trimmedText(const QString &text)
{
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

// Marks every valid row whose name (trimmed, any case) an earlier valid row already has.
void markRepeatedNames(QList<ImportRow> &rows);

// One row's cells in a definition's column order (a missing cell reads empty), looked up by label.
struct ImportValues
{
    const QStringList &columns;
    const QStringList &cells;

    QString value(const QString &label) const
    {
        for (qsizetype i = 0; i < columns.size() && i < cells.size(); ++i) {
            if (columns.at(i) == label)
                return cells.at(i);
        }
        return {};
    }
};

// What differs between importing parties and importing items.
struct ImportSpec
{
    // Checks the values in a fixed order and throws FormatError with the first problem; fills `record`
    // for the server when it is given.
    using Converter = std::function<void(const ImportValues &values, QJsonObject *record)>;

    QString title;
    QString kind; // "party" or "item"
    QString path; // the endpoint that takes the rows
    QString key; // the list's name in the request body
    QString sampleFileName;
    QStringList columns; // the first is the name column
    CsvTable sampleRows;
    Converter converter; // throws FormatError with the row's first problem

    // One ImportRow per row after the header. Throws FormatError when no header cell names the name column.
    QList<ImportRow> read(const CsvTable &rows) const;
    // One row's cells, in the definition's column order, checked as the row at `line`.
    ImportRow checked(int line, const QStringList &cells) const;
    // The record a valid row sends; empty for a row with a problem.
    QJsonObject record(const ImportRow &row) const;
    // The labels followed by their two sample rows, as CSV.
    QString sampleCsv() const;
};

const ImportSpec &partyImportSpec();
const ImportSpec &itemImportSpec();

// The label's cell, trimmed; throws FormatError "<label> is required" when it is empty.
QString _required(const ImportValues &values, const QString &label);
// The label's cell as a number, none when empty; throws FormatError "<label> "<text>" is not a valid
// number" when it does not read or is negative.
std::optional<double> _number(const ImportValues &values, const QString &label);

} // namespace orvane

// Rows move in memory as plain bytes when a list of them grows.
Q_DECLARE_TYPEINFO(orvane::ImportRow, Q_RELOCATABLE_TYPE);
