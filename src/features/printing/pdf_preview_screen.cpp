/*
 * Builds the preview page and keeps it in step with its cubit. The constructor creates the
 * widgets, binds render() to the state and starts the first load; from then on, buttons, menu and
 * shortcuts call the cubit or the router, and changes come back through render(), which picks the
 * loading, failure or pages view. New bytes get a fresh buffer, document and view, because these
 * three depend on one another. Printing reports its progress into the cubit's state rather than to
 * widgets. The page also defines its own Tab order and leaves through queued router calls.
 */
#include "features/printing/pdf_preview_screen.h"

#include "features/printing/direct_print_button.h"
#include "features/printing/pdf/print_render.h"

#include "core/api_result.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/routing/router.h"
#include "shared/app_icons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/file_io.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/print_pdf.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

// The cubit is built from m_spec, not from the parameter, which has already been moved from; this
// relies on m_spec being declared before m_cubit. The body ends with binding and loading because
// render() touches the widgets created before it.
PdfPreviewScreen::PdfPreviewScreen(PdfPreviewSpec spec, Router &router, FileDialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_router(&router)
    , m_dialogs(&dialogs)
    , m_cubit(std::make_shared<PdfPreviewCubit>(m_spec.render, m_spec.initialLayout))
{
    setObjectName(QStringLiteral("pdfPreview"));
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar: close, title, then the receipt printer, the layout menu and Edit.
    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 8, 6);
    m_close = new QToolButton;
    m_close->setIcon(AppIcons::named(QStringLiteral("close")));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &PdfPreviewScreen::close);
    barRow->addWidget(m_close);
    auto *title = new QLabel(m_spec.title);
    title->setObjectName(QStringLiteral("pageTitle"));
    AppText::setRole(title, AppText::Role::title);
    barRow->addWidget(title, 1);
    // All three are needed: the byte source, the layout it belongs to and the store the button is
    // built with. Otherwise m_receipt stays null, which later code checks for.
    if (m_spec.receiptBytes && m_spec.receiptLayout && m_spec.secrets) {
        m_receipt = new DirectPrintButton(*m_spec.secrets, m_spec.receiptBytes);
        // Hidden until render() has compared the chosen layout with the receipt layout.
        m_receipt->setVisible(false);
        barRow->addWidget(m_receipt);
    }
    if (!m_spec.layouts.isEmpty()) {
        m_layouts = new QComboBox;
        m_layouts->setAccessibleName(QStringLiteral("Layout"));
        m_layouts->setPlaceholderText(QStringLiteral("Layout"));
        m_layouts->setFrame(false);
        // The key travels as item data; both the handler below and render() identify a layout by
        // it, never by its label.
        for (const auto &[key, label] : m_spec.layouts)
            m_layouts->addItem(AppIcons::named(QStringLiteral("style")), label, key);
        // activated fires only when the user picks an entry. The setCurrentIndex call in render()
        // does not trigger it, so showing a state cannot start another render.
        connect(m_layouts, &QComboBox::activated, this, [this](int index) {
            const QString key = m_layouts->itemData(index).toString();
            auto task = m_cubit->layoutChanged(key);
        });
        barRow->addWidget(m_layouts);
        barRow->addSpacing(8);
    }
    if (m_spec.editPath) {
        m_edit = new QPushButton(AppIcons::named(QStringLiteral("edit")), QStringLiteral("Edit"));
        m_edit->setFlat(true);
        m_edit->setAccessibleName(QStringLiteral("Edit"));
        connect(m_edit, &QPushButton::clicked, this, &PdfPreviewScreen::edit);
        barRow->addWidget(m_edit);
        barRow->addSpacing(8);
    }
    column->addWidget(bar);

    m_body = new QStackedWidget;
    m_loading = new LoadingView;
    m_body->addWidget(m_loading);

    // The pages, with Print and Save above them.
    m_pages = new QWidget;
    auto *pagesColumn = new QVBoxLayout(m_pages);
    pagesColumn->setContentsMargins(0, 0, 0, 0);
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(8, 4, 8, 4);
    m_print = new QPushButton(AppIcons::printer(), QStringLiteral("Print"));
    m_print->setAccessibleName(QStringLiteral("Print"));
    connect(m_print, &QPushButton::clicked, this, &PdfPreviewScreen::print);
    m_save = new QPushButton(AppIcons::named(QStringLiteral("save_alt")), QStringLiteral("Save a copy"));
    m_save->setAccessibleName(QStringLiteral("Save a copy"));
    connect(m_save, &QPushButton::clicked, this, &PdfPreviewScreen::saveCopy);
    // While a printout that draws its own pages goes to the printer: how far it has come.
    m_printing = new QLabel;
    m_printing->setObjectName(QStringLiteral("printing"));
    AppText::setRole(m_printing, AppText::Role::muted);
    m_printing->hide();
    actions->addWidget(m_print);
    actions->addWidget(m_save);
    actions->addWidget(m_printing);
    actions->addStretch(1);
    pagesColumn->addLayout(actions);
    // Buffer and document stay empty until the first successful render fills them. The document
    // reads from the buffer, so the two are replaced together.
    m_buffer = new QBuffer(this);
    m_document = new QPdfDocument(this);
    m_view = pagesView(m_document);
    pagesColumn->addWidget(m_view, 1);
    m_body->addWidget(m_pages);
    column->addWidget(m_body, 1);

    KeyboardScope::Handlers handlers {
        {AppCommand::print,
         [this] {
             print();
         }},
        {AppCommand::cancel,
         [this] {
             close();
         }},
        {AppCommand::refresh,
         [this] {
             auto task = m_cubit->load();
         }},
    };
    if (m_spec.editPath)
        handlers.insert(AppCommand::edit, [this] { edit(); });
    // Removing the handler leaves the refresh command with nothing to run for a preview whose
    // content cannot change.
    if (!m_spec.reloads)
        handlers.remove(AppCommand::refresh);
    auto *scope = new KeyboardScope(m_spec.title, handlers, page, this);
    // Printing waits for the pages.
    scope->setAvailableWhen({AppCommand::print}, [this] {
        // The same test print() makes. A printout already under way is not covered here; print()
        // turns that case away itself.
        const PdfPreviewState &s = m_cubit->state();
        return s.status == LoadStatus::success && s.bytes;
    });
    scope->setAutofocus(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);

    m_cubit.bind(this, &PdfPreviewScreen::render);
    // Shows the cubit's initial loading state straight away, before the first load reports
    // anything.
    render(m_cubit->state());
    auto task = m_cubit->load();
}

PdfPreviewScreen::~PdfPreviewScreen()
{
    // The view lets go of the document before the document goes.
    m_view->setDocument(nullptr);
}

// Brings every state-dependent widget in line with the given state. It runs for progress updates
// too, so it must be cheap to repeat and must not reload pages that have not changed.
void PdfPreviewScreen::render(const PdfPreviewState &state)
{
    if (m_layouts) {
        // With no layout chosen, or one the menu does not list, the index stays -1 and the combo
        // box shows its placeholder.
        int index = -1;
        for (int i = 0; i < m_layouts->count(); ++i) {
            if (state.layout && m_layouts->itemData(i).toString() == *state.layout)
                index = i;
        }
        m_layouts->setCurrentIndex(index);
    }
    // Success alone is not enough: without bytes there is nothing to print or save, and the
    // loading view stays up.
    const bool ready = state.status == LoadStatus::success && state.bytes;
    // Depends on the layout alone, not on ready, because the receipt stream does not come from the
    // PDF.
    if (m_receipt)
        m_receipt->setVisible(state.layout == m_spec.receiptLayout);
    // Print is blocked while a printout is running, whereas Save only needs the bytes.
    m_print->setEnabled(ready && !state.printing);
    m_save->setEnabled(ready);
    if (state.printing) {
        const auto [printed, pages] = *state.printing;
        // The count is of finished pages, so 2 of 5 reads "Printing page 3 of 5", and 5 of 5 reads
        // "Sent 5 pages to the printer".
        m_printing->setText(printed < pages
                                ? QStringLiteral("Printing page %1 of %2…").arg(printed + 1).arg(pages)
                                : QStringLiteral("Sent %1 pages to the printer").arg(pages));
    }
    m_printing->setVisible(bool(state.printing));
    if (state.status == LoadStatus::failure) {
        // A new failure gets a new widget with its own message. The old one goes through
        // deleteLater because this may run inside its own Retry click, when a render fails at
        // once.
        if (m_failure) {
            m_body->removeWidget(m_failure);
            m_failure->deleteLater();
        }
        const QString message = state.error.value_or(QStringLiteral("Could not load"));
        m_failure = new ErrorRetry(message, [this] { auto task = m_cubit->load(); });
        m_body->addWidget(m_failure);
        m_body->setCurrentWidget(m_failure);
        return;
    }
    if (!ready) {
        m_body->setCurrentWidget(m_loading); // the previous pages are not kept on screen
        return;
    }
    // Progress updates carry the same bytes and skip this block, so the document is not loaded
    // again and the reader keeps their place.
    if (m_shown != state.bytes) {
        // The first printout uses the empty document made in the constructor; later ones need a
        // replacement.
        if (m_shown)
            replacePages();
        m_shown = state.bytes;
        // Order matters: QBuffer ignores setData while it is open, and the document needs a device
        // that is already open for reading. The buffer is closed here because it is either unused
        // or newly made by replacePages().
        m_buffer->setData(*state.bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_document->load(m_buffer);
    }
    m_body->setCurrentWidget(m_pages);
}

// Shared by the constructor and replacePages(), so a replacement view has the same zoom, page mode
// and focus look as the first.
QPdfView *PdfPreviewScreen::pagesView(QPdfDocument *document)
{
    auto *view = new QPdfView;
    view->setAccessibleName(QStringLiteral("Pages"));
    // A Tab stop (the arrows and Page Up and Down scroll the pages): it shows the focus ring there.
    AppSurface::set(view, AppSurface::Kind::focusPane);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::Custom);
    view->setZoomFactor(1.0);
    view->setDocument(document);
    return view;
}

void PdfPreviewScreen::replacePages()
{
    // A new document gets a view of its own: the view renders its pages on a thread, and a page of the
    // document before, finished after the new one was loaded, would be kept and shown as the new one's.
    QPdfView *old = m_view;
    // Read before the old view is hidden, since hiding a widget takes its focus away. The new view
    // gets the focus back at the end, so keyboard scrolling carries on.
    const bool focused = old->hasFocus();
    // The view is detached before its document is scheduled for deletion, the same order the
    // destructor keeps.
    old->setDocument(nullptr);
    m_document->deleteLater();
    m_buffer->deleteLater();
    m_buffer = new QBuffer(this);
    m_document = new QPdfDocument(this);
    m_view = pagesView(m_document);
    delete m_pages->layout()->replaceWidget(old, m_view); // the layout hands back the old view's item
    old->hide();
    old->deleteLater();
    if (focused)
        m_view->setFocus(Qt::OtherFocusReason);
}

// Reached from both the button and the shortcut, so it checks the state itself instead of relying
// on the button being disabled.
void PdfPreviewScreen::print()
{
    const PdfPreviewState &s = m_cubit->state();
    if (s.status != LoadStatus::success || !s.bytes)
        return;
    if (s.printing)
        return; // one printout at a time
    // Problems can surface in two ways: through this callback, or as an exception that attemptNow
    // turns into a result checked at the end. Both show the same wording.
    const auto failed = [this](const QString &problem) {
        showError(this, QStringLiteral("Could not print: ") + problem);
    };
    const ApiResult<void> opened = attemptNow([&] {
        // Without a page source the PDF bytes are all there is to print, and no progress is
        // reported.
        if (!s.pages) {
            printPdf(this, *s.bytes, s.fileName, failed);
            return;
        }
        // The pages are drawn on a worker; the holder hears how far they have come.
        std::weak_ptr<PdfPreviewCubit> weak = m_cubit.shared();
        // The callbacks hold the cubit weakly, so a printout that outlasts the page neither keeps
        // the cubit alive nor reaches a destroyed one; its reports are simply ignored.
        PrintProgress progress;
        progress.progress = [weak](int printed, int pages) {
            if (auto cubit = weak.lock())
                cubit->printProgress(std::make_pair(printed, pages));
        };
        progress.finished = [weak] {
            // Clearing the progress hides the note and enables Print again through render().
            if (auto cubit = weak.lock())
                cubit->printProgress(std::nullopt);
        };
        printPdf(this, *s.bytes, s.fileName, failed, s.pages, std::move(progress));
    });
    if (!opened)
        showError(this, QStringLiteral("Could not print: ") + opened.message());
}

void PdfPreviewScreen::saveCopy()
{
    const PdfPreviewState &s = m_cubit->state();
    if (s.status != LoadStatus::success || !s.bytes)
        return;
    // The outcome arrives in a callback, which shows either a short notice or the result's own
    // message.
    saveBytesFile(*m_dialogs, this, s.fileName, *s.bytes, [this](ApiResult<void> result) {
        if (result)
            showSuccess(this, QStringLiteral("Saved"));
        else
            showError(this, result.message());
    });
}

QList<QWidget *> PdfPreviewScreen::tabStops() const
{
    // Close, then what the page is for (Print and Save a copy, or Retry), then the bar's layout menu and
    // Edit, and the pages last.
    QList<QWidget *> stops;
    if (canTabTo(m_close))
        stops << m_close;
    // Only the stack's visible page is searched, so hidden Print buttons or an old Retry are not
    // offered. The pages view is held back here because it comes last.
    if (QWidget *shown = m_body->currentWidget()) {
        QList<QWidget *> below;
        for (QWidget *w : shown->findChildren<QWidget *>()) {
            if (w != m_view && canTabTo(w))
                below << w;
        }
        sortInReadingOrder(below, shown);
        stops << below;
    }
    // The stop is the button inside the receipt widget, not the widget itself. This entry, the
    // layout menu and Edit can each be null, so canTabTo is called with null here.
    QWidget *receipt = m_receipt ? m_receipt->button() : nullptr;
    for (QWidget *w : QList<QWidget *> {receipt, m_layouts, m_edit}) {
        if (canTabTo(w))
            stops << w;
    }
    if (m_body->currentWidget() == m_pages && canTabTo(m_view))
        stops << m_view;
    return stops;
}

// Moves the focus along tabStops(), rebuilt on each key press so that it matches what is visible
// now, and wraps around at both ends.
bool PdfPreviewScreen::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = tabStops();
    QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && focus; ++i) {
        // Focus inside a composite control counts as being on that stop, so Tab leaves the whole
        // control.
        if (stops.at(i) == focus || stops.at(i)->isAncestorOf(focus))
            at = i;
    }
    // With the focus on none of the stops, or nowhere, Qt's normal focus chain decides.
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    // Adding size - 1 steps back without going negative. With 5 stops, back from 0 gives 4 % 5 =
    // 4, and forward from 4 gives 5 % 5 = 0. The list cannot be empty here, as at was found in it.
    const qsizetype to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PdfPreviewScreen::close()
{
    // After this step: the router deletes this page when it leaves it.
    QMetaObject::invokeMethod(
        m_router,
        [router = m_router, back = m_spec.backPath] {
            // Works on captured copies of the router pointer and path, because the page may be
            // gone by the time this runs. A preview opened with no earlier page goes to backPath
            // instead.
            if (router->canPop())
                router->pop();
            else
                router->go(back);
        },
        Qt::QueuedConnection);
}

void PdfPreviewScreen::edit()
{
    // The edit path is dereferenced in the capture below, so it has to exist by then.
    if (!m_spec.editPath)
        return;
    QMetaObject::invokeMethod(
        m_router,
        [router = m_router, path = *m_spec.editPath] {
            // The editor takes the preview's place: going back from it does not return here.
            if (router->canPop()) {
                // Popping first turns a history of list, preview into list, editor. With nothing
                // to pop, go() leads to the editor directly.
                router->pop();
                router->push(path);
            } else {
                router->go(path);
            }
        },
        Qt::QueuedConnection);
}

} // namespace orvane

#include "moc_pdf_preview_screen.cpp"
