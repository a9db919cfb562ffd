/*
 * Turns icon names into QIcons by drawing glyphs of a bundled icon font. A name is looked up in
 * codePoints, and glyph then chooses between two kinds of icon: with a valid colour, a fixed
 * picture; without one, an AccentGlyphEngine that asks for the accent at each drawing. Both draw
 * through glyphPixmap and depend on the font family, which is loaded once on first use. An unknown
 * name or a font that did not load gives an empty icon, not an error.
 */
#include "shared/app_icons.h"

#include "shared/design/app_colors.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

// Stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace orvane {

namespace {

// The code points of the glyphs the kit uses, by the icon set's own names.
const QMap<QString, char32_t> &codePoints()
{
    // Built on the first call. QMap sorts by key, so the order of the entries here does not
    // matter. The values lie in Unicode's private use area and mean these pictures only in the
    // icon font.
    static const QMap<QString, char32_t> points {
        {QStringLiteral("account_balance"), 0xe84f},
        {QStringLiteral("account_balance_wallet"), 0xe850},
        {QStringLiteral("account_tree"), 0xe97a},
        {QStringLiteral("add"), 0xe145},
        {QStringLiteral("apartment"), 0xea40},
        {QStringLiteral("arrow_back"), 0xe5c4},
        {QStringLiteral("attach_file"), 0xe226},
        {QStringLiteral("attach_money"), 0xe227},
        {QStringLiteral("arrow_downward"), 0xe5db},
        {QStringLiteral("arrow_upward"), 0xe5d8},
        {QStringLiteral("backup"), 0xe864},
        {QStringLiteral("bar_chart"), 0xe26b},
        {QStringLiteral("bluetooth"), 0xe1a7},
        {QStringLiteral("bluetooth_connected"), 0xe1a8},
        {QStringLiteral("bluetooth_searching"), 0xe1aa},
        {QStringLiteral("build"), 0xe869},
        {QStringLiteral("calendar_today"), 0xe935},
        {QStringLiteral("category"), 0xe574},
        {QStringLiteral("chat"), 0xe0b7},
        {QStringLiteral("book"), 0xe865},
        {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("check_circle"), 0xe86c},
        {QStringLiteral("checklist"), 0xe6b1},
        {QStringLiteral("chevron_right"), 0xe5cc},
        {QStringLiteral("close"), 0xe5cd},
        {QStringLiteral("cloud_done"), 0xe2bf},
        {QStringLiteral("cloud_off"), 0xe2c1},
        {QStringLiteral("content_copy"), 0xe14d},
        {QStringLiteral("currency_exchange"), 0xeb70},
        {QStringLiteral("delete"), 0xe872},
        {QStringLiteral("design_services"), 0xf10a},
        {QStringLiteral("download"), 0xf090},
        {QStringLiteral("edit"), 0xe3c9},
        {QStringLiteral("error"), 0xe000},
        {QStringLiteral("error_outline"), 0xe001},
        {QStringLiteral("expand_less"), 0xe5ce},
        {QStringLiteral("expand_more"), 0xe5cf},
        {QStringLiteral("folder"), 0xe2c7},
        {QStringLiteral("history"), 0xe889},
        {QStringLiteral("home"), 0xe88a},
        {QStringLiteral("hub"), 0xe9f4},
        {QStringLiteral("image"), 0xe3f4},
        {QStringLiteral("inbox"), 0xe156},
        {QStringLiteral("inventory_2"), 0xe1a1},
        {QStringLiteral("location_off"), 0xe0c7},
        {QStringLiteral("keyboard"), 0xe312},
        {QStringLiteral("lock"), 0xe897},
        {QStringLiteral("lock_clock"), 0xef57},
        {QStringLiteral("lock_open"), 0xe898},
        {QStringLiteral("logout"), 0xe9ba},
        {QStringLiteral("mail"), 0xe158},
        {QStringLiteral("menu"), 0xe5d2},
        {QStringLiteral("menu_book"), 0xea19},
        {QStringLiteral("menu_open"), 0xe9bd},
        {QStringLiteral("miscellaneous_services"), 0xf10c},
        {QStringLiteral("more_vert"), 0xe5d4},
        {QStringLiteral("my_location"), 0xe55c},
        {QStringLiteral("notifications"), 0xe7f4},
        {QStringLiteral("notifications_off"), 0xe7f6},
        {QStringLiteral("open_with"), 0xe89f},
        {QStringLiteral("pan_tool"), 0xe925},
        {QStringLiteral("payments"), 0xef63},
        {QStringLiteral("people"), 0xe7fb},
        {QStringLiteral("person"), 0xe7fd},
        {QStringLiteral("picture_as_pdf"), 0xe415},
        {QStringLiteral("pie_chart"), 0xe6c4},
        {QStringLiteral("place"), 0xe55f},
        {QStringLiteral("play_arrow"), 0xe037},
        {QStringLiteral("print"), 0xe8ad},
        {QStringLiteral("qr_code"), 0xef6b},
        {QStringLiteral("radio_button_unchecked"), 0xe836},
        {QStringLiteral("receipt"), 0xe8b0},
        {QStringLiteral("receipt_long"), 0xef6e},
        {QStringLiteral("refresh"), 0xe5d5},
        {QStringLiteral("schedule"), 0xe8b5},
        {QStringLiteral("school"), 0xe80c},
        {QStringLiteral("search"), 0xe8b6},
        {QStringLiteral("search_off"), 0xea76},
        {QStringLiteral("send"), 0xe163},
        {QStringLiteral("settings"), 0xe8b8},
        {QStringLiteral("shopping_cart"), 0xe8cc},
        {QStringLiteral("storefront"), 0xea12},
        {QStringLiteral("forum"), 0xe0bf},
        {QStringLiteral("open_in_new"), 0xe89e},
        {QStringLiteral("sms"), 0xe625},
        {QStringLiteral("show_chart"), 0xe6e1},
        {QStringLiteral("swap_horiz"), 0xe8d4},
        {QStringLiteral("save_alt"), 0xe171},
        {QStringLiteral("style"), 0xe41d},
        {QStringLiteral("sync"), 0xe627},
        {QStringLiteral("sync_problem"), 0xe629},
        {QStringLiteral("table_chart"), 0xe265},
        {QStringLiteral("thumb_up"), 0xe8dc},
        {QStringLiteral("trip_origin"), 0xe57b},
        {QStringLiteral("tune"), 0xe429},
        {QStringLiteral("touch_app"), 0xe913},
        {QStringLiteral("undo"), 0xe166},
        {QStringLiteral("view_week"), 0xe8f3},
        {QStringLiteral("visibility"), 0xe8f4},
        {QStringLiteral("visibility_off"), 0xe8f5},
        {QStringLiteral("warehouse"), 0xebb8},
        {QStringLiteral("warning"), 0xe002},
    };
    return points;
}

QString loadFamily()
{
    // The resources must be registered before the ":/icons" path below is opened, or the file may
    // not be found when they come from a static library.
    initIconResources();
    QFile file(QStringLiteral(":/icons/MaterialIcons-Regular.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    // A negative id means the font was refused. The list is then empty and value(0) gives an empty
    // string, the same answer as for a file that did not open.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    return families.value(0);
}

// One glyph drawn at 48 device pixels; the icon scales it for smaller uses.
QPixmap glyphPixmap(char32_t point, const QColor &color)
{
    const QString family = AppIcons::fontFamily();
    if (family.isEmpty())
        return {};
    QPixmap pm(48, 48);
    // A new pixmap has undefined content, so it is cleared before the glyph is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(family);
    font.setPixelSize(48);
    // Keeps Qt from taking a glyph the font lacks from some other font, which would show an
    // unrelated sign.
    font.setStyleStrategy(QFont::NoFontMerging);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QString::fromUcs4(&point, 1));
    // Ends the painting before the pixmap is handed out; the painter would otherwise still be
    // active on it.
    p.end();
    return pm;
}

// A glyph in the accent, read each time the icon is drawn, so icons already on screen take a new accent.
class AccentGlyphEngine : public QIconEngine
{
public:
    explicit AccentGlyphEngine(char32_t point)
        : m_point(point)
    { }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // The accent is part of the cache key, so after a change the next drawing misses the old
        // entry and makes a new picture. The on/off state is left out because it does not affect
        // the drawing.
        const QColor accent = AppColors::primary();
        const QString key = QStringLiteral("orvane-accent-glyph:%1:%2:%3x%4:%5")
                                .arg(uint(m_point))
                                .arg(accent.rgba())
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        pm = glyphPixmap(m_point, accent);
        // Neither case is cached: without a font there is no picture, and for an empty size the
        // glyph is returned at its full 48 pixels.
        if (pm.isNull() || size.isEmpty())
            return pm;
        // Only ever shrinks. A request for 20x20 gives 20x20, one for 100x30 is bounded to 48x30
        // and gives 30x30 as the glyph stays square, and one for 64x64 leaves the 48 pixel picture
        // as it is.
        if (size.width() < pm.width() || size.height() < pm.height())
            pm = pm.scaled(size.boundedTo(pm.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Disabled and selected looks as the style makes them for any picture icon.
        if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!generated.isNull())
                pm = generated;
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is in logical units and the glyph in device pixels. At ratio 2, a 20x20
        // rectangle asks for 40x40 pixels and shows them at 20x20. A 40x40 one asks for 80x80 but
        // gets 48x48, shown at 24x24 and not stretched.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        // The pixmap may share its data with the cache entry. Setting the ratio detaches this
        // copy, so the cached one keeps its own.
        pm.setDevicePixelRatio(ratio);
        const QSize shown = pm.size() / ratio;
        painter->drawPixmap(QRect(rect.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), pm);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Matches the size at which glyphs are drawn, so no more is promised than pixmap can
        // deliver: 120x20 becomes 48x20.
        return size.boundedTo(QSize(48, 48));
    }

    QString key() const override { return QStringLiteral("orvane-accent-glyph"); }
    // The code point is all the engine holds, so a new engine made from it is a full copy. The
    // caller owns it.
    QIconEngine *clone() const override { return new AccentGlyphEngine(m_point); }

private:
    char32_t m_point;
};

// A glyph in the given colour, or in the accent of the moment when none is given.
QIcon glyph(char32_t point, const QColor &color)
{
    // Tested first so that a missing font gives a null QIcon; an icon with an engine would not
    // count as null and would draw nothing.
    if (AppIcons::fontFamily().isEmpty())
        return {};
    // An invalid colour, such as a default QColor, asks for the accent. The QIcon takes ownership
    // of the engine.
    if (!color.isValid())
        return QIcon(new AccentGlyphEngine(point));
    // The colour is drawn into the picture here, so this icon does not follow a later change of
    // accent.
    return QIcon(glyphPixmap(point, color));
}

} // namespace

QString AppIcons::fontFamily()
{
    // Loaded on the first call and kept for the run, so the font is registered once. An empty
    // result is kept too: a failed load is not tried again.
    static const QString family = loadFamily();
    return family;
}

QIcon AppIcons::named(const QString &name, const QColor &color)
{
    // constFind adds nothing to the table. An unknown name ends in a null icon, so a misspelt one
    // shows up only as a missing picture.
    const auto it = codePoints().constFind(name);
    return it == codePoints().constEnd() ? QIcon() : glyph(*it, color);
}

QStringList AppIcons::names()
{
    // Comes out in alphabetical order, since the table is a QMap.
    return codePoints().keys();
}

// This and the functions below only fix a glyph name and pass the colour on, so an invalid colour
// follows the accent here as well. Each literal must be a key of codePoints; the compiler does not
// notice one that is not.
QIcon AppIcons::cloudOff(const QColor &color)
{
    return named(QStringLiteral("cloud_off"), color);
}

QIcon AppIcons::cloudDone(const QColor &color)
{
    return named(QStringLiteral("cloud_done"), color);
}

QIcon AppIcons::search(const QColor &color)
{
    return named(QStringLiteral("search"), color);
}

QIcon AppIcons::searchOff(const QColor &color)
{
    return named(QStringLiteral("search_off"), color);
}

QIcon AppIcons::calendar(const QColor &color)
{
    return named(QStringLiteral("calendar_today"), color);
}

QIcon AppIcons::download(const QColor &color)
{
    return named(QStringLiteral("download"), color);
}

QIcon AppIcons::table(const QColor &color)
{
    return named(QStringLiteral("table_chart"), color);
}

QIcon AppIcons::printer(const QColor &color)
{
    return named(QStringLiteral("print"), color);
}

QIcon AppIcons::sync(const QColor &color)
{
    return named(QStringLiteral("sync"), color);
}

QIcon AppIcons::syncProblem(const QColor &color)
{
    return named(QStringLiteral("sync_problem"), color);
}

// The glyph is called "schedule" in the table, which has no "clock" entry.
QIcon AppIcons::clock(const QColor &color)
{
    return named(QStringLiteral("schedule"), color);
}

// The table also holds a plain "error" glyph; this function draws the outlined one, and the other
// is reached through named.
QIcon AppIcons::error(const QColor &color)
{
    return named(QStringLiteral("error_outline"), color);
}

QIcon AppIcons::arrowUp(const QColor &color)
{
    return named(QStringLiteral("arrow_upward"), color);
}

QIcon AppIcons::arrowDown(const QColor &color)
{
    return named(QStringLiteral("arrow_downward"), color);
}

// Not a picture of its own: it draws the same glyph as named("receipt_long"), so changing that
// entry changes the logo too.
QIcon AppIcons::logo(const QColor &color)
{
    return named(QStringLiteral("receipt_long"), color);
}

QIcon AppIcons::lock(const QColor &color)
{
    return named(QStringLiteral("lock"), color);
}

QIcon AppIcons::logout(const QColor &color)
{
    return named(QStringLiteral("logout"), color);
}

QIcon AppIcons::history(const QColor &color)
{
    return named(QStringLiteral("history"), color);
}

QIcon AppIcons::mail(const QColor &color)
{
    return named(QStringLiteral("mail"), color);
}

QIcon AppIcons::visibility(const QColor &color)
{
    return named(QStringLiteral("visibility"), color);
}

QIcon AppIcons::visibilityOff(const QColor &color)
{
    return named(QStringLiteral("visibility_off"), color);
}

} // namespace orvane
