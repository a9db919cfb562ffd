/*
 * Shows a row with a count box for each product and keeps the page in step with the cubit's state.
 * An edit goes from the box to the cubit, and the state it emits comes back through render(),
 * which updates the preview button. The rows are built by makeContent() and replaced when the
 * products change, not on each edit, so the box being typed in keeps its text and focus. Widget
 * members such as the preview button are usable only while m_hasContent is true.
 */
#include "features/utilities/barcode_generator_screen.h"

#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/utilities/utility_page_parts.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_text.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/state_switcher.h"
#include "shared/validators.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

BarcodeGeneratorScreen::BarcodeGeneratorScreen(std::shared_ptr<BarcodeCubit> cubit, Preview preview,
                                               QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_preview(std::move(preview))
    , m_switcher(new StateSwitcher)
{
    // Print (Ctrl+P) previews the counted labels, as the Preview button does; printing is done from there.
    auto *scope = new KeyboardScope(u"Barcode Generator"_s,
                                    {{AppCommand::print,
                                      [this] {
                                          // m_hasContent has to be tested first: the button
                                          // pointer is null until makeContent() has run, and later
                                          // it may belong to a page that the switcher has
                                          // replaced.
                                          if (m_hasContent && m_previewButton->isVisible()
                                              && m_previewButton->isEnabled())
                                              m_previewButton->click();
                                      }}},
                                    m_switcher, this);
    // Offered while there are labels to preview.
    scope->setAvailableWhen({AppCommand::print}, [this] {
        return m_hasContent && m_previewButton && m_previewButton->isVisible()
            && m_previewButton->isEnabled();
    });
    utilityColumn(this, u"Barcode Generator"_s, 12)->addWidget(scope, 1);
    m_cubit.bind(this, &BarcodeGeneratorScreen::render);
    // Draws the state the cubit already has, which may hold products and counts from earlier,
    // before the new load begins.
    render(m_cubit->state());
    reload();
}

BarcodeGeneratorScreen::~BarcodeGeneratorScreen() = default;

void BarcodeGeneratorScreen::reload()
{
    // The task starts running when called and goes on after its handle is dropped. Its outcome,
    // failure included, arrives as a state in render().
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

// Builds the whole page from `s` and points m_showPrice, m_previewButton and m_counts at the new
// widgets. The button's text and enabled state are left to render(), which sets them right after.
QWidget *BarcodeGeneratorScreen::makeContent(const BarcodeState &s)
{
    auto *card = new QFrame;
    card->setObjectName(u"labelsCard"_s);
    AppSurface::set(card, AppSurface::Kind::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    m_showPrice = new QCheckBox(u"Print sale price on labels"_s, card);
    m_showPrice->setObjectName(u"showPrice"_s);
    m_showPrice->setAccessibleName(u"Print sale price on labels"_s);
    // Set before the signal is connected, so that building the page does not send the value back
    // to the cubit.
    m_showPrice->setChecked(s.showPrice);
    std::weak_ptr<BarcodeCubit> weak = m_cubit.shared();
    connect(m_showPrice, &QCheckBox::toggled, this, [weak](bool on) {
        if (auto c = weak.lock())
            c->showPriceChanged(on);
    });
    head->addWidget(m_showPrice, 1);
    // White on the accent fill, grey on the grey fill while there are no counts.
    QIcon printIcon;
    for (const int side : {16, 24, 32, 48}) {
        printIcon.addPixmap(AppIcons::named(u"print"_s, Qt::white).pixmap(side), QIcon::Normal);
        printIcon.addPixmap(AppIcons::named(u"print"_s, AppColors::faint()).pixmap(side), QIcon::Disabled);
    }
    m_previewButton = new QPushButton(printIcon, QString(), card);
    m_previewButton->setObjectName(u"preview"_s);
    AppButtons::apply(m_previewButton, AppButtons::Style::filled);
    m_previewButton->setVisible(bool(m_preview));
    connect(m_previewButton, &QPushButton::clicked, this, [this] {
        if (m_preview && m_cubit->state().total() > 0)
            m_preview(m_cubit->entries(), m_cubit->state().showPrice);
    });
    head->addWidget(m_previewButton);
    column->addLayout(head);

    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    AppText::setRole(divider, AppText::Role::hairline);
    column->addWidget(divider);

    QWidget *previous = m_previewButton;
    // The old boxes go with the page being replaced, and stepCount() must not find them.
    m_counts.clear();
    for (const Item &item : s.items) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(item.name, card);
        AppText::setRole(name, AppText::Role::strong);
        texts->addWidget(name);
        auto *code = new QLabel(
            u"Code "_s + item.itemCode.value_or(QString()) + u" · "_s + money(item.salePrice), card);
        AppText::setRoles(code, {AppText::Role::muted, AppText::Role::caption});
        texts->addWidget(code);
        texts->addStretch(); // name and code stay together when a message opens under the count
        row->addLayout(texts, 1);
        auto *count = new QLineEdit(card);
        count->setObjectName(u"labels:"_s + item.id);
        count->setAccessibleName(u"Labels for "_s + item.name);
        count->setPlaceholderText(u"Labels"_s);
        count->setToolTip(u"Labels"_s);
        count->setFixedWidth(120);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setInputMethodHints(Qt::ImhDigitsOnly);
        // Puts back a count the cubit still holds when the rows are rebuilt. setText() does not
        // raise textEdited, so nothing is sent back.
        if (const int n = s.labels.value(item.id); n > 0)
            count->setText(QString::number(n));
        // A count is a whole number; anything else counts as none, and the line under the box says why.
        static const Validator countCheck =
            Validators::number(u"Labels"_s, NumberOptions {.nonNegative = true, .whole = true});
        auto *why = new ErrorText(QString(), card);
        why->setObjectName(u"labelsMessage:"_s + item.id);
        why->setFixedWidth(120);
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignRight | Qt::AlignTop);
        why->hide(); // shown with a message only
        FieldValidator::attach(count, countCheck, why);
        const QString id = item.id;
        connect(count, &QLineEdit::textEdited, this, [weak, id](const QString &text) {
            // Text the check objects to, such as "2.5", gives 0 and so removes the count. The
            // limit of 1e6 comes before the cast because a double too large for an int has no
            // defined result: 3000000000 becomes 1000000 here, and the cubit then cuts it to 500.
            const std::optional<double> n = countCheck(text) ? std::nullopt : parseNum(text.trimmed());
            if (auto c = weak.lock())
                c->setLabels(id, n ? int(std::min(*n, 1e6)) : 0);
        });
        // Enter and Down move to the next count, Up to the one above; Enter in the last count opens the
        // preview, as the button would.
        setHasOwnSubmit(count);
        count->installEventFilter(this);
        connect(count, &QLineEdit::returnPressed, this, [this, count] {
            if (!stepCount(count, 1) && m_previewButton->isEnabled() && m_previewButton->isVisible())
                m_previewButton->click();
        });
        m_counts << count;
        auto *countColumn = new QVBoxLayout;
        countColumn->setSpacing(2);
        countColumn->addWidget(count);
        countColumn->addWidget(why);
        row->addLayout(countColumn);
        column->addLayout(row);
        // Chains the boxes downwards, starting from the preview button. With the last link, set
        // after the loop, Tab goes from the price choice to the button and then through the
        // counts.
        QWidget::setTabOrder(previous, count);
        previous = count;
    }
    QWidget::setTabOrder(m_showPrice, m_previewButton);

    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(card);
    pageColumn->addStretch();
    return inScroll(page);
}

bool BarcodeGeneratorScreen::stepCount(QLineEdit *from, int step)
{
    // indexOf() gives -1 for a box that is not in the list. With three boxes, a step of 1 from the
    // last one gives 3, which is out of range, so the focus stays and the caller learns there was
    // no next box.
    const qsizetype at = m_counts.indexOf(from);
    if (at < 0 || at + step < 0 || at + step >= m_counts.size())
        return false;
    QLineEdit *to = m_counts.at(at + step);
    to->setFocus(Qt::OtherFocusReason);
    // Selected so that typing replaces the old number.
    to->selectAll();
    return true;
}

bool BarcodeGeneratorScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *count = qobject_cast<QLineEdit *>(watched);
        // The keypad flag is ignored because some platforms set it for the arrow keys. Arrows with
        // Shift, Ctrl or the like go on to the box as usual.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (count && plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            stepCount(count, key->key() == Qt::Key_Down ? 1 : -1);
            // The key is consumed even at the first or last box, where stepCount() does not move.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BarcodeGeneratorScreen::render(const BarcodeState &s)
{
    if (!showLoadPhase(*m_switcher, s.loadStatus, m_switcher->key() != u"failure"_s,
                       s.error.value_or(u"Could not load"_s), [this] { reload(); })) {
        m_hasContent = false;
        return;
    }
    if (s.items.isEmpty()) {
        // The empty page depends on nothing in the state, so one already shown is kept.
        if (m_switcher->key() != u"empty"_s) {
            m_hasContent = false;
            auto *holder = new QWidget;
            auto *column = new QVBoxLayout(holder);
            column->setContentsMargins(0, 0, 0, 0);
            auto *empty = new EmptyState(
                AppIcons::named(u"qr_code"_s), u"No items with an item code"_s,
                u"Open an item and use \"Assign Code\" (or type your own) to print barcodes for it."_s);
            empty->setFixedHeight(260);
            column->addWidget(empty);
            column->addStretch();
            m_switcher->show(u"empty"_s, holder);
        }
        return;
    }
    // Each typed digit leads back here through the cubit. Rebuilding the rows then would drop the
    // box being edited, so it happens only when no rows are up or the products differ.
    if (!m_hasContent || s.items != m_shownItems) {
        m_shownItems = s.items;
        m_hasContent = true;
        m_switcher->show(u"content"_s, makeContent(s));
        if (QWidget *first = m_switcher->current()->findChild<QLineEdit *>())
            first->setFocus();
    }
    const int total = s.total();
    m_previewButton->setText(total > 0 ? u"Preview "_s + QString::number(total) + u" labels"_s
                                       : u"Enter label counts"_s);
    m_previewButton->setAccessibleName(m_previewButton->text());
    m_previewButton->setEnabled(total > 0);
    // Needed when the state changed other than by the box. setChecked() then raises toggled, which
    // hands the cubit the value it already has, and a render that follows finds both equal and
    // stops there.
    if (m_showPrice->isChecked() != s.showPrice)
        m_showPrice->setChecked(s.showPrice);
}

} // namespace orvane

#include "moc_barcode_generator_screen.cpp"
