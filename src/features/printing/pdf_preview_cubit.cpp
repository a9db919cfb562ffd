/*
 * Drives the preview's state: a load shows a loading state, runs the injected renderer inside the
 * cubit's own request scope, and ends in success with bytes or failure with a message. Layout
 * changes go through the same load, and a generation counter discards superseded renders.
 */
#include "features/printing/pdf_preview_cubit.h"

#include "core/api_result.h"

namespace orvane {

namespace {

PdfPreviewState loadingState(std::optional<QString> layout)
{
    // Starts from a blank state, so old bytes, errors and print progress vanish.
    PdfPreviewState s;
    s.status = LoadStatus::loading;
    s.layout = std::move(layout);
    return s;
}

} // namespace

PdfPreviewCubit::PdfPreviewCubit(Renderer renderer, std::optional<QString> layout, QObject *parent)
    : Cubit(loadingState(std::move(layout)), parent)
    , m_renderer(std::move(renderer))
{ }

QCoro::Task<> PdfPreviewCubit::load()
{
    auto self = selfAs<PdfPreviewCubit>();
    const std::optional<QString> layout = state().layout;
    // Two loads of one layout get numbers 1 and 2; if 1 finishes last, it no longer matches and is
    // dropped.
    const quint64 generation = ++m_generation;
    emit(loadingState(layout));
    auto start = [this, layout] {
        RequestScope::Enter in(&requests());
        return m_renderer(layout);
    };
    auto pending = attempt(start);
    ApiResult<RenderedPdf> result = co_await std::move(pending);
    // Only the newest render of the layout still chosen is shown.
    if (isClosed() || generation != m_generation || state().layout != layout)
        co_return;
    PdfPreviewState next;
    next.layout = layout;
    if (result) {
        next.status = LoadStatus::success;
        next.bytes = result->bytes;
        next.fileName = result->fileName;
        next.pages = result->pages;
    } else {
        next.status = LoadStatus::failure;
        next.error = result.message();
    }
    emit(std::move(next));
}

QCoro::Task<> PdfPreviewCubit::layoutChanged(QString layout)
{
    if (state().layout == layout)
        co_return;
    auto self = selfAs<PdfPreviewCubit>();
    // Must precede load(), which reads the layout from the state.
    emit(loadingState(layout));
    co_await load();
}

void PdfPreviewCubit::printProgress(std::optional<std::pair<int, int>> printing)
{
    // Copies the state, so the pages stay shown while progress changes.
    PdfPreviewState next = state();
    next.printing = printing;
    emit(std::move(next));
}

} // namespace orvane

#include "moc_pdf_preview_cubit.cpp"
