/*
 * Lets the user add, edit or delete a party. Typed text lives in the widgets, while the choices
 * live in PartyFormCubit: a choice handler calls the cubit, the cubit emits a state and render
 * draws it. To save, the form is validated, fieldMap reads the boxes and the cubit joins them with
 * its choices; the outcome returns as a status change handled by onStatusChanged. The tabs must be
 * built before fill and render, which write to their widgets. showPartyForm creates the cubit,
 * starts loading the choice lists and opens the dialog.
 */
#include "features/parties/party_form_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "data/models/gst.h"
#include "data/models/party_rules.h"
#include "features/parties/party_form_cubit.h"
#include "session/firm_cubit.h"
#include "shared/close_button.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/helper_text.h"
#include "shared/inline_spinner.h"
#include "shared/labelled_field.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"
#include "shared/plain_scroll_area.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kUnregistered = u"unregistered"_s;

// A caption over its input (the caption names the input for assistive technology and gives its mnemonic),
// with an optional note under it.
QWidget *labelled(const QString &label, QWidget *input, const QString &note = {})
{
    QWidget *box = captionedBox(label, input, nullptr, 4, 2);
    if (!note.isEmpty())
        box->layout()->addWidget(new HelperText(note, box));
    return box;
}

QLineEdit *lineEdit(Qt::InputMethodHints hints = Qt::ImhNone)
{
    auto *edit = new QLineEdit;
    edit->setInputMethodHints(hints);
    return edit;
}

// Letters turn to capitals as they are typed; the cursor stays where it was.
void upperCaseAsTyped(QLineEdit *edit)
{
    // textEdited comes from the user's typing and not from setText, so this handler does not call
    // itself. setText moves the cursor to the end, which would disturb typing in the middle of the
    // text, so the position is put back.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

QPushButton *choiceButton(const QString &text, QButtonGroup *group)
{
    auto *button = new QPushButton(text);
    button->setCheckable(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // could then press one of them.
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    group->addButton(button); // its look is its side's, given when the form is drawn
    return button;
}

// Fields side by side in equal widths, or one under the other.
QWidget *row(const QList<QWidget *> &fields, bool stacked)
{
    auto *box = new QWidget;
    auto *layout = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *field : fields) {
        if (!field)
            field = new QWidget; // an absent field keeps its place
        field->setParent(box);
        layout->addWidget(field, 1, Qt::AlignTop);
    }
    return box;
}

void setText(QLineEdit *edit, const std::optional<QString> &value)
{
    edit->setText(value.value_or(QString()));
}

// Picks the entry holding `data`, or none.
void showData(QComboBox *box, const QVariant &data)
{
    // Showing the state is not a choice by the user, so the box sends no signals meanwhile. Data
    // that no entry holds also leads to index -1, which shows no entry.
    const QSignalBlocker block(box);
    box->setCurrentIndex(data.isValid() ? box->findData(data) : -1);
}

// Returns an empty string when the text is fine. Blank text passes, because these boxes are
// optional; a box that must be filled needs a separate check, as the party name has.
QString patternCheckMessage(const QString &text, const QRegularExpression &pattern, const QString &message)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || pattern.match(trimmed).hasMatch())
        return {};
    return message;
}

} // namespace

PartyFormDialog::PartyFormDialog(std::shared_ptr<PartyFormCubit> cubit, FirmSettings settings,
                                 QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
    , m_settings(std::move(settings))
    , m_editing(m_cubit->party().has_value())
{
    m_discardGuard = new DiscardGuard(this);
    m_discardGuard->setSavingWhen([this] { return m_cubit->state().status == SubmitStatus::submitting; });
    const QWidget *window = parent ? parent->window() : nullptr;
    // Decided once, from the width of the parent's window: 699 pixels stacks the fields, 700 puts
    // them side by side, and so does having no parent. The build methods read it, so it must be
    // set before they run.
    m_stacked = window && window->width() < 700;
    if (m_stacked) {
        resize(window->size());
    } else {
        setMaximumSize(900, 720);
        // The dialog opens 720 high, or as high as a lower window: over a window of 600 it opens
        // at 600.
        resize(900, window ? std::min(720, window->height()) : 720);
    }
    setWindowTitle(m_editing ? u"Edit Party"_s : u"Add Party"_s);

    auto *outer = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(windowTitle(), this);
    AppText::setRole(title, AppText::Role::title);
    header->addWidget(title);
    header->addStretch();
    addCloseButton(header, this)->setText(u"✕"_s);
    outer->addLayout(header);

    QScrollArea *scroll = plainScrollArea(this);
    m_form = new QWidget(scroll);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);

    m_name = lineEdit();
    m_gstin = lineEdit();
    upperCaseAsTyped(m_gstin);
    m_phone = lineEdit(Qt::ImhDialableCharactersOnly);
    QWidget *nameBox = labelled(u"Party Name *"_s, m_name);
    QWidget *gstinBox = labelled(u"GSTIN"_s, m_gstin);
    QWidget *phoneBox = labelled(u"Phone Number"_s, m_phone);
    form->addWidget(row({nameBox, gstinBox, phoneBox}, m_stacked));
    FieldValidator::attach(m_name, Validators::required(u"Party name"_s));
    FieldValidator::attach(m_gstin, [](const QVariant &value) -> std::optional<QString> {
        // Capitals are made here as well, because fill uses setText, which does not run the
        // handler that turns typed letters into capitals.
        const QString message = patternCheckMessage(value.toString().toUpper(), partyGstinPattern(),
                                                    u"GSTIN must be 15 characters, like 27AAACA1234C1Z5"_s);
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    });
    FieldValidator::attach(m_phone, [](const QVariant &value) -> std::optional<QString> {
        const QString message =
            patternCheckMessage(value.toString(), partyPhonePattern(), partyPhoneProblem());
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    });
    // Only typing is followed. Filling the box from an existing party does not come here, so
    // opening the form does not replace the state stored with the party.
    connect(m_gstin, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const std::optional<QString> code = recognisedStateCode(text))
            m_cubit->gstinRecognised(*code);
    });

    m_tabs = new QTabWidget(m_form);
    // The order of the tabs matters: save and onStatusChanged pick them by index, 0 for this tab
    // and 1 for the next. The doubled "&" shows as one, since a single one would mark a shortcut
    // letter.
    m_tabs->addTab(buildGstTab(), u"GST && Address"_s);
    m_tabs->addTab(buildCreditTab(), u"Credit && Balance"_s);
    m_tabs->addTab(buildFieldsTab(), u"Additional Fields"_s);
    m_tabs->setAccessibleName(u"Party details"_s);
    form->addWidget(m_tabs);
    form->addStretch();
    scroll->setWidget(m_form);
    outer->addWidget(FormKeys::scope(
        scroll, [this] { save(false); }, [this] { reject(); }, this));

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    // The second button depends on the mode. An existing party can be deleted but has no "Save &
    // New"; a new party has it the other way round.
    if (m_editing) {
        m_second = new QPushButton(u"Delete"_s, this);
        AppButtons::apply(m_second, AppButtons::Style::destructiveOutlined);
        connect(m_second, &QPushButton::clicked, this, &PartyFormDialog::askDelete);
        m_mainText = u"Update"_s;
    } else {
        m_second = new QPushButton(u"Save && New"_s, this);
        AppButtons::apply(m_second, AppButtons::Style::outlined);
        connect(m_second, &QPushButton::clicked, this, [this] { save(true); });
        m_mainText = u"Save"_s;
    }
    m_second->setAccessibleName(m_editing ? u"Delete"_s : u"Save & New"_s);
    m_main = new QPushButton(m_mainText, this);
    m_main->setAccessibleName(m_mainText);
    AppButtons::apply(m_main, AppButtons::Style::filled);
    m_main->setMinimumWidth(96);
    m_spinner = spinnerInside(m_main);
    connect(m_main, &QPushButton::clicked, this, [this] { save(false); });
    for (QPushButton *button : {m_second, m_main}) {
        button->setAutoDefault(false);
        footer->addWidget(button);
    }
    outer->addLayout(footer);
    FormKeys::buttonsLast(m_form, {m_second, m_main});

    // The boxes are filled before the change signal is connected. m_lastStatus takes the present
    // status before the first render, so that opening the form is not handled as a status change.
    fill(m_cubit->party());
    connect(m_cubit.get(), &HolderBase::changed, this, &PartyFormDialog::render);
    onThemeChanged(this, [this] { render(); }); // the chosen sides are in the accent
    m_lastStatus = static_cast<int>(m_cubit->state().status);
    render();
    if (!m_editing)
        FormKeys::focusFirstFieldOnShow(this);
}

void PartyFormDialog::reject()
{
    // When the guard does not take over, the dialog closes at once. Otherwise the closing is left
    // to the callback, which calls the base method and not this one, so the question is not asked
    // again.
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

PartyFormDialog::~PartyFormDialog()
{
    // A load or save may still be waiting, since its task is not tied to the dialog. Once the
    // cubit is closed, it stops after the wait without emitting a state.
    m_cubit->close();
}

QWidget *PartyFormDialog::buildGstTab()
{
    auto *tab = new QWidget;
    auto *columns = new QBoxLayout(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, tab);

    auto *first = new QWidget(tab);
    auto *firstLayout = new QVBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    m_gstType = new QComboBox;
    m_gstType->addItem(u"Unregistered/Consumer"_s, kUnregistered);
    m_gstType->addItem(u"Registered Business - Regular"_s, u"regular"_s);
    m_gstType->addItem(u"Registered Business - Composition"_s, u"composition"_s);
    // `activated` is sent only when the user picks an entry, so the index that render sets does
    // not travel back to the cubit as a choice. The other combo boxes are connected in the same
    // way.
    connect(m_gstType, &QComboBox::activated, this,
            [this](int index) { m_cubit->gstTypeChanged(m_gstType->itemData(index).toString()); });
    firstLayout->addWidget(labelled(u"GST Type"_s, m_gstType));
    m_state = new QComboBox;
    for (const GstState &state : gstStateCodes())
        m_state->addItem(state.name, state.code);
    connect(m_state, &QComboBox::activated, this,
            [this](int index) { m_cubit->stateChanged(m_state->itemData(index).toString()); });
    firstLayout->addWidget(labelled(u"State"_s, m_state));
    m_email = lineEdit(Qt::ImhEmailCharactersOnly);
    firstLayout->addWidget(labelled(u"Email ID"_s, m_email));
    // Kept under a key so that save can ask whether this check failed and bring its tab to the
    // front. The checks "opening" and "limit" are stored for the same map.
    m_checks.insert(u"email"_s, FieldValidator::attach(m_email, Validators::email(u"Email"_s)));
    firstLayout->addStretch();
    columns->addWidget(first, 1);

    auto *second = new QWidget(tab);
    auto *secondLayout = new QVBoxLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    m_billing = new QPlainTextEdit;
    m_billing->setTabChangesFocus(true);
    m_billing->setFixedHeight(m_billing->fontMetrics().lineSpacing() * 3 + 14);
    secondLayout->addWidget(labelled(u"Billing Address"_s, m_billing));
    m_city = lineEdit();
    m_pincode = lineEdit(Qt::ImhDigitsOnly);
    QWidget *cityBox = labelled(u"City"_s, m_city);
    QWidget *pinBox = labelled(u"Pincode"_s, m_pincode);
    secondLayout->addWidget(row({cityBox, pinBox}, false));
    FieldValidator::attach(m_pincode, Validators::pincode());
    secondLayout->addStretch();
    columns->addWidget(second, 1);

    m_shippingColumn = new QWidget(tab);
    auto *thirdLayout = new QVBoxLayout(m_shippingColumn);
    thirdLayout->setContentsMargins(0, 0, 0, 0);
    m_shippingBox = new QWidget(m_shippingColumn);
    auto *shippingLayout = new QHBoxLayout(m_shippingBox);
    shippingLayout->setContentsMargins(0, 0, 0, 0);
    m_shipping = new QPlainTextEdit;
    m_shipping->setTabChangesFocus(true);
    m_shipping->setFixedHeight(m_shipping->fontMetrics().lineSpacing() * 4 + 14);
    shippingLayout->addWidget(labelled(u"Shipping Address"_s, m_shipping), 1);
    auto *remove = new QToolButton(m_shippingBox);
    remove->setText(u"✕"_s);
    remove->setToolTip(u"Remove shipping address"_s);
    remove->setAccessibleName(u"Remove shipping address"_s);
    // Only the switch in the state changes. The text stays in the hidden box and is there again if
    // shipping is enabled once more, while a save in between sends an empty address.
    connect(remove, &QToolButton::clicked, this, [this] { m_cubit->shippingToggled(false); });
    shippingLayout->addWidget(remove, 0, Qt::AlignTop);
    thirdLayout->addWidget(m_shippingBox);
    m_enableShipping = new QPushButton(u"Enable Shipping Address"_s, m_shippingColumn);
    AppButtons::apply(m_enableShipping, AppButtons::Style::text);
    m_enableShipping->setAutoDefault(false);
    connect(m_enableShipping, &QPushButton::clicked, this, [this] {
        // The switch comes first, since render shows the box in response and a hidden box cannot
        // take the focus right away.
        m_cubit->shippingToggled(true);
        m_shipping->setFocus();
    });
    thirdLayout->addWidget(m_enableShipping, 0, Qt::AlignLeft);
    thirdLayout->addStretch();
    columns->addWidget(m_shippingColumn, 1);
    return tab;
}

QWidget *PartyFormDialog::buildCreditTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);

    const auto codeCheck = [](const QString &label, const QString &sample) {
        // The whole text must be four digits with a leading 1: "1031" passes, "103" and "2031" do
        // not.
        return Validators::pattern(label, u"^1\\d{3}$"_s, u"4 digits starting with 1, like "_s + sample);
    };
    m_pan = lineEdit();
    upperCaseAsTyped(m_pan);
    m_tds = lineEdit(Qt::ImhDigitsOnly);
    m_tcs = lineEdit(Qt::ImhDigitsOnly);
    QWidget *panBox = labelled(u"PAN"_s, m_pan, u"Taken from the GSTIN when empty"_s);
    QWidget *tdsBox = labelled(u"TDS section code"_s, m_tds, u"Empty = company default (1031 goods)"_s);
    QWidget *tcsBox = labelled(u"TCS collection code"_s, m_tcs, u"e.g. 1073 scrap"_s);
    // PAN is offered as soon as one of the two taxes is enabled, each code box only with its own
    // tax. A box that is not offered is passed as null, for which `row` puts in an empty widget,
    // so the others keep their width.
    if (m_settings.tdsEnabled || m_settings.tcsEnabled) {
        FieldValidator::attach(m_pan, Validators::pan());
        if (m_settings.tdsEnabled)
            FieldValidator::attach(m_tds, codeCheck(u"TDS section code"_s, u"1031"_s));
        if (m_settings.tcsEnabled)
            FieldValidator::attach(m_tcs, codeCheck(u"TCS collection code"_s, u"1073"_s));
        QWidget *taxRow =
            row({panBox, m_settings.tdsEnabled ? tdsBox : nullptr, m_settings.tcsEnabled ? tcsBox : nullptr},
                m_stacked);
        layout->addWidget(taxRow);
    }
    // Boxes of fields that are not offered are kept (hidden) and sent as they stand.
    for (QWidget *box : {panBox, tdsBox, tcsBox}) {
        // `row` gave a parent to the boxes it took, so a box without one was left out above. The
        // tab becomes its owner, and hiding it keeps it from showing outside a layout.
        if (!box->parentWidget()) {
            box->setParent(tab);
            box->hide();
        }
    }

    m_opening = lineEdit(Qt::ImhFormattedNumbersOnly);
    m_opening->setPlaceholderText(u"₹ "_s);
    m_asOf = new DateField(u"As Of Date"_s, m_cubit->state().asOf,
                           [this](const QString &day) { m_cubit->asOfChanged(day); });
    QWidget *openingBox = labelled(u"Opening Balance"_s, m_opening);
    m_checks.insert(u"opening"_s,
                    FieldValidator::attach(m_opening, [](const QVariant &value) -> std::optional<QString> {
                        const QString text = value.toString().trimmed();
                        // An empty box is accepted. fieldMap then sends null for the amount, and
                        // the cubit turns that into an opening balance of 0.
                        if (text.isEmpty() || parseNum(text))
                            return std::nullopt;
                        return u"Opening balance must be a number"_s;
                    }));
    layout->addWidget(row({openingBox, m_asOf}, m_stacked));

    auto *direction = new QButtonGroup(tab);
    m_toReceive = choiceButton(u"↙ To Receive"_s, direction);
    m_toPay = choiceButton(u"↗ To Pay"_s, direction);
    m_toReceive->setAccessibleName(u"To Receive"_s);
    m_toPay->setAccessibleName(u"To Pay"_s);
    // The buttons only tell the cubit which side was chosen. render sets both checked states from
    // the answer, so the look follows the state.
    connect(m_toReceive, &QPushButton::clicked, this, [this] { m_cubit->balanceDirectionChanged(true); });
    connect(m_toPay, &QPushButton::clicked, this, [this] { m_cubit->balanceDirectionChanged(false); });
    auto *directionRow = new QHBoxLayout;
    directionRow->addWidget(m_toReceive);
    directionRow->addWidget(m_toPay);
    directionRow->addStretch();
    layout->addLayout(directionRow);

    auto *limitHeading = new QLabel(u"Credit Limit"_s, tab);
    AppText::setRole(limitHeading, AppText::Role::strong);
    layout->addWidget(limitHeading);
    auto *limitKind = new QButtonGroup(tab);
    m_noLimit = choiceButton(u"No Limit"_s, limitKind);
    m_customLimit = choiceButton(u"Custom Limit"_s, limitKind);
    connect(m_noLimit, &QPushButton::clicked, this, [this] { m_cubit->creditLimitToggled(false); });
    connect(m_customLimit, &QPushButton::clicked, this, [this] {
        // The limit box is shown by render in response to this call, so it comes before the focus
        // is set.
        m_cubit->creditLimitToggled(true);
        m_limit->setFocus();
    });
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(m_noLimit);
    limitRow->addWidget(m_customLimit);
    limitRow->addStretch();
    layout->addLayout(limitRow);
    m_limit = lineEdit(Qt::ImhFormattedNumbersOnly);
    acceptOnlyNumbers(m_limit);
    m_limit->setPlaceholderText(u"₹ "_s);
    m_limitBox = labelled(u"Credit Limit"_s, m_limit);
    m_limitBox->setFixedWidth(240);
    m_limitBox->setParent(tab);
    layout->addWidget(m_limitBox);
    // Required, so choosing "Custom Limit" and leaving the box empty stops the save. With "No
    // Limit" the check below passes whatever the hidden box holds.
    const Validator limitNumber = Validators::number(u"Credit limit"_s, NumberOptions {.required = true});
    m_checks.insert(u"limit"_s, FieldValidator::attach(m_limit, [this, limitNumber](const QVariant &value) {
                        // Checked only while the box is offered.
                        return m_cubit->state().customLimit ? limitNumber(value) : std::nullopt;
                    }));

    m_more = new QWidget(tab);
    auto *moreLayout = new QVBoxLayout(m_more);
    moreLayout->setContentsMargins(0, 8, 0, 0);
    auto *moreHeading = new QLabel(u"More"_s, m_more);
    AppText::setRole(moreHeading, AppText::Role::strong);
    moreLayout->addWidget(moreHeading);
    auto *flow = new QHBoxLayout;
    m_group = new QComboBox;
    m_groupBox = labelled(u"Party Group"_s, m_group);
    m_salesman = new QComboBox;
    m_salesmanBox =
        labelled(u"Salesman"_s, m_salesman, u"Sees this party, and its sales, in their own login"_s);
    m_currency = new QComboBox;
    m_currencyBox = labelled(u"Currency"_s, m_currency, u"A foreign party is billed and pays in it"_s);
    m_loyalty = lineEdit(Qt::ImhDigitsOnly);
    QWidget *loyaltyBox = labelled(u"Opening loyalty points"_s, m_loyalty);
    for (QWidget *box : {m_groupBox, m_salesmanBox, m_currencyBox, loyaltyBox}) {
        box->setFixedWidth(240);
        box->setParent(m_more);
        flow->addWidget(box, 0, Qt::AlignTop);
    }
    flow->addStretch();
    moreLayout->addLayout(flow);
    layout->addWidget(m_more);
    // The check belongs only to a box the user can see and correct. The hidden box is still filled
    // by fill and read by fieldMap, so the points the party already has are sent back with a save.
    if (m_settings.loyaltyEnabled)
        FieldValidator::attach(m_loyalty,
                               Validators::number(u"Opening points"_s, NumberOptions {.whole = true}));
    else
        loyaltyBox->hide();
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        // The first entry is added without data in rebuildChoices, so an invalid value here means
        // "None" and clears the choice. The salesman and currency boxes work the same way.
        const QVariant id = m_group->itemData(index);
        m_cubit->groupChanged(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    connect(m_salesman, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_salesman->itemData(index);
        m_cubit->salesmanChanged(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    connect(m_currency, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_currency->itemData(index);
        m_cubit->currencyChanged(code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt);
    });
    layout->addStretch();
    return tab;
}

QWidget *PartyFormDialog::buildFieldsTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    // Makes one name box and one value box per slot, in three lists that share the slot's index.
    // fill writes and slotEntries reads them by that index, so the lists must grow together.
    for (int i = 0; i < kCustomFieldSlots; ++i) {
        auto *name = lineEdit();
        auto *value = lineEdit();
        QWidget *nameBox = labelled(u"Field "_s + QString::number(i + 1) + u" Name"_s, name);
        QWidget *valueBox = labelled(u"Value"_s, value);
        // All value boxes have the caption "Value", so the slot number is added to tell them apart
        // for assistive technology: the first becomes "Field 1 Value". It is set after `labelled`,
        // whose caption has already named the input.
        value->setAccessibleName(u"Field "_s + QString::number(i + 1) + u" Value"_s);
        layout->addWidget(row({nameBox, valueBox}, m_stacked));
        m_slotNames << name;
        m_slotValues << value;
        m_slotDefined << false;
    }
    layout->addStretch();
    return tab;
}

// Writes every text box, or empties them when there is no party, as after "Save & New". The
// switches and combo boxes are not set here, because render draws them from the cubit's state; the
// date is taken from there too.
void PartyFormDialog::fill(const std::optional<Party> &party)
{
    // Reads one optional text field through a pointer to member and gives none when there is no
    // party, so each line below works for both cases.
    const auto text = [&party](auto member) -> std::optional<QString> {
        if (!party)
            return std::nullopt;
        return (*party).*member;
    };
    m_name->setText(party ? party->name : QString());
    setText(m_gstin, text(&Party::gstin));
    setText(m_phone, text(&Party::phone));
    setText(m_email, text(&Party::email));
    m_billing->setPlainText(text(&Party::billingAddress).value_or(QString()));
    setText(m_city, text(&Party::city));
    setText(m_pincode, text(&Party::pincode));
    setText(m_pan, text(&Party::pan));
    setText(m_tds, text(&Party::tdsSection));
    setText(m_tcs, text(&Party::tcsCode));
    m_shipping->setPlainText(text(&Party::shippingAddress).value_or(QString()));
    const double opening = party ? party->openingBalance : 0.0;
    // The sign is left out because the "To Receive" and "To Pay" choice carries it: -500 is shown
    // as 500. An opening balance of 0 leaves the box empty, so the placeholder is visible.
    m_opening->setText(opening == 0 ? QString() : numText(std::abs(opening)));
    m_limit->setText(party && party->creditLimit ? numText(*party->creditLimit) : QString());
    m_loyalty->setText(party && party->loyaltyOpening != 0 ? QString::number(party->loyaltyOpening)
                                                           : QString());

    const QList<CustomFieldEntry> entries = customFieldEntries(m_settings.partyFields, party);
    // With six entries the slots show the first four, and the last two wait here until fieldMap
    // sends them back. With four or fewer the list is empty.
    m_hiddenEntries = entries.mid(kCustomFieldSlots);
    for (int i = 0; i < kCustomFieldSlots; ++i) {
        const bool filled = i < entries.size();
        const bool defined = filled && entries.at(i).definedByFirm;
        m_slotNames[i]->setText(filled ? entries.at(i).name : QString());
        m_slotValues[i]->setText(filled ? entries.at(i).value : QString());
        // Set for every slot on each call, so a slot that no longer holds a field of the firm can
        // be edited again.
        m_slotNames[i]->setReadOnly(defined);
        AppSurface::set(m_slotNames[i], defined ? AppSurface::Kind::shadedField : AppSurface::Kind::none);
        m_slotDefined[i] = defined;
    }
    m_asOf->setValue(m_cubit->state().asOf);
}

// Puts a draft's name, phone and addresses into a new form, on top of the empty boxes the
// constructor left. It does nothing when an existing party is edited, whose own values must stay.
void PartyFormDialog::startFrom(const Party &draft)
{
    if (m_editing)
        return;
    m_name->setText(draft.name.trimmed());
    setText(m_phone, draft.phone);
    m_billing->setPlainText(draft.billingAddress.value_or(QString()));
    const QString shipping = draft.shippingAddress.value_or(QString());
    m_shipping->setPlainText(shipping);
    // The text alone is not enough: while shipping is off the box is hidden and the cubit sends an
    // empty address.
    if (!shipping.trimmed().isEmpty())
        m_cubit->shippingToggled(true);
}

QList<CustomFieldEntry> PartyFormDialog::slotEntries() const
{
    QList<CustomFieldEntry> entries;
    // heldByParty is left false, as additionalFieldsToSend reads it only for the hidden entries; a
    // slot is sent or dropped by its name.
    for (int i = 0; i < kCustomFieldSlots; ++i)
        entries.append({m_slotNames.at(i)->text(), m_slotValues.at(i)->text(), m_slotDefined.at(i), false});
    return entries;
}

// Collects the boxes under the names the request uses, except openingAmount and creditLimitAmount,
// which PartyFormCubit::body replaces after applying the direction and the limit choice. The text
// of hidden boxes is included too, and the cubit decides whether the shipping address is used.
QJsonObject PartyFormDialog::fieldMap() const
{
    const auto trimmed = [](const QString &text) {
        return QJsonValue(text.trimmed());
    };
    const auto amount = [](const std::optional<double> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    // The credit-limit and loyalty boxes are read the way their number check reads them.
    const std::optional<double> loyalty = parseNum(m_loyalty->text());
    QJsonObject fields;
    fields.insert(u"name"_s, trimmed(m_name->text()));
    fields.insert(u"gstin"_s, m_gstin->text().trimmed().toUpper());
    fields.insert(u"phone"_s, trimmed(m_phone->text()));
    fields.insert(u"email"_s, trimmed(m_email->text()));
    fields.insert(u"billingAddress"_s, trimmed(m_billing->toPlainText()));
    fields.insert(u"city"_s, trimmed(m_city->text()));
    fields.insert(u"pincode"_s, trimmed(m_pincode->text()));
    fields.insert(u"pan"_s, m_pan->text().trimmed().toUpper());
    fields.insert(u"tdsSection"_s, trimmed(m_tds->text()));
    fields.insert(u"tcsCode"_s, trimmed(m_tcs->text()));
    fields.insert(u"shippingAddress"_s, trimmed(m_shipping->toPlainText()));
    fields.insert(u"openingAmount"_s, amount(parseNum(m_opening->text())));
    fields.insert(u"creditLimitAmount"_s, amount(parseNum(m_limit->text())));
    // An empty box sends 0. parseNum gives a decimal number, so a fraction is cut off before the
    // value is turned into an integer.
    fields.insert(u"loyaltyOpening"_s, loyalty ? static_cast<qint64>(std::trunc(*loyalty)) : 0);
    fields.insert(u"additionalFields"_s, additionalFieldsToSend(slotEntries(), m_hiddenEntries));
    return fields;
}

void PartyFormDialog::save(bool andNew)
{
    // FormKeys can call this as well as the buttons, so disabling the buttons during a save is not
    // enough.
    if (m_cubit->state().status == SubmitStatus::submitting)
        return;
    if (!validateForm(this, m_form)) {
        const auto failed = [this](const QString &key) {
            FieldValidator *check = m_checks.value(key);
            return check && check->error().has_value();
        };
        // A failing box may sit on a tab that is not in front. Its tab is chosen before the search
        // for a focus target below, which passes over boxes that are not visible. The first tab
        // wins when both have an error.
        if (failed(u"email"_s))
            m_tabs->setCurrentIndex(0);
        else if (failed(u"opening"_s) || (m_cubit->state().customLimit && !parseNum(m_limit->text())))
            m_tabs->setCurrentIndex(1);
        // The first failing box that can be seen takes the focus.
        for (auto *check : m_form->findChildren<FieldValidator *>(u"fieldValidator"_s)) {
            if (check->error() && check->input() && check->input()->isVisibleTo(m_form)
                && check->input()->isVisible()) {
                if (QWidget *target = check->focusTarget())
                    target->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        return;
    }
    // The task is not awaited. The outcome arrives as a new state, which render passes on to
    // onStatusChanged.
    auto task = m_cubit->save(fieldMap(), andNew);
    Q_UNUSED(task);
}

void PartyFormDialog::askDelete()
{
    if (!m_editing || m_cubit->state().status == SubmitStatus::submitting)
        return;
    // The dialog may be gone by the time the user confirms, so the callback holds a pointer that
    // becomes null when the dialog is destroyed.
    QPointer<PartyFormDialog> self(this);
    confirmDelete(this, u"Do you really want to delete this party?"_s, u"Delete party"_s, [self] {
        if (!self)
            return;
        auto task = self->m_cubit->remove();
        Q_UNUSED(task);
    });
}

void PartyFormDialog::rebuildChoices()
{
    const PartyFormState &s = m_cubit->state();
    const auto rebuild = [](QComboBox *box, const QString &none,
                            const QList<QPair<QString, QString>> &entries,
                            const std::optional<QString> &chosen) {
        const QSignalBlocker block(box);
        // A box has one entry more than the list, for the "none" choice: three groups make four
        // entries. While the count fits, the entries stay and only the selection is updated. At
        // first the box has no entries, so even an empty list leads to the "none" entry being
        // added.
        if (box->count() != entries.size() + 1) {
            box->clear();
            box->addItem(none);
            for (const auto &[data, label] : entries)
                box->addItem(label, data);
        }
        // A chosen id that is not in the list, for example while load is still running, shows the
        // "none" entry. The state keeps the id, so it is selected once the list arrives and is
        // sent if the user saves without picking something else.
        const int index = chosen ? box->findData(*chosen) : -1;
        box->setCurrentIndex(index < 0 ? 0 : index);
    };
    QList<QPair<QString, QString>> groups;
    for (const PartyGroup &group : s.groups)
        groups.append({group.id, group.name});
    rebuild(m_group, u"None"_s, groups, s.groupId);
    QList<QPair<QString, QString>> salesmen;
    for (const Member &member : s.salesmen)
        salesmen.append({member.id, member.fullName});
    rebuild(m_salesman, u"Nobody"_s, salesmen, s.assignedUserId);
    QList<QPair<QString, QString>> currencies;
    for (const Currency &currency : s.currencies)
        currencies.append({currency.code, currency.symbol + u" "_s + currency.code});
    rebuild(m_currency, u"₹ INR"_s, currencies, s.currencyCode);

    // Groups follow the firm's setting, while the salesman and currency boxes need a list that is
    // not empty. The heading disappears with the whole section when none of the boxes, loyalty
    // included, is offered.
    m_groupBox->setVisible(m_settings.partyGroupsEnabled);
    m_salesmanBox->setVisible(!s.salesmen.isEmpty());
    m_currencyBox->setVisible(!s.currencies.isEmpty());
    m_more->setVisible(m_settings.partyGroupsEnabled || !s.salesmen.isEmpty() || !s.currencies.isEmpty()
                       || m_settings.loyaltyEnabled);
}

// Draws the whole state after each change, but leaves the text boxes alone apart from the date, so
// typed text survives a choice or the arrival of the lists.
void PartyFormDialog::render()
{
    if (wasDropped(this))
        return;
    const PartyFormState &s = m_cubit->state();
    showData(m_gstType, s.gstType);
    showData(m_state, s.stateCode ? QVariant(*s.stateCode) : QVariant());
    // A party with shipping switched on keeps the column even when the firm's setting is off.
    // Removing the address then hides the column, together with the button that would enable it
    // again.
    m_shippingColumn->setVisible(m_settings.shippingAddressEnabled || s.shippingEnabled);
    m_shippingBox->setVisible(s.shippingEnabled);
    m_enableShipping->setVisible(!s.shippingEnabled);
    m_toReceive->setChecked(s.toReceive);
    m_toPay->setChecked(!s.toReceive);
    m_noLimit->setChecked(!s.customLimit);
    m_customLimit->setChecked(s.customLimit);
    // The chosen side of each two-way choice stands out in the accent colour, the other is grey.
    for (QPushButton *side : {m_toReceive, m_toPay, m_noLimit, m_customLimit})
        AppSurface::set(side, side->isChecked() ? AppSurface::Kind::choiceOn : AppSurface::Kind::choiceOff);
    m_limitBox->setVisible(s.customLimit);
    // A date picked by the user returns here through the cubit and is already shown, so it is not
    // set a second time.
    if (m_asOf->value() != s.asOf)
        m_asOf->setValue(s.asOf);
    rebuildChoices();

    const bool submitting = s.status == SubmitStatus::submitting;
    m_main->setEnabled(!submitting);
    m_second->setEnabled(!submitting);
    // The caption makes room for the spinner during a save or delete and is put back from
    // m_mainText afterwards.
    m_main->setText(submitting ? QString() : m_mainText);
    m_spinner->setVisible(submitting);

    const int status = static_cast<int>(s.status);
    // render runs for every change of the state, but an outcome must be reported once. Without
    // this check, picking a group after a failed save would report the failure again. Two failures
    // in a row are both reported, because the submitting status lies between them.
    if (status != m_lastStatus) {
        m_lastStatus = status;
        onStatusChanged();
    }
}

void PartyFormDialog::onStatusChanged()
{
    const PartyFormState &s = m_cubit->state();
    // Messages for a saved or deleted party go to the parent, since this dialog closes right after
    // them. A failure or "Save & New" leaves the dialog open, so their messages are shown on it.
    QWidget *notices = parentWidget() ? parentWidget() : this;
    if (s.status == SubmitStatus::failure) {
        showError(this, s.error.value_or(QString()));
        return;
    }
    if (s.status != SubmitStatus::success)
        return;
    switch (s.result) {
    case PartyFormResult::saved:
        showSuccess(notices, m_editing ? u"Party updated"_s : u"Party saved"_s);
        accept();
        break;
    case PartyFormResult::savedAndNew:
        showSuccess(this, u"Party saved"_s);
        // The cubit has already put its choices back to those of a new party, so only the boxes
        // need emptying here. The old validation messages are cleared after that, and the form
        // returns to the first tab with the cursor in the name.
        fill(std::nullopt);
        clearValidation(m_form);
        m_tabs->setCurrentIndex(0);
        m_name->setFocus();
        m_discardGuard->rearm();
        break;
    case PartyFormResult::deleted:
        showSuccess(notices, u"Party deleted"_s);
        accept();
        break;
    case PartyFormResult::none:
        break;
    }
}

PartyFormDialog *showPartyForm(QWidget *parent, PartyDialogServices services, std::optional<Party> party,
                               std::function<void(const Party &)> onSaved)
{
    const FirmSettings settings = settingsOf(services.firm.get());
    std::optional<Party> draft;
    // A party without an id is a draft and not a stored party. The exchange leaves `party` empty,
    // so the cubit and the dialog work in the mode for adding, and startFrom copies the draft's
    // texts in afterwards.
    if (party && party->id.isEmpty())
        draft = std::exchange(party, std::nullopt);
    auto cubit = std::make_shared<PartyFormCubit>(services.parties, std::move(party), services.accounting,
                                                  services.auth);
    auto loading = cubit->load(); // runs on; the dialog keeps its holder
    Q_UNUSED(loading);
    auto *dialog = new PartyFormDialog(cubit, settings, parent);
    if (draft)
        dialog->startFrom(*draft);
    if (onSaved) {
        // The handler holds the cubit without owning it. The dialog owns a share of the cubit and
        // is also the context of the connection, so the handler is no longer called once the
        // dialog is gone.
        PartyFormCubit *holder = cubit.get();
        // After "Save & New" the state still holds the success and the saved party while the user
        // makes choices for the next one, and each choice emits again. Remembering the last
        // reported party keeps onSaved from being called for it a second time. A delete is not
        // reported, because its result is neither of the two below.
        auto reported = std::make_shared<std::optional<Party>>();
        QObject::connect(holder, &HolderBase::changed, dialog, [holder, onSaved, reported] {
            const PartyFormState &s = holder->state();
            if (s.status == SubmitStatus::success && s.saved && *reported != s.saved
                && (s.result == PartyFormResult::saved || s.result == PartyFormResult::savedAndNew)) {
                *reported = s.saved;
                onSaved(*s.saved);
            }
        });
    }
    openDialog(dialog, parent);
    return dialog;
}

} // namespace orvane

#include "moc_party_form_dialog.cpp"
