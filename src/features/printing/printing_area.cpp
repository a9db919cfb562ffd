/*
 * Owns the repositories that printouts read and a short list of previews found by token. sources()
 * hands out pointers to these members, so the area must outlive every render that uses them.
 */
#include "features/printing/printing_area.h"

#include "shell/app_context.h"

namespace orvane {

PrintingArea::PrintingArea(AppContext &app)
    : invoices(app.client(), app.bus())
    , firm(app.client(), app.bus())
    , files(app.client())
    , parties(app.client(), app.bus())
    , accounting(app.client(), app.bus())
    , payments(app.client(), app.bus())
{ }

PrintSources PrintingArea::sources()
{
    return {&invoices, &firm, &files, &parties, &accounting, &payments};
}

// Tokens count up and are not reused. The fifth call returns "5" and drops the oldest entry, after
// which preview("1") finds nothing.
QString PrintingArea::keepPreview(PdfPreviewSpec spec)
{
    constexpr qsizetype kept = 4;
    const QString token = QString::number(++m_nextPreview);
    m_previews.append({token, std::move(spec)});
    if (m_previews.size() > kept)
        m_previews.removeFirst();
    return token;
}

std::optional<PdfPreviewSpec> PrintingArea::preview(const QString &token) const
{
    for (const auto &[key, spec] : m_previews) {
        if (key == token)
            return spec;
    }
    return std::nullopt;
}

} // namespace orvane
