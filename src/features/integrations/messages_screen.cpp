/*
 * Lets the user write one message to all customers and shows the log of sent messages below it.
 * The view calls makePage for the composer and the empty log card, then renderRows fills that card
 * for a state. The chosen channel lives in its own cubit: a click on a channel button sets it, and
 * the binding made in the constructor brings the buttons in line. Sending goes from send, which
 * asks first, to sendNow, which calls the repository, reloads the log and then reports the counts.
 */
#include "features/integrations/messages_screen.h"

#include "core/api_result.h"
#include "data/repositories/integrations_repository.h"
#include "features/integrations/send_dialog.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/format.h"
#include "shared/helper_text.h"
#include "shared/list_cubit_view.h"
#include "shared/notices.h"
#include "shared/rows_card.h"
#include "shared/titled_page.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Counted in UTF-16 units, as QString does, so many emoji take two of the 500.
constexpr int kMessageLimit = 500;

// One row of the log.
QWidget *logRow(const MessageEntry &entry)
{
    auto *row = new QWidget;
    row->setObjectName(u"message"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel(row);
    icon->setObjectName(u"channelIcon"_s);
    const QColor tone = entry.sent ? AppColors::tick() : AppColors::destructive();
    icon->setPixmap(AppIcons::named(entry.channel == u"sms"_s ? u"sms"_s : u"chat"_s, tone).pixmap(22, 22));
    icon->setProperty("sent", entry.sent);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(entry.partyName.value_or(entry.to) + u" · "_s + entry.kind, row);
    title->setObjectName(u"title"_s);
    AppText::setRole(title, AppText::Role::strong);
    texts->addWidget(title);
    // For a failure the error comes before the body, so shortening the text cuts the message
    // before the reason.
    const QString detail = entry.sent ? entry.body : entry.error.value_or(u"Failed"_s) + u"\n"_s + entry.body;
    auto *subtitle = new QLabel(row);
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setWordWrap(true);
    AppText::setRole(subtitle, entry.sent ? AppText::Role::label : AppText::Role::negative);
    // At most three lines, cut with an ellipsis.
    const QStringList lines = detail.split(u'\n');
    QString shown = lines.mid(0, 3).join(u'\n');
    // Lines are counted by newline characters. An error followed by a three-line body makes four,
    // so the first three are shown with an ellipsis; a single line of 400 characters is cut to
    // 300. The tooltip keeps the whole text.
    if (lines.size() > 3 || shown.size() > 300)
        shown = shown.left(300).trimmed() + u"…"_s;
    subtitle->setText(shown);
    subtitle->setToolTip(detail);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    // Converted before date and time are split, since the day can change: 20:00 UTC is 01:30 on
    // the next day at +05:30.
    const QDateTime local = entry.createdAt.toLocalTime();
    auto *when = new QLabel(displayDateOr(local.date().toString(Qt::ISODate)) + u"\n"_s
                                + QLocale::system().toString(local.time(), QLocale::ShortFormat),
                            row);
    when->setObjectName(u"when"_s);
    when->setAlignment(Qt::AlignRight | Qt::AlignTop);
    AppText::setRoles(when, {AppText::Role::muted, AppText::Role::small});
    layout->addWidget(when);
    row->setAccessibleName(title->text());
    return row;
}

} // namespace

MessagesScreen::MessagesScreen(IntegrationsRepository &repository, std::function<void(const QString &)> go,
                               QWidget *parent)
    : QWidget(parent)
    , m_repository(&repository)
    , m_go(std::move(go))
    , m_cubit(std::make_shared<ListCubit<MessageEntry>>([&repository] { return repository.messages(); }))
    , m_channel(std::make_shared<ValueCubit<QString>>(u"whatsapp"_s))
{
    // The second function ignores the widget it is given, because renderRows reaches the log
    // through m_rows, which makePage sets.
    auto *list = new ListCubitView<MessageEntry>(
        m_cubit.shared(), [this](const ListState<MessageEntry> &) { return makePage(); },
        [this](QWidget *, const ListState<MessageEntry> &s) { renderRows(s); });
    auto *integrations = new QPushButton(u"Integrations"_s);
    integrations->setObjectName(u"integrations"_s);
    AppButtons::apply(integrations, AppButtons::Style::outlined);
    connect(integrations, &QPushButton::clicked, this, [this] {
        if (m_go)
            m_go(u"/integrations"_s);
    });
    auto *page = new TitledPage(u"Messages"_s, u"Everything sent from the app through WhatsApp and SMS."_s,
                                {integrations}, {list}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // The buttons are null until makePage has run, hence the checks. An exclusive group does not
    // let its checked button be unchecked directly, so on a change to sms the first call has no
    // effect and the second one checks SMS, which releases WhatsApp. setChecked does not emit
    // clicked, so this does not set the channel again.
    m_channel.bind(this, [](MessagesScreen *self, const QString &channel) {
        if (self->m_whatsapp)
            self->m_whatsapp->setChecked(channel == u"whatsapp"_s);
        if (self->m_sms)
            self->m_sms->setChecked(channel == u"sms"_s);
    });
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

MessagesScreen::~MessagesScreen() = default;

QWidget *MessagesScreen::makePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *composer = new QFrame(page);
    composer->setObjectName(u"composer"_s);
    composer->setProperty("card", true);
    auto *c = new QVBoxLayout(composer);
    c->setContentsMargins(16, 14, 16, 14);
    auto *heading = new QLabel(u"Message all customers"_s, composer);
    AppText::setRole(heading, AppText::Role::subheading);
    c->addWidget(heading);
    auto *note =
        new HelperText(u"WhatsApp only delivers a first message to customers through a template Meta has "
                       "approved (set its name in the WhatsApp integration). SMS in India needs a "
                       "DLT-approved template."_s,
                       composer);
    note->setWordWrap(true);
    c->addWidget(note);

    auto *choice = new QHBoxLayout;
    auto *group = new QButtonGroup(composer);
    group->setExclusive(true);
    const auto segment = [&](const QString &value, const QString &label) {
        auto *button = new QPushButton(label, composer);
        button->setObjectName(u"channel:"_s + value);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setAccessibleName(u"Send by "_s + label);
        AppButtons::apply(button, AppButtons::Style::outlined);
        group->addButton(button);
        choice->addWidget(button);
        // The click only sets the channel. The value is captured by copy, since the handler
        // outlives this function and its references.
        connect(button, &QPushButton::clicked, this, [this, value] { m_channel->set(value); });
        return button;
    };
    m_whatsapp = segment(u"whatsapp"_s, u"WhatsApp"_s);
    m_sms = segment(u"sms"_s, u"SMS"_s);
    // A page built after the channel was changed starts with the current choice.
    m_whatsapp->setChecked(m_channel->state() == u"whatsapp"_s);
    m_sms->setChecked(m_channel->state() == u"sms"_s);
    choice->addStretch();
    c->addLayout(choice);

    auto *caption = new QLabel(u"Message"_s, composer);
    m_message = new QPlainTextEdit(u"Hello {customer}, "_s, composer);
    m_message->setObjectName(u"message"_s);
    m_message->setAccessibleName(u"Message"_s);
    m_message->setTabChangesFocus(true);
    const int line = m_message->fontMetrics().lineSpacing();
    m_message->setMinimumHeight(line * 2 + 12);
    m_message->setMaximumHeight(line * 5 + 12);
    caption->setBuddy(m_message);
    c->addWidget(caption);
    c->addWidget(m_message);
    auto *under = new QHBoxLayout;
    under->addWidget(new HelperText(u"Use {customer} and {business} to personalise."_s, composer), 1);
    auto *counter = new HelperText(QString(), composer);
    counter->setObjectName(u"counter"_s);
    under->addWidget(counter);
    c->addLayout(under);
    QPlainTextEdit *editor = m_message;
    // setPlainText emits textChanged, so trimming calls this function again from within; that
    // inner call finds 500 characters and only updates the counter. Replacing the text also moves
    // the cursor to the start, so its place is put back, held within the limit: after a paste that
    // ends at 520 the cursor goes to 500.
    const auto count = [editor, counter] {
        // No more than the limit can be typed or pasted.
        const QString text = editor->toPlainText();
        if (text.size() > kMessageLimit) {
            QTextCursor cursor = editor->textCursor();
            const int position = std::min<int>(cursor.position(), kMessageLimit);
            editor->setPlainText(text.left(kMessageLimit));
            cursor = editor->textCursor();
            cursor.setPosition(position);
            editor->setTextCursor(cursor);
        }
        counter->setText(QString::number(editor->toPlainText().size()) + u" / "_s
                         + QString::number(kMessageLimit));
    };
    connect(m_message, &QPlainTextEdit::textChanged, this, count);
    // The starting text was set before the signal was connected, so the counter needs this first
    // call.
    count();

    auto *sendRow = new QHBoxLayout;
    auto *sendButton = new QPushButton(AppIcons::named(u"send"_s, Qt::white), u"Send"_s, composer);
    sendButton->setObjectName(u"send"_s);
    AppButtons::apply(sendButton, AppButtons::Style::filled);
    connect(sendButton, &QPushButton::clicked, this, &MessagesScreen::send);
    sendRow->addWidget(sendButton);
    sendRow->addStretch();
    c->addLayout(sendRow);
    layout->addWidget(composer);

    // Starts without rows. renderRows passes the same two sort columns in the same order, so a
    // change here belongs there too.
    m_rows = new RowsCard(
        {},
        [] {
            return new EmptyState(AppIcons::named(u"forum"_s), u"Nothing sent yet"_s,
                                  u"Messages you send show up here, with any error the "
                                  "provider gave."_s);
        },
        QStringList {}, RowsCard::SortColumns {{u"Newest"_s, {}}, {u"Recipient"_s, {}}}, u"Search messages"_s,
        page);
    layout->addWidget(m_rows);
    return page;
}

void MessagesScreen::renderRows(const ListState<MessageEntry> &state)
{
    if (!m_rows)
        return;
    // The four lists run in parallel: the same index means the same entry in each, so every entry
    // must add exactly one item to all of them.
    QList<QWidget *> rows;
    QStringList search;
    QVariantList newest;
    QVariantList recipient;
    for (const MessageEntry &entry : state.items) {
        rows << logRow(entry);
        search << QStringList {entry.to, entry.kind, entry.channel, entry.partyName.value_or(QString()),
                               entry.body}
                      .join(u' ');
        // "Newest" sorts newest first: the card sorts its first choice ascending.
        newest << -entry.createdAt.toMSecsSinceEpoch();
        recipient << entry.to;
    }
    m_rows->setRows(rows, search, RowsCard::SortColumns {{u"Newest"_s, newest}, {u"Recipient"_s, recipient}});
}

// The channel is fixed before the question, so the message goes out by the one the dialog names.
// The text is read only after the user confirms, and nothing is sent if the screen or its editor
// is gone by then.
void MessagesScreen::send()
{
    const QString channel = m_channel->state();
    QPointer<MessagesScreen> self(this);
    confirmDelete(
        this,
        u"This sends the message by "_s + channelDisplayName(channel)
            + u" to every party that has a phone number (up to 500)."_s,
        u"Send to all customers?"_s,
        [self, channel] {
            if (!self || !self->m_message)
                return;
            auto task = self->sendNow(channel, self->m_message->toPlainText().trimmed());
            Q_UNUSED(task);
        },
        u"Send"_s);
}

// The parameters are values because the coroutine outlives the call that started it. The screen
// may be destroyed during a wait, so after the first one its members are left alone: the log is
// reloaded through the shared cubit, and notices need the guarded pointer. When the request fails,
// the error is shown and the log is not reloaded.
QCoro::Task<> MessagesScreen::sendNow(QString channel, QString text)
{
    QPointer<MessagesScreen> self(this);
    std::shared_ptr<ListCubit<MessageEntry>> cubit = m_cubit.shared();
    ApiResult<MarketingResult> result = co_await attempt(m_repository->marketing(channel, text));
    if (!result) {
        if (self)
            showError(self, result.message());
        co_return;
    }
    co_await cubit->load();
    if (!self)
        co_return;
    const MarketingResult &r = *result;
    // One failure is enough for the error notice, even if the rest went out: 48 sent of 50 with
    // two failures gives "Sent 48 of 50" and the first reason. The check also makes first() valid,
    // which needs a list that is not empty.
    if (!r.failed.isEmpty())
        showError(self,
                  u"Sent "_s + QString::number(r.sent) + u" of "_s + QString::number(r.recipients)
                      + u". First failure: "_s + r.failed.first());
    else
        showSuccess(self,
                    u"Sent to "_s + QString::number(r.sent) + u" of "_s + QString::number(r.recipients));
}

} // namespace orvane

#include "moc_messages_screen.cpp"
