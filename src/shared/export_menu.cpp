/*
 * A tool button whose menu exports a table to Excel or prints it. Both entries go through choose,
 * which has m_build produce the table at that moment, then either builds a workbook and saves it
 * through the file dialogs or builds a PDF and hands it to the printer function. Problems thrown
 * on the way and those reported later by callbacks end up in the same reportFailure notice.
 */
#include "shared/export_menu.h"

#include "core/api_exception.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/file_io.h"
#include "shared/notices.h"
#include "shared/print_pdf.h"
#include "shared/table_export.h"
#include "shared/table_pdf.h"

#include <QMenu>
#include <QPointer>

namespace orvane {

ExportMenu::ExportMenu(BuildExport buildExport, FileDialogs &dialogs, FirmName firmName, QWidget *parent)
    : QToolButton(parent)
    , m_build(std::move(buildExport))
    , m_dialogs(dialogs)
    , m_firmName(std::move(firmName))
    , m_printer([](QWidget *parent, const QByteArray &pdf, const QString &jobName,
                   std::function<void(const QString &)> onFailed) {
        printPdf(parent, pdf, jobName, std::move(onFailed));
    })
{
    setObjectName(QStringLiteral("exportMenu"));
    setIcon(AppIcons::download(AppColors::body()));
    setIconSize(QSize(18, 18));
    setFixedSize(36, 36);
    setToolTip(QStringLiteral("Export or print this list"));
    setAccessibleName(toolTip());
    AppSurface::set(this, AppSurface::Kind::outlinedMenuButton);
    auto *menu = new QMenu(this);
    menu->addAction(AppIcons::table(AppColors::body()), QStringLiteral("Export to Excel"), this,
                    [this] { choose(QStringLiteral("xlsx")); });
    menu->addAction(AppIcons::printer(AppColors::body()), QStringLiteral("Print"), this,
                    [this] { choose(QStringLiteral("print")); });
    setMenu(menu);
    // A click opens the menu directly; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
}

// Only 1 takes the singular: 0 gives "Exported 0 rows to Excel".
QString ExportMenu::exportedText(int rows)
{
    return QStringLiteral("Exported ") + QString::number(rows)
        + (rows == 1 ? QStringLiteral(" row") : QStringLiteral(" rows")) + QStringLiteral(" to Excel");
}

void ExportMenu::choose(const QString &choice)
{
    // Lets the catch block below tell whether the button was destroyed while the work ran.
    QPointer<ExportMenu> self(this);
    // Anything other than "xlsx" is printed. Declared outside the try so that the failure text can
    // name the right action.
    const bool xlsx = choice == QStringLiteral("xlsx");
    try {
        const TableExport data = m_build();
        if (xlsx) {
            const QByteArray bytes = buildXlsx(data);
            const int rows = static_cast<int>(data.rows.size());
            // Only a file that was written is reported; a cancelled save says nothing.
            saveBytesFile(m_dialogs, this, data.fileBase() + QStringLiteral(".xlsx"), bytes,
                          [this, rows](const ApiResult<void> &written) {
                              if (written)
                                  showSuccess(this, exportedText(rows));
                              else
                                  reportFailure(true, written.message());
                          });
        } else {
            // Without a firm name function the PDF is built with an empty name.
            const QString firm = m_firmName ? m_firmName() : QString();
            const QByteArray pdf = buildTablePdf(data, firm);
            if (m_printer)
                m_printer(this, pdf, data.fileBase(),
                          [this](const QString &problem) { reportFailure(false, problem); });
        }
    } catch (...) {
        // The notice needs this object as its parent, so nothing is reported once it is gone.
        if (!self)
            return;
        QString text;
        try {
            // Throws the current exception again to sort it by type. ApiException is tried first
            // so that its own message() is used rather than what().
            throw;
        } catch (const ApiException &e) {
            text = e.message();
        } catch (const std::exception &e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("unknown error");
        }
        reportFailure(xlsx, text);
    }
}

// With xlsx true and the problem "disk full" the notice reads "Could not export: disk full".
void ExportMenu::reportFailure(bool xlsx, const QString &problem)
{
    showError(this,
              QStringLiteral("Could not ") + (xlsx ? QStringLiteral("export") : QStringLiteral("print"))
                  + QStringLiteral(": ") + problem);
}

} // namespace orvane

#include "moc_export_menu.cpp"
