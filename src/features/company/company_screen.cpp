/*
 * Builds and runs the company profile form: a stack switches between a loading view, the form and
 * a retry view. The text boxes alone hold typed values until a save, while choices, the books date
 * and picture ids go to the cubit at each change and come back through render(). render() compares
 * the new state with m_last to decide when to refill the boxes and announce a successful save.
 * save() validates the form and hands the trimmed text to the cubit, which adds the choices.
 */
#include "features/company/company_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "data/models/gst.h"
#include "features/company/company_cubit.h"
#include "session/auth_bloc.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/image_slot.h"
#include "shared/inline_spinner.h"
#include "shared/notices.h"
#include "shared/tab_chain.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Compiled once, on first use. It accepts capitals only, so callers trim and upper-case first:
// 27AAACA1234C1Z5 splits into 27, AAACA, 1234, C, 1, Z and 5.
const QRegularExpression &gstinPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"));
    return pattern;
}

// Stacks label, input and optional note in one container, so layoutFields() can move them as a
// unit. The container becomes the input's parent and has none itself until the grid takes it.
QWidget *field(const QString &label, QWidget *input, const QString &note = QString())
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *l = new QLabel(label, box);
    l->setBuddy(input);
    v->addWidget(l);
    input->setParent(box);
    v->addWidget(input);
    if (!note.isEmpty()) {
        auto *n = new QLabel(note, box);
        AppText::setRole(n, AppText::Role::muted);
        v->addWidget(n);
    }
    return box;
}

// The first entry carries an invalid QVariant, which chosen() reads as "nothing selected";
// showChoice() relies on it being at index 0.
QComboBox *choice(const QString &label, const QStringList &options)
{
    auto *box = new QComboBox;
    box->setAccessibleName(label);
    box->addItem(QStringLiteral("Select ") + label, QVariant());
    for (const QString &o : options)
        box->addItem(o, o);
    return box;
}

void showChoice(QComboBox *box, const std::optional<QString> &value)
{
    const int index = value ? box->findData(*value) : 0;
    // Without the blocker, showing a value would report it back to the cubit as a user's choice. A
    // stored value outside the options would then be replaced by nullopt; this way the state keeps
    // it and a save sends it again.
    QSignalBlocker block(box);
    box->setCurrentIndex(index < 0 ? 0 : index); // a value outside the options shows as no choice
}

std::optional<QString> chosen(QComboBox *box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
}

} // namespace

// Without files and dialogs no picture slots are made: m_logo and m_signature stay null, and the
// picture ids pass through a save unchanged.
CompanyScreen::CompanyScreen(FirmRepository &repository, std::shared_ptr<AuthBloc> session, QWidget *parent)
    : CompanyScreen(repository, std::move(session), nullptr, nullptr, parent)
{ }

CompanyScreen::CompanyScreen(FirmRepository &repository, std::shared_ptr<AuthBloc> session,
                             FilesRepository *files, FileDialogs *dialogs, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<CompanyCubit>(repository, std::move(session)))
{
    // The order of adding matters: the loading view is index 0 and the form index 1, which
    // render() selects by number. A retry view is added behind them.
    m_stack = new QStackedLayout(this);
    m_loading = new QWidget(this);
    auto *lv = new QVBoxLayout(m_loading);
    lv->addWidget(new InlineSpinner(QColor(), m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_card = new QWidget;
    auto *card = new QVBoxLayout(m_card);
    auto *heading = new QLabel(QStringLiteral("Edit Profile"), m_card);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPixelSize(19);
    heading->setFont(hf);
    card->addWidget(heading);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(16);
    card->addLayout(m_grid);

    // Makes a text box and registers it under its key, the same key that fill(), edited() and
    // save() use to find it.
    const auto text = [this](const QString &key, bool capitals = false) {
        auto *box = new QLineEdit;
        box->setObjectName(key + QStringLiteral("Box"));
        // textEdited fires for typing but not for setText(), so the replacement below does not
        // call this handler again.
        if (capitals)
            connect(box, &QLineEdit::textEdited, box, [box](const QString &t) {
                if (t != t.toUpper()) {
                    // setText() moves the cursor to the end, so its place is put back; otherwise a
                    // small letter typed mid-word would throw the user to the end of the box.
                    const int pos = box->cursorPosition();
                    box->setText(t.toUpper());
                    box->setCursorPosition(pos);
                }
            });
        m_boxes.insert(key, box);
        return box;
    };

    QLineEdit *name = text(QStringLiteral("name"));
    FieldValidator::attach(name, Validators::minLength(QStringLiteral("Business name"), 2));
    m_fields << field(QStringLiteral("Business Name *"), name);
    m_fields << field(QStringLiteral("Phone Number"), text(QStringLiteral("phone")));
    QLineEdit *gstin = text(QStringLiteral("gstin"), true);
    // An empty GSTIN passes, as the field is optional. The text is trimmed and capitalised just as
    // save() does it, so what is judged here is what will be sent.
    FieldValidator::attach(gstin, [](const QVariant &v) -> std::optional<QString> {
        const QString t = v.toString().trimmed().toUpper();
        if (t.isEmpty() || gstinPattern().match(t).hasMatch())
            return std::nullopt;
        return QStringLiteral("GSTIN must be 15 characters, like 27AAACA1234C1Z5");
    });
    m_fields << field(QStringLiteral("GSTIN"), gstin);
    QLineEdit *email = text(QStringLiteral("email"));
    FieldValidator::attach(email, Validators::email(QStringLiteral("Email ID")), nullptr,
                           FieldValidator::Judge::onLeave);
    m_fields << field(QStringLiteral("Email ID"), email);
    m_books = new DateField(QStringLiteral("Account Books Beginning Date"), QString(),
                            [this](const QString &date) { m_cubit->booksStartDateChanged(date); });
    m_fields << m_books;
    m_type = choice(QStringLiteral("Business Type"),
                    {QStringLiteral("Retail"), QStringLiteral("Wholesale"), QStringLiteral("Distributor"),
                     QStringLiteral("Service"), QStringLiteral("Manufacturing"), QStringLiteral("Others")});
    m_fields << field(QStringLiteral("Business Type"), m_type);
    m_category = choice(
        QStringLiteral("Business Category"),
        {QStringLiteral("Accounting & CA"), QStringLiteral("Agriculture"), QStringLiteral("Automobile"),
         QStringLiteral("Electronics"), QStringLiteral("Fashion & Apparel"), QStringLiteral("FMCG"),
         QStringLiteral("Furniture"), QStringLiteral("Grocery"), QStringLiteral("Hardware"),
         QStringLiteral("Healthcare & Pharmacy"), QStringLiteral("Jewellery"),
         QStringLiteral("Restaurant & Food"), QStringLiteral("Stationery"), QStringLiteral("Others")});
    m_fields << field(QStringLiteral("Business Category"), m_category);
    m_state = new QComboBox;
    m_state->setAccessibleName(QStringLiteral("State"));
    m_state->addItem(QStringLiteral("Select State"), QVariant());
    // The label is what the user sees; the code stored beside it is what the cubit holds and the
    // firm is compared with.
    for (const GstState &s : gstStateCodes())
        m_state->addItem(gstStateLabel(s), s.code);
    m_fields << field(QStringLiteral("State"), m_state);
    m_fields << field(QStringLiteral("City"), text(QStringLiteral("city")));
    QLineEdit *pan = text(QStringLiteral("pan"), true);
    FieldValidator::attach(pan, Validators::pan());
    m_fields << field(QStringLiteral("PAN"), pan, QStringLiteral("For TDS / TCS statements"));
    QLineEdit *tan = text(QStringLiteral("tan"), true);
    FieldValidator::attach(tan, Validators::tan());
    m_fields << field(QStringLiteral("TAN"), tan, QStringLiteral("Needed only if you deduct or collect tax"));
    QLineEdit *pincode = text(QStringLiteral("pincode"));
    FieldValidator::attach(pincode, Validators::pincode());
    m_fields << field(QStringLiteral("Pincode"), pincode);
    m_address = new QPlainTextEdit;
    m_address->setObjectName(QStringLiteral("addressBox"));
    // Tab moves on to the next field instead of typing a tab character into the address.
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 4 + 12);
    // The address must stay last in m_fields, because layoutFields() gives the last field the
    // double width.
    m_fields << field(QStringLiteral("Business Address"), m_address);

    if (files && dialogs) {
        // The pictures printed documents carry; each slot reports a new file id, kept until Save.
        auto *picturesTitle = new QLabel(QStringLiteral("Logo and signature"), m_card);
        AppText::setRoles(picturesTitle, {AppText::Role::minorHeading, AppText::Role::strong});
        card->addWidget(picturesTitle);
        auto *picturesNote = new QLabel(
            QStringLiteral("Printed on invoices and other documents. PNG, JPEG or WebP, up to 5 MB."),
            m_card);
        picturesNote->setWordWrap(true);
        AppText::setRole(picturesNote, AppText::Role::muted);
        card->addWidget(picturesNote);
        auto *pictures = new QHBoxLayout;
        pictures->setSpacing(24);
        // Both slots start empty; render() gives them the firm's file ids once it is loaded.
        m_logo = new ImageSlot(
            *files, *dialogs, QStringLiteral("Business logo"), std::nullopt,
            [this](const std::optional<QString> &id) { m_cubit->logoChanged(id); }, 150, 100,
            AppIcons::named(QStringLiteral("storefront")), m_card);
        m_signature = new ImageSlot(
            *files, *dialogs, QStringLiteral("Signature"), std::nullopt,
            [this](const std::optional<QString> &id) { m_cubit->signatureChanged(id); }, 240, 100,
            AppIcons::named(QStringLiteral("edit")), m_card);
        pictures->addWidget(m_logo, 0, Qt::AlignTop);
        pictures->addWidget(m_signature, 0, Qt::AlignTop);
        pictures->addStretch();
        card->addLayout(pictures);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_card);
    m_save = new QPushButton(QStringLiteral("Save Changes"), m_card);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    card->addLayout(buttons);
    card->addStretch();
    // The scroll area takes ownership of the card, which was created without a parent.
    scroll->setWidget(m_card);
    // Ctrl+S and F10 save, Escape puts the saved values back once the user agrees to lose the edits.
    KeyboardScope *keys = FormKeys::scope(
        scroll, [this] { save(); }, [this] { escape(); }, this);
    // Escape is offered while there is something to put back and no save of it is on its way.
    keys->setAvailableWhen({AppCommand::cancel}, [this] { return edited() && !saving(); });
    m_stack->addWidget(keys);
    // Places the fields for the first time: m_columns is still 0, which no width yields, so the
    // early return cannot apply.
    layoutFields();
    m_card->installEventFilter(this);
    // The pictures follow the address in Tab order, as they are drawn, and the buttons follow them.
    if (m_logo && m_signature)
        chainTabsAfter(m_address, tabStopsUnder(m_logo) + tabStopsUnder(m_signature));
    FormKeys::buttonsLast(m_card, {m_cancel, m_save});
    FormKeys::focusFirstFieldOnShow(m_card);

    // Connected only after the options are in, since adding the first item already changes the
    // current index and would be reported as a choice.
    connect(m_type, &QComboBox::currentIndexChanged, this,
            [this] { m_cubit->businessTypeChanged(chosen(m_type)); });
    connect(m_category, &QComboBox::currentIndexChanged, this,
            [this] { m_cubit->businessCategoryChanged(chosen(m_category)); });
    connect(m_state, &QComboBox::currentIndexChanged, this,
            [this] { m_cubit->stateChanged(chosen(m_state)); });
    // A complete GSTIN also selects the state, because its first two digits are the state code:
    // 27AAACA1234C1Z5 gives 27. Incomplete text or a code missing from the list leaves the choice
    // alone.
    connect(gstin, &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString g = t.trimmed().toUpper();
        if (!gstinPattern().match(g).hasMatch())
            return;
        const QString code = g.left(2);
        for (const GstState &s : gstStateCodes()) {
            if (s.code == code) {
                m_cubit->stateChanged(code);
                return;
            }
        }
    });
    connect(m_save, &QPushButton::clicked, this, &CompanyScreen::save);
    connect(m_cancel, &QPushButton::clicked, this, &CompanyScreen::cancel);
    // Bound before load() starts, so the states emitted by the load reach render().
    m_cubit.bind(this, &CompanyScreen::render);
    m_cubit->load();
    // Draws the current state at once, without waiting for the next change.
    render();
}

// Defined here because the header only forward-declares CompanyCubit, while this file sees the
// complete type.
CompanyScreen::~CompanyScreen() = default;

// Spreads the fields over one to three columns by the card's width. It returns early while the
// column count stays the same, so most resize events cost nothing: 950 to 1000 pixels keeps three
// columns, 950 to 850 moves to two.
void CompanyScreen::layoutFields()
{
    const int inner = m_card->width();
    const int columns = inner >= 900 ? 3 : inner >= 600 ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Only takes the fields out of the grid; the widgets live on with their text and are added
    // again below.
    for (QWidget *w : m_fields)
        m_grid->removeWidget(w);
    int row = 0;
    int col = 0;
    for (QWidget *w : m_fields) {
        const bool wideField = w == m_fields.constLast();
        const int span = wideField ? qMin(2, columns) : 1;
        // A field that does not fit starts a new row. With three columns the twelve single fields
        // fill rows 0 to 3; the address then needs 3 + 2 = 5 columns, so it goes to row 4, column
        // 0, and spans two.
        if (col + span > columns) {
            ++row;
            col = 0;
        }
        m_grid->addWidget(w, row, col, 1, span);
        col += span;
    }
    // Columns no longer used get stretch 0; after a change from three to one, the empty two would
    // otherwise still claim their share of the width.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

bool CompanyScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The columns follow the card's own width: it gets it only once the form replaces the loading view
    // and again whenever the scroll bar comes or goes, neither of which resizes the screen.
    if (watched == m_card && event->type() == QEvent::Resize)
        layoutFields();
    // The resize is only observed here and still goes on to the card.
    return QWidget::eventFilter(watched, event);
}

// Writes the saved firm into the text boxes and overwrites what was typed. The choices, date and
// pictures are not touched, as render() draws those from the state.
void CompanyScreen::fill()
{
    const auto &firm = m_cubit->state().firm;
    if (!firm)
        return;
    // The key must be one registered in the constructor; any other yields a null box, which is
    // dereferenced at once.
    const auto put = [this](const char *key, const std::optional<QString> &value) {
        m_boxes.value(QString::fromLatin1(key))->setText(value.value_or(QString()));
    };
    m_boxes.value(QStringLiteral("name"))->setText(firm->name);
    put("phone", firm->phone);
    put("gstin", firm->gstin);
    put("email", firm->email);
    put("pincode", firm->pincode);
    put("city", firm->city);
    put("tan", firm->tan);
    put("pan", firm->pan);
    m_address->setPlainText(firm->address.value_or(QString()));
}

// Text is compared exactly as typed, so even a trailing space counts as an edit although save()
// would trim it. A field added to the form has to be added here too, or Escape would drop its
// edits without asking.
bool CompanyScreen::edited() const
{
    const CompanyState &s = m_cubit->state();
    if (!s.firm)
        return false;
    const Firm &firm = *s.firm;
    const auto differs = [this](const char *key, const std::optional<QString> &value) {
        return m_boxes.value(QString::fromLatin1(key))->text() != value.value_or(QString());
    };
    // The same empty-to-nullopt step as in the cubit's apply(); without it a firm with no books
    // date would always look edited.
    const std::optional<QString> books =
        firm.booksStartDate.isEmpty() ? std::nullopt : std::optional<QString>(firm.booksStartDate);
    return differs("name", firm.name) || differs("phone", firm.phone) || differs("gstin", firm.gstin)
        || differs("email", firm.email) || differs("pincode", firm.pincode) || differs("city", firm.city)
        || differs("tan", firm.tan) || differs("pan", firm.pan)
        || m_address->toPlainText() != firm.address.value_or(QString()) || s.businessType != firm.businessType
        || s.businessCategory != firm.businessCategory || s.stateCode != firm.stateCode
        || s.booksStartDate != books || s.logoFileId != firm.logoFileId
        || s.signatureFileId != firm.signatureFileId;
}

// Draws the whole screen from the cubit's state. With no firm it shows the loading or retry view;
// once there is a firm the form stays up, even if a later load fails.
void CompanyScreen::render()
{
    const CompanyState s = m_cubit->state();
    if (!s.firm) {
        if (s.loadStatus == LoadStatus::failure) {
            // The message is fixed when the retry view is made, so a repeated failure replaces the
            // view. deleteLater() leaves the old one alive until control is back in the event
            // loop.
            if (m_failure) {
                m_stack->removeWidget(m_failure);
                m_failure->deleteLater();
            }
            m_failure = new ErrorRetry(
                s.error.value_or(QString()), [this] { m_cubit->load(); }, this);
            m_stack->addWidget(m_failure);
            m_stack->setCurrentWidget(m_failure);
        } else {
            m_stack->setCurrentWidget(m_loading);
        }
        m_last = s;
        return;
    }
    // Index 1 is the form, added right after the loading view.
    m_stack->setCurrentIndex(1);
    // The boxes show a newly loaded or saved firm; typed edits stay while a save runs or after it failed.
    if (s.firm != m_last.firm)
        fill();
    // Drawn on every pass, as these values live in the state and the user's latest choice is
    // already in it.
    showChoice(m_type, s.businessType);
    showChoice(m_category, s.businessCategory);
    showChoice(m_state, s.stateCode);
    // Set only when it differs, so a date the user has just entered is not written back into its
    // own field.
    if (m_books->value() != s.booksStartDate.value_or(QString()))
        m_books->setValue(s.booksStartDate.value_or(QString()));
    if (m_logo)
        m_logo->setFileId(s.logoFileId);
    if (m_signature)
        m_signature->setFileId(s.signatureFileId);
    // Only the buttons are disabled; the fields can still be changed while a save runs.
    const bool submitting = s.submitStatus == SubmitStatus::submitting;
    m_save->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
    m_save->setText(submitting ? QStringLiteral("…") : QStringLiteral("Save Changes"));
    // Acts on the change of status alone, so later passes with the same status, such as after a
    // new choice, do not repeat the success notice.
    if (s.submitStatus != m_last.submitStatus) {
        if (s.submitStatus == SubmitStatus::success)
            showSuccess(this, QStringLiteral("Company profile saved"));
        if (s.submitStatus != SubmitStatus::submitting && m_focusBeforeSave) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !m_card->isAncestorOf(focus))
                m_focusBeforeSave->setFocus(Qt::OtherFocusReason);
        } else if (s.submitStatus == SubmitStatus::failure)
            showError(this, s.error.value_or(QString()));
    }
    // Stored last, because the comparisons above need the state of the previous pass.
    m_last = s;
}

// The explicit fill() is needed: reset() keeps the same firm, so render() sees no new one and
// would leave the typed text in place.
void CompanyScreen::cancel()
{
    m_cubit->reset();
    fill();
    clearValidation(m_card);
}

bool CompanyScreen::saving() const
{
    return m_cubit->state().submitStatus == SubmitStatus::submitting;
}

void CompanyScreen::escape()
{
    // What is being saved is not put back: the answer fills the form with what was stored.
    if (saving())
        return;
    // A stray Escape must not throw typed edits away: the form asks first, as every other form does.
    if (!edited()) {
        cancel();
        return;
    }
    confirmDiscard(this, [this] {
        // Checked again because a save may have started while the question was open.
        if (!saving())
            cancel();
    });
}

// Collects the typed values and passes them on, provided no save is running and the form is valid.
// The shortcuts call this directly, so the disabled button alone would not keep a second save out.
void CompanyScreen::save()
{
    if (m_cubit->state().submitStatus == SubmitStatus::submitting)
        return;
    // Focus stays where it was: the save button is disabled while the save runs, which would push it away.
    QWidget *focus = QApplication::focusWidget();
    // With the focus outside the card, the first field is remembered instead.
    m_focusBeforeSave = focus && m_card->isAncestorOf(focus) ? focus : FormKeys::firstField(m_card);
    if (!validateForm(this, m_card))
        return;
    QJsonObject body;
    // Values go out trimmed, the three tax numbers also in capitals: " 27aaaca1234c1z5 " is sent
    // as 27AAACA1234C1Z5. An empty box sends an empty string, so clearing a field reaches the
    // server.
    const auto put = [this, &body](const char *key, bool capitals) {
        QString value = m_boxes.value(QString::fromLatin1(key))->text().trimmed();
        if (capitals)
            value = value.toUpper();
        body.insert(QString::fromLatin1(key), value);
    };
    put("name", false);
    put("phone", false);
    put("gstin", true);
    put("email", false);
    put("pincode", false);
    put("city", false);
    put("tan", true);
    put("pan", true);
    body.insert(QStringLiteral("address"), m_address->toPlainText().trimmed());
    m_cubit->save(body);
}

} // namespace orvane

#include "moc_company_screen.cpp"
