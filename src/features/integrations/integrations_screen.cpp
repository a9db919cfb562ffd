/*
 * Shows the integrations as a column of cards and opens the dialogs that work on them: key form,
 * test message and disconnecting. The list cubit reads from the repository, and the view passes
 * its states to renderCards, which matches cards to integrations by provider. After a save the
 * cubit loads again instead of taking the list that the save returned, so the cards have one
 * source. Dialog callbacks run after the method that opened them has returned, so they hold copies
 * or a guarded pointer to the screen. The repository must outlive the screen and these callbacks.
 */
#include "features/integrations/integrations_screen.h"

#include "data/repositories/integrations_repository.h"
#include "features/integrations/integration_card.h"
#include "features/integrations/key_form.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/field_validator.h"
#include "shared/helper_text.h"
#include "shared/labelled_field.h"
#include "shared/list_cubit_view.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"
#include "shared/titled_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QWidget *labelled(const QString &label, QWidget *input, const std::optional<QString> &note, QWidget *parent)
{
    QWidget *box = captionedBox(label, input, parent, 6);
    if (note) {
        auto *helper = new HelperText(*note, box);
        helper->setWordWrap(true);
        // Caps the note at three lines of text plus 4 pixels: with a line spacing of 16 that is
        // 52, and a longer note is cut off there.
        helper->setMaximumHeight(helper->fontMetrics().lineSpacing() * 3 + 4);
        box->layout()->addWidget(helper);
    }
    return box;
}

// The dialog in test() works with a bool result, so this waits for the message and then yields
// true. An exception from the wait leaves the coroutine before that. The strings are taken by
// value because a coroutine can outlive its caller's arguments.
QCoro::Task<bool> sendTest(IntegrationsRepository *repository, QString channel, QString to)
{
    co_await repository->testMessage(std::move(channel), std::move(to));
    co_return true;
}

} // namespace

IntegrationsScreen::IntegrationsScreen(IntegrationsRepository &repository, Clipboard &clipboard,
                                       std::function<void(const QString &)> go, QWidget *parent)
    : QWidget(parent)
    , m_repository(&repository)
    , m_clipboard(&clipboard)
    , m_go(std::move(go))
    , m_cubit(std::make_shared<ListCubit<Integration>>([&repository] { return repository.integrations(); }))
{
    auto *messages = new QPushButton(AppIcons::named(u"forum"_s), u"Messages"_s);
    messages->setObjectName(u"messages"_s);
    AppButtons::apply(messages, AppButtons::Style::outlined);
    connect(messages, &QPushButton::clicked, this, [this] { this->go(u"/messages"_s); });

    // One function makes the empty column, the other fills it for a state. renderCards casts the
    // layout to QVBoxLayout without a check, so the first must go on giving it one.
    auto *list = new ListCubitView<Integration>(
        m_cubit.shared(),
        [](const ListState<Integration> &) {
            auto *content = new QWidget;
            auto *layout = new QVBoxLayout(content);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(12);
            return content;
        },
        [this](QWidget *content, const ListState<Integration> &s) { renderCards(content, s); });
    auto *page = new TitledPage(
        u"Integrations"_s,
        u"Connect the services you have an account with. Keys are stored encrypted on the server and are "
        u"never "
        "shown again. Everything works without them; these add sending, filing and online payments."_s,
        {messages}, {list}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The coroutine starts at once and carries on when its task is dropped, so the constructor
    // does not wait for the list.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

IntegrationsScreen::~IntegrationsScreen() = default;

void IntegrationsScreen::go(const QString &location) const
{
    if (m_go)
        m_go(location);
}

// Works by elimination: take() moves each card still wanted out of m_cards, and what is left there
// has no integration any more. With cards for a and b and a state of b and c, b is reused if
// equal, c is created and a is deleted at the end.
void IntegrationsScreen::renderCards(QWidget *content, const ListState<Integration> &state)
{
    auto *layout = static_cast<QVBoxLayout *>(content->layout());
    // A card whose integration did not change stays as it is (and keeps the focus).
    QHash<QString, IntegrationCard *> kept;
    for (const Integration &integration : state.items) {
        IntegrationCard *card = m_cards.take(integration.provider);
        if (!card || card->integration() != integration) {
            delete card;
            card = new IntegrationCard(integration, *this, content);
        }
        kept.insert(integration.provider, card);
        // Taking a card out and adding it again puts it at the end, so after the loop the reused
        // and new cards stand in the order of the items.
        layout->removeWidget(card);
        layout->addWidget(card);
    }
    qDeleteAll(m_cards);
    m_cards = std::move(kept);
}

// Makes one editor per field and files it by key in the map for its kind. Options are tested
// first, then multi-line, so a field with options becomes a drop-down whatever else it says, and
// only single lines reach the password echo.
void IntegrationsScreen::edit(const Integration &integration)
{
    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    auto *help = new HelperText(integration.help, body);
    help->setWordWrap(true);
    fields->addWidget(help);
    // The editors belong to the form and go with it; typed secrets leave memory with the dialog.
    QHash<QString, QLineEdit *> lines;
    QHash<QString, QPlainTextEdit *> blocks;
    QHash<QString, QComboBox *> choices;
    for (const IntegrationField &field : integration.fields) {
        const QString label = key_form::labelOf(field);
        if (field.options) {
            auto *picker = new QComboBox;
            picker->setObjectName(u"field:"_s + field.key);
            picker->addItems(*field.options);
            const std::optional<QString> chosen = key_form::initialChoice(field);
            // Adding items to an empty combo box selects the first one, so -1 is set when there is
            // no initial choice; the placeholder then shows and the validator gets an empty
            // string. With the options test and live and the value live, the index is 1.
            picker->setCurrentIndex(chosen ? int(field.options->indexOf(*chosen)) : -1);
            picker->setPlaceholderText(u"Choose"_s);
            fields->addWidget(labelled(label, picker, std::nullopt, body));
            FieldValidator::attach(
                picker,
                [picker] { return QVariant(picker->currentIndex() < 0 ? QString() : picker->currentText()); },
                [field](const QVariant &value) { return key_form::choiceProblem(field, value.toString()); });
            choices.insert(field.key, picker);
            continue;
        }
        const std::optional<QString> note = key_form::noteOf(field);
        if (key_form::isMultiLine(field)) {
            auto *block = new QPlainTextEdit;
            block->setObjectName(u"field:"_s + field.key);
            block->setTabChangesFocus(true);
            block->setPlainText(key_form::initialText(field));
            const int line = block->fontMetrics().lineSpacing();
            block->setMinimumHeight(line * 3 + 12);
            block->setMaximumHeight(line * 6 + 12);
            fields->addWidget(labelled(label, block, note, body));
            FieldValidator::attach(
                block, [block] { return QVariant(block->toPlainText()); },
                [field](const QVariant &value) { return key_form::textProblem(field, value.toString()); });
            blocks.insert(field.key, block);
            continue;
        }
        auto *line = new QLineEdit;
        line->setObjectName(u"field:"_s + field.key);
        line->setText(key_form::initialText(field));
        if (field.secret) {
            line->setEchoMode(QLineEdit::Password);
            line->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        }
        fields->addWidget(labelled(label, line, note, body));
        FieldValidator::attach(
            line, [field](const QVariant &value) { return key_form::textProblem(field, value.toString()); });
        lines.insert(field.key, line);
    }
    // Taller forms scroll inside the dialog.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->setMaximumHeight(460);
    // The form asks for its own height plus 8, up to the maximum: a body of 200 gives 208, one of
    // 600 gives 460 and scrolls.
    scroll->setMinimumHeight(std::min(460, body->sizeHint().height() + 8));

    IntegrationsRepository *repository = m_repository;
    const QString provider = integration.provider;
    const QList<IntegrationField> fieldList = integration.fields;
    // Reads the editors when it runs, so it sends what stands in them at submit. It holds plain
    // pointers to them and may run only while the form exists. Lines and blocks share one map,
    // because valuesOf only tells texts from choices.
    auto action = [repository, provider, fieldList, lines, blocks, choices] {
        QMap<QString, QString> texts;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            texts.insert(it.key(), it.value()->text());
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
            texts.insert(it.key(), it.value()->toPlainText());
        QMap<QString, QString> chosen;
        for (auto it = choices.cbegin(); it != choices.cend(); ++it)
            chosen.insert(it.key(), it.value()->currentIndex() < 0 ? QString() : it.value()->currentText());
        return repository->save(provider, key_form::valuesOf(fieldList, texts, chosen));
    };
    const QString title = integration.title;
    // The screen can go away while the save is running; the pointer is then null and the callback
    // does nothing.
    QPointer<IntegrationsScreen> self(this);
    showSubmitDialog<QList<Integration>>(
        this, integration.title, [scroll](std::function<void()>) { return QList<QWidget *> {scroll}; },
        action,
        [self, title](const QList<Integration> &) {
            if (!self)
                return;
            auto task = self->m_cubit->load();
            Q_UNUSED(task);
            showSuccess(self, title + u" saved"_s);
        });
}

void IntegrationsScreen::test(const Integration &integration)
{
    auto *number = new QLineEdit;
    number->setObjectName(u"testNumber"_s);
    number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QWidget *box = labelled(u"Your mobile number"_s, number, u"The test goes to this number."_s, nullptr);
    FieldValidator::attach(
        number, [](const QVariant &value) { return key_form::testNumberProblem(value.toString()); });
    IntegrationsRepository *repository = m_repository;
    const QString channel = integration.provider;
    QPointer<IntegrationsScreen> self(this);
    showSubmitDialog<bool>(
        this, u"Send a test message"_s, [box](std::function<void()>) { return QList<QWidget *> {box}; },
        [repository, channel, number] { return sendTest(repository, channel, number->text()); },
        [self](const bool &) {
            if (self)
                showSuccess(self, u"Test message sent"_s);
        });
}

// Within this class the name hides QObject::disconnect, so a call to Qt's version has to be
// qualified. The callback holds the cubit and not the screen, so it does not need the screen to be
// there when the user confirms.
void IntegrationsScreen::disconnect(const Integration &integration)
{
    const QString provider = integration.provider;
    IntegrationsRepository *repository = m_repository;
    std::shared_ptr<ListCubit<Integration>> cubit = m_cubit.shared();
    confirmDelete(
        this, u"The saved keys are deleted. You can add them again later."_s,
        u"Disconnect "_s + integration.title + u"?"_s,
        [cubit, repository, provider] {
            auto task = cubit->run([repository, provider] { return repository->disconnect(provider); });
            Q_UNUSED(task);
        },
        u"Disconnect"_s);
}

} // namespace orvane

#include "moc_integrations_screen.cpp"
