/*
 * Edits the details of the deductor that the tax statement needs and passes them on when saved.
 * The constructor fills the boxes and lists from the given deductor and keeps a copy of it;
 * typed() reads them back into a new Deductor, and submit() hands that to the save callback once
 * the fields pass. The kept copy matters for the two code lists: a stored code that is not on
 * offer cannot be shown, so typed() takes it from there. Text boxes are found by key in m_boxes,
 * which links the constructor, typed() and box().
 */
#include "features/tax/deductor_card.h"

#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/field_validator.h"
#include "shared/helper_text.h"
#include "shared/labelled_field.h"
#include "shared/validators.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The note goes into the layout captionedBox() gave the box, so it comes after the input and moves
// with it in the grid.
QWidget *labelled(const QString &label, QWidget *input, const std::optional<QString> &note, QWidget *parent)
{
    QWidget *box = captionedBox(label, input, parent, 0, 2);
    if (note)
        box->layout()->addWidget(new HelperText(*note, box));
    return box;
}

} // namespace

// Built on the first call and shared from then on, so the returned reference stays valid. The
// order matters beyond display: the first entry is what the card selects for a type it does not
// find.
const QList<QPair<QString, QString>> &deductorCategories()
{
    static const QList<QPair<QString, QString>> categories {
        {QStringLiteral("K"), QStringLiteral("Company")},
        {QStringLiteral("M"), QStringLiteral("Branch / division of a company")},
        {QStringLiteral("F"), QStringLiteral("Firm")},
        {QStringLiteral("Q"), QStringLiteral("Individual / HUF")},
        {QStringLiteral("P"), QStringLiteral("Association of persons")},
        {QStringLiteral("T"), QStringLiteral("Trust")},
        {QStringLiteral("B"), QStringLiteral("Body of individuals")},
        {QStringLiteral("J"), QStringLiteral("Artificial juridical person")},
    };
    return categories;
}

DeductorCard::DeductorCard(const Deductor &deductor, const TaxCodeTable &tdsSections,
                           const TaxCodeTable &tcsCodes, std::function<void(Deductor)> save, QWidget *parent)
    : QFrame(parent)
    , m_deductor(deductor)
    , m_onSave(std::move(save))
{
    setObjectName(QStringLiteral("deductorCard"));
    AppSurface::set(this, AppSurface::Kind::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    auto *heading = new QLabel(QStringLiteral("Deductor details"), this);
    AppText::setRole(heading, AppText::Role::bold);
    column->addWidget(heading);
    auto *note =
        new QLabel(QStringLiteral("TAN, PAN, address and phone come from Settings → Company."), this);
    AppText::setRoles(note, {AppText::Role::muted, AppText::Role::caption});
    column->addWidget(note);

    m_category = new QComboBox;
    for (const auto &[code, label] : deductorCategories())
        m_category->addItem(label, code);
    // findData() gives -1 for a type not in the list, which selects the first category, "K";
    // typed() then returns "K".
    const int category = m_category->findData(deductor.deductorType);
    m_category->setCurrentIndex(category < 0 ? 0 : category);

    // Creates a box and files it under its key. typed() looks up the same keys and uses the result
    // directly, so a key renamed here must be renamed there; an unknown key would give it a null
    // pointer.
    const auto text = [this](const QString &key, const QString &value) {
        auto *box = new QLineEdit(value);
        m_boxes.insert(key, box);
        return box;
    };
    QLineEdit *name = text(QStringLiteral("responsibleName"), deductor.responsibleName);
    QLineEdit *designation = text(QStringLiteral("responsibleDesignation"), deductor.responsibleDesignation);
    // This also shortens text already in the box, so a longer stored designation shows its first
    // 20 characters.
    designation->setMaxLength(20);
    QLineEdit *pan = text(QStringLiteral("responsiblePan"), deductor.responsiblePan);
    // Turns the PAN into capitals while it is typed. textEdited fires for the user's edits and not
    // for setText(), so the handler does not set itself off. setText() moves the cursor to the
    // end, hence the restore: typing "b" after the "A" of "ACDE" leaves the cursor at 2, setText()
    // would put it at 5, and it goes back to 2.
    connect(pan, &QLineEdit::textEdited, pan, [pan](const QString &typed) {
        const QString upper = typed.toUpper();
        if (upper != typed) {
            const int at = pan->cursorPosition();
            pan->setText(upper);
            pan->setCursorPosition(at);
        }
    });
    QLineEdit *mobile = text(QStringLiteral("responsibleMobile"), deductor.responsibleMobile);
    mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit *email = text(QStringLiteral("responsibleEmail"), deductor.responsibleEmail);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    m_tds = new QComboBox;
    for (const auto &[code, description] : tdsSections)
        m_tds->addItem(code + QStringLiteral(" · ") + description, code);
    // A stored section that is not offered gives -1 and leaves the list without a selection;
    // typed() relies on that to know the stored code must be kept. The call is needed even then,
    // because adding the first item had selected it.
    m_tds->setCurrentIndex(m_tds->findData(deductor.tdsDefaultSection));
    m_tcs = new QComboBox;
    m_tcs->addItem(QStringLiteral("None"), QString());
    for (const auto &[code, description] : tcsCodes)
        m_tcs->addItem(code + QStringLiteral(" · ") + description, code);
    // An unknown code falls back to "None" at index 0, so here the index alone does not tell a
    // fallback from a real choice; typed() looks the stored code up again to decide.
    const int tcs = m_tcs->findData(deductor.tcsDefaultCode);
    m_tcs->setCurrentIndex(tcs < 0 ? 0 : tcs);

    QLineEdit *tdsToken = text(QStringLiteral("tdsPreviousToken"), deductor.tdsPreviousToken);
    QLineEdit *tcsToken = text(QStringLiteral("tcsPreviousToken"), deductor.tcsPreviousToken);
    for (QLineEdit *digits : {tdsToken, tcsToken})
        digits->setInputMethodHints(Qt::ImhDigitsOnly);

    const QString firstToken = QStringLiteral("Leave empty for your first statement");
    const QList<QWidget *> fields {
        labelled(QStringLiteral("Deductor category"), m_category, std::nullopt, this),
        labelled(QStringLiteral("Person responsible"), name, std::nullopt, this),
        labelled(QStringLiteral("Designation"), designation, std::nullopt, this),
        labelled(QStringLiteral("Their PAN"), pan, std::nullopt, this),
        labelled(QStringLiteral("Their mobile"), mobile, std::nullopt, this),
        labelled(QStringLiteral("Their email"), email, std::nullopt, this),
        labelled(QStringLiteral("Usual TDS section"), m_tds, QStringLiteral("A party can have its own"),
                 this),
        labelled(QStringLiteral("Usual TCS collection code"), m_tcs,
                 QStringLiteral("TCS now applies only to listed goods"), this),
        labelled(QStringLiteral("Token no. of last Form 140"), tdsToken, firstToken, this),
        labelled(QStringLiteral("Token no. of last Form 143"), tcsToken, firstToken, this),
    };
    // These four boxes get a validator; name, designation and email are taken as typed, apart from
    // trimming.
    FieldValidator::attach(pan, Validators::pan());
    FieldValidator::attach(mobile, Validators::digits(QStringLiteral("Mobile number"), 10));
    FieldValidator::attach(tdsToken, Validators::digits(QStringLiteral("Token number"), 15));
    FieldValidator::attach(tcsToken, Validators::digits(QStringLiteral("Token number"), 15));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // Fills two columns row by row in the order of the list: index 5, the email, lands in row 2,
    // column 1. Top alignment keeps neighbours level when just one of them has a note beneath it.
    for (int i = 0; i < fields.size(); ++i)
        grid->addWidget(fields[i], i / 2, i % 2, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_save = new QPushButton(QStringLiteral("Save"), this);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_save);
    column->addLayout(row);
    connect(m_save, &QPushButton::clicked, this, &DeductorCard::submit);
}

// Blocks the Save button alone; the fields can still be edited meanwhile.
void DeductorCard::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
}

// Starts from an empty Deductor and sets the ten values this card edits; nothing else is carried
// over from m_deductor.
Deductor DeductorCard::typed() const
{
    Deductor d;
    d.deductorType = m_category->currentData().toString();
    d.responsibleName = m_boxes.value(QStringLiteral("responsibleName"))->text().trimmed();
    d.responsibleDesignation = m_boxes.value(QStringLiteral("responsibleDesignation"))->text().trimmed();
    d.responsiblePan = m_boxes.value(QStringLiteral("responsiblePan"))->text().trimmed().toUpper();
    d.responsibleMobile = m_boxes.value(QStringLiteral("responsibleMobile"))->text().trimmed();
    d.responsibleEmail = m_boxes.value(QStringLiteral("responsibleEmail"))->text().trimmed();
    // A stored code that is not offered is kept until another is chosen.
    d.tdsDefaultSection =
        m_tds->currentIndex() < 0 ? m_deductor.tdsDefaultSection : m_tds->currentData().toString();
    // The stored code is kept when it is not on offer and the list still stands at "None". If it
    // is on offer and the user picks "None", the first test fails and the empty code of that item
    // is returned, which clears it.
    d.tcsDefaultCode = m_tcs->findData(m_deductor.tcsDefaultCode) < 0 && m_tcs->currentIndex() == 0
        ? m_deductor.tcsDefaultCode
        : m_tcs->currentData().toString();
    d.tdsPreviousToken = m_boxes.value(QStringLiteral("tdsPreviousToken"))->text().trimmed();
    d.tcsPreviousToken = m_boxes.value(QStringLiteral("tcsPreviousToken"))->text().trimmed();
    return d;
}

// When a field fails its check, nothing reaches the callback. The card is one part of a page, so
// its window is passed along with the card itself.
void DeductorCard::submit()
{
    if (!validateForm(window(), this))
        return;
    if (m_onSave)
        m_onSave(typed());
}

} // namespace orvane

#include "moc_deductor_card.cpp"
