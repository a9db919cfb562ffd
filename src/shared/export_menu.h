#pragma once

#include <QToolButton>

#include <functional>

namespace orvane {

class FileDialogs;
struct TableExport;

// The "Export or print this list" button: "Export to Excel" saves the rows as a workbook, "Print" hands a
// PDF of them to the print dialog. `buildExport` is asked for the rows each time a choice is picked.
class ExportMenu : public QToolButton
{
    Q_OBJECT

public:
    using BuildExport = std::function<TableExport()>;
    // The signed-in user's firm name, or the empty text when nobody is signed in; read when "Print" is
    // picked.
    using FirmName = std::function<QString()>;
    // Opens the print dialog for a finished PDF (see printPdf): may throw before it opens, reports a later
    // failure through `onFailed`.
    using Printer = std::function<void(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                                       std::function<void(const QString &problem)> onFailed)>;

    ExportMenu(BuildExport buildExport, FileDialogs &dialogs, FirmName firmName, QWidget *parent = nullptr);

    void setPrinter(Printer printer) { m_printer = std::move(printer); }

    // What picking a choice does ("xlsx" or "print").
    void choose(const QString &choice);

    // "Exported 1 row to Excel", "Exported 12 rows to Excel".
    static QString exportedText(int rows);

private:
    void reportFailure(bool xlsx, const QString &problem);

    BuildExport m_build;
    FileDialogs &m_dialogs;
    FirmName m_firmName;
    Printer m_printer;
};

} // namespace orvane
