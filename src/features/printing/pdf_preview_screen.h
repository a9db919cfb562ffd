#pragma once

#include "features/printing/pdf_preview_cubit.h"
#include "features/printing/thermal/direct_print_cubit.h"
#include "shared/bound_holder.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QBuffer;
class QComboBox;
class QPdfDocument;
class QPdfView;
class QStackedWidget;
class QToolButton;
class QPushButton;
class QLabel;

namespace orvane {

class DirectPrintButton;
class FileDialogs;
class Router;
class SecureStore;

// What a preview shows and where its buttons lead.
struct PdfPreviewSpec
{
    QString title;
    QString backPath; // where Close goes when there is no earlier page
    std::optional<QString> editPath; // none: no Edit button
    PdfPreviewCubit::Renderer render; // given the chosen layout (none when there are no choices)
    QList<std::pair<QString, QString>> layouts; // (key, label); empty: no Layout menu
    std::optional<QString> initialLayout;
    // The receipt-printer stream for the chosen options; with a secure store to remember the printer in,
    // the app bar offers "Print to Receipt Printer" whenever `receiptLayout` is the chosen layout (also
    // while it renders and after a failed render).
    DirectPrintCubit::BytesFor receiptBytes;
    std::optional<QString> receiptLayout;
    SecureStore *secrets = nullptr;
    // Whether loading again can show something else (not for a preview that is no longer open).
    bool reloads = true;
};

// The one page on which a printable document is looked at, printed through the system's print dialog and
// saved as a copy. It renders through its holder and re-renders when another layout is picked.
class PdfPreviewScreen : public QWidget
{
    Q_OBJECT

public:
    PdfPreviewScreen(PdfPreviewSpec spec, Router &router, FileDialogs &dialogs, QWidget *parent = nullptr);
    ~PdfPreviewScreen() override;

    PdfPreviewCubit &cubit() const { return *m_cubit; }
    QComboBox *layoutMenu() const { return m_layouts; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *printingNote() const { return m_printing; }
    QPushButton *editButton() const { return m_edit; }
    QToolButton *closeButton() const { return m_close; }
    DirectPrintButton *receiptButton() const { return m_receipt; }
    QPdfView *view() const { return m_view; }
    QPdfDocument *document() const { return m_document; }

    void print();
    void saveCopy();
    void close();

protected:
    // Tab and Shift+Tab walk the controls as they stand on the screen, whatever order the window's focus
    // chain holds: the bar left to right (close, receipt printer, layout, Edit), then the actions and the
    // pages.
    bool focusNextPrevChild(bool next) override;
    void edit();

private:
    QList<QWidget *> tabStops() const;

    void render(const PdfPreviewState &state);

    PdfPreviewSpec m_spec;
    Router *m_router;
    FileDialogs *m_dialogs;
    BoundHolder<PdfPreviewCubit> m_cubit;
    QToolButton *m_close;
    QComboBox *m_layouts = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_print;
    QPushButton *m_save;
    QLabel *m_printing;
    DirectPrintButton *m_receipt = nullptr;
    QStackedWidget *m_body;
    QWidget *m_loading;
    QWidget *m_failure = nullptr;
    QWidget *m_pages;
    QPdfView *m_view;
    QPdfDocument *m_document;
    QBuffer *m_buffer;
    std::optional<QByteArray> m_shown;
};

} // namespace orvane
