/*
 * Builds a page with one button that loads the items and offers them as a CSV file. A click runs
 * _export, which asks the repository for the list and, when the answer arrives, either shows the
 * error or passes the converted text on to be saved. The repository and the dialogs are held as
 * plain pointers, so both must outlive the screen.
 */
#include "features/import/export_items_screen.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"
#include "features/import/items_csv.h"
#include "features/import/save_csv.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"
#include "shared/titled_page.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroCore>

using namespace Qt::StringLiterals;

namespace orvane {

ExportItemsScreen::ExportItemsScreen(ItemsRepository &items, FileDialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_items(&items)
    , m_dialogs(&dialogs)
{
    auto *card = new QFrame;
    card->setObjectName(u"exportCard"_s);
    AppSurface::set(card, AppSurface::Kind::smallCard);
    auto *layout = new QVBoxLayout(card);
    auto *text = new QLabel(
        u"Download all your products and services as a CSV file that opens in Excel or Google Sheets."_s);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *hint = new QLabel(u"The \"Opening Stock\" column holds each item's current stock."_s);
    AppText::setRole(hint, AppText::Role::muted);
    layout->addWidget(hint);
    auto *exportButton = new QPushButton(AppIcons::download(Qt::white), u"Export Items"_s);
    exportButton->setAccessibleName(u"Export Items"_s);
    AppButtons::apply(exportButton, AppButtons::Style::filled);
    layout->addWidget(exportButton, 0, Qt::AlignLeft);
    connect(exportButton, &QPushButton::clicked, this, &ExportItemsScreen::_export);

    auto *page = new TitledPage(u"Export Items"_s, std::nullopt, {}, {card}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    setFocusProxy(exportButton);
    // Runs once control is back in the event loop, after the constructor's caller has had a chance
    // to place the screen. The button is the context object, so the call is dropped if it is
    // destroyed first.
    QTimer::singleShot(0, exportButton, [exportButton] { exportButton->setFocus(); });
}

void ExportItemsScreen::_export()
{
    // With the screen as context, an answer that arrives after it is destroyed is not delivered,
    // so the captured pointer stays valid inside.
    QCoro::connect(attempt(m_items->list(u"all"_s)), this, [this](const ApiResult<QList<Item>> &items) {
        if (!items) {
            showError(this, items.error());
            return;
        }
        _saveCsv(*m_dialogs, this, u"items.csv"_s, itemsCsv(*items));
    });
}

} // namespace orvane

#include "moc_export_items_screen.cpp"
