/*
 * Draws the Google listing screen from the state of one cubit and hands the user's clicks back to
 * it. render receives a state, shows its outcome as a notice, and puts the page for its stage into
 * the stack: a loading view, a connect prompt, a listing picker, the details with posts and
 * reviews, or a retry view. A page is replaced only when its content differs, while the busy flag
 * just switches the buttons registered in m_busyControls. Connecting goes past the cubit's own
 * actions: openSignIn asks the repository for an address and opens it.
 */
#include "features/integrations/google_profile_screen.h"

#include "core/api_result.h"
#include "core/keyboard/keyboard_scope.h"
#include "data/repositories/integrations_repository.h"
#include "features/integrations/holder_view.h"
#include "platform/url_opener.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/form_dialog.h"
#include "shared/form_keys.h"
#include "shared/helper_text.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/rows_card.h"
#include "shared/titled_page.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The limits are compared with QString::size, which counts UTF-16 code units, so an emoji usually
// uses up two or more.
constexpr int kDescriptionLimit = 750;
constexpr int kPostLimit = 1500;
constexpr int kReplyLimit = 4000;

// The frame's layout is a QVBoxLayout with the heading already in it, and the form builders below
// cast layout() back to that type to add their rows. Another layout class here would make those
// static_casts invalid.
QFrame *card(const QString &heading, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *title = new QLabel(heading, frame);
    title->setObjectName(u"heading"_s);
    AppText::setRole(title, AppText::Role::subheading);
    layout->addWidget(title);
    return frame;
}

// A text area of `minLines` to `maxLines` lines that takes no more than `limit` characters, with a counter.
QPlainTextEdit *limitedText(const QString &name, const QString &text, int minLines, int maxLines, int limit,
                            QVBoxLayout *layout, QWidget *parent)
{
    auto *caption = new QLabel(name, parent);
    // Text over the limit is cut before the field first shows it, so the counter starts at or
    // below the limit.
    auto *edit = new QPlainTextEdit(text.left(limit), parent);
    edit->setAccessibleName(name);
    edit->setTabChangesFocus(true);
    // Heights follow the font: with a line spacing of 16, a 2 to 6 line field is between 44 and
    // 108 pixels high, the extra 12 leaving room around the text.
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * minLines + 12);
    edit->setMaximumHeight(line * maxLines + 12);
    caption->setBuddy(edit);
    auto *counter = new HelperText(QString(), parent);
    counter->setAlignment(Qt::AlignRight);
    // Cutting the text with setPlainText emits textChanged again, so this runs a second time
    // inside itself. The nested run finds the text within the limit and only updates the counter,
    // which ends the recursion.
    const auto count = [edit, counter, limit] {
        const QString current = edit->toPlainText();
        if (current.size() > limit) {
            // setPlainText sends the cursor back to the start, so its position is read first and
            // put back afterwards, capped at the limit. With a limit of 750 and a paste that
            // leaves the cursor at 780, the cursor ends at 750.
            const int position = std::min<int>(edit->textCursor().position(), limit);
            edit->setPlainText(current.left(limit));
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(position);
            edit->setTextCursor(cursor);
        }
        counter->setText(QString::number(edit->toPlainText().size()) + u" / "_s + QString::number(limit));
    };
    // The field is the context object, so the connection ends with it. The initial text was set
    // before this point and raised no signal here, hence the direct call that fills the counter.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, count);
    count();
    layout->addWidget(caption);
    layout->addWidget(edit);
    layout->addWidget(counter);
    return edit;
}

QLineEdit *lineField(const QString &name, const QString &text, QVBoxLayout *layout, QWidget *parent)
{
    auto *caption = new QLabel(name, parent);
    auto *edit = new QLineEdit(text, parent);
    edit->setAccessibleName(name);
    // This is a hint for input methods such as on-screen keyboards. The field itself does not
    // check that the text is an address.
    edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

} // namespace

QString GoogleProfileScreen::reviewTitle(const GoogleReview &review)
{
    // The clamp keeps both repeat counts between 0 and 5. Three stars give ★★★☆☆, a value of 7
    // gives five full stars and -1 gives five empty ones.
    const int stars = int(std::clamp<qint64>(review.stars, 0, 5));
    return review.name + u" · "_s + QString(u"★"_s).repeated(stars) + QString(u"☆"_s).repeated(5 - stars);
}

// Without reviews the heading is the bare word. With an average of 4.66 over 12 reviews it reads
// "Reviews · 4.7 ★ from 12", and a missing average shows as a dash while the total stays.
QString GoogleProfileScreen::reviewsHeading(const std::optional<GoogleReviews> &reviews)
{
    if (!reviews)
        return u"Reviews"_s;
    const QString average = reviews->average ? QString::number(*reviews->average, 'f', 1) : u"-"_s;
    return u"Reviews · "_s + average + u" ★ from "_s + QString::number(reviews->total);
}

// The stack has to exist before bindAndLoad, which calls render at once and then starts the load.
// `links` is kept as a plain pointer, so the opener must outlive the screen.
GoogleProfileScreen::GoogleProfileScreen(std::shared_ptr<GoogleProfileCubit> cubit, UrlOpener &links,
                                         QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
    , m_links(&links)
    , m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(new LoadingView(m_stack));
    bindAndLoad(this, m_cubit, &GoogleProfileScreen::render);
}

GoogleProfileScreen::~GoogleProfileScreen() = default;

void GoogleProfileScreen::render(const GoogleProfileState &state)
{
    // This comes before the comparison below, because a state that differs only in its outcome
    // keeps the page but still has a notice to show.
    showOutcomeOnce(this, m_revision, state);
    // The page is made again when what it shows changed; busy alone only turns its buttons off and on.
    GoogleProfileState shape = state;
    // The fields reset here do not count as page content. A finished action that only raises the
    // revision and sets a message therefore leaves the fields, the cursor and the scroll position
    // alone.
    shape.busy = false;
    shape.message.reset();
    shape.revision = 0;
    // Only the failure page prints the error as its text. In the other stages it is a notice, so a
    // failed action must not cause a new page.
    if (state.stage != GoogleStage::failure)
        shape.error.reset();
    GoogleProfileState before = m_shown;
    m_shown = shape;
    // m_shown starts out as a default state, which equals a first loading state. Without m_built
    // that first render would find no difference and build no page.
    const bool rebuild = !m_built || !(before == shape);
    m_built = true;
    if (rebuild) {
        QWidget *next = nullptr;
        // The page builders append their buttons to this list, so it is emptied before the switch
        // and not after it.
        m_busyControls.clear();
        switch (state.stage) {
        case GoogleStage::loading:
            next = new LoadingView;
            break;
        case GoogleStage::notConnected:
            next = notConnectedPage();
            break;
        case GoogleStage::pickLocation:
            next = pickPage(state);
            break;
        case GoogleStage::ready:
            next = readyPage(state);
            break;
        case GoogleStage::failure: {
            // The callback holds the cubit itself and not the screen, so it stays valid whatever
            // happens to the page it sits on.
            std::shared_ptr<GoogleProfileCubit> cubit = m_cubit.shared();
            next = new ErrorRetry(state.error.value_or(u"Could not load"_s), [cubit] {
                auto task = cubit->load();
                Q_UNUSED(task);
            });
            break;
        }
        }
        // Keep a half-typed post across a new page of the same stage.
        const QString typed = m_postText ? m_postText->toPlainText() : QString();
        const QString link = m_postLink ? m_postLink->text() : QString();
        const bool keepPost = before.stage == GoogleStage::ready && state.stage == GoogleStage::ready;
        // Both pointers are emptied and then looked up again on the new page, which leaves them
        // null in a stage without a post form. post() relies on that.
        m_postText.clear();
        m_postLink.clear();
        if (m_page) {
            m_stack->removeWidget(m_page);
            // Deletion waits for the event loop, so a button whose click led to this render is not
            // destroyed while its own signal is still being delivered.
            m_page->deleteLater();
        }
        m_page = next;
        m_stack->addWidget(m_page);
        m_stack->setCurrentWidget(m_page);
        // `before` is the state of the previous render. Going from ready to another stage and
        // back, for example after disconnecting, starts with an empty post form.
        if (keepPost) {
            if (auto *post = m_page->findChild<QPlainTextEdit *>(u"postText"_s))
                post->setPlainText(typed);
            if (auto *edit = m_page->findChild<QLineEdit *>(u"postLink"_s))
                edit->setText(link);
        }
        m_postText = m_page->findChild<QPlainTextEdit *>(u"postText"_s);
        m_postLink = m_page->findChild<QLineEdit *>(u"postLink"_s);
    }
    // Runs on every state, also right after a rebuild, so a builder need not set the enabled state
    // itself; the listing rows and the disconnect button rely on this. The QPointers turn null
    // when a button is deleted.
    for (const QPointer<QWidget> &control : std::as_const(m_busyControls)) {
        if (control)
            control->setEnabled(!state.busy);
    }
}

// The box has no parent until TitledPage receives it. The action may capture `this` because the
// page lives in the screen's own stack.
QWidget *GoogleProfileScreen::notConnectedPage()
{
    auto *box = new QFrame;
    box->setProperty("card", true);
    auto *layout = new QVBoxLayout(box);
    auto *empty = new EmptyState(AppIcons::named(u"storefront"_s), u"Connect your Google listing"_s,
                                 u"Update your business details, post offers and answer reviews from here. "
                                 u"You sign in with Google; the "
                                 "app never sees your password."_s,
                                 EmptyState::Action {u"Connect with Google"_s,
                                                     [this] {
                                                         connectGoogle();
                                                     }},
                                 box);
    empty->setObjectName(u"notConnected"_s);
    if (empty->actionButton())
        empty->actionButton()->setObjectName(u"connect"_s);
    layout->addWidget(empty);
    return new TitledPage(u"Google Business Profile"_s, std::nullopt, {}, {box});
}

// Makes one flat button per listing with its own layout of labels inside. An empty list passes no
// rows, and the function given to RowsCard supplies the view for that case.
QWidget *GoogleProfileScreen::pickPage(const GoogleProfileState &state)
{
    QList<QWidget *> rows;
    std::shared_ptr<GoogleProfileCubit> cubit = m_cubit.shared();
    for (const GoogleLocation &location : state.locations) {
        auto *row = new QPushButton;
        row->setObjectName(u"location:"_s + location.location);
        row->setFlat(true);
        row->setAccessibleName(location.title);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 8, 12, 8);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(location.title, row);
        AppText::setRole(title, AppText::Role::strong);
        texts->addWidget(title);
        if (location.address)
            texts->addWidget(new HelperText(*location.address, row));
        layout->addLayout(texts, 1);
        auto *chevron = new QLabel(row);
        chevron->setPixmap(AppIcons::named(u"chevron_right"_s).pixmap(20, 20));
        layout->addWidget(chevron);
        // QPushButton works out its size from its own text and icon and ignores a layout placed
        // inside it. The minimum height makes room for the labels: 64 with an address line, 44
        // with the title alone.
        row->setMinimumHeight(location.address ? 64 : 44);
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        // The listing is copied into the callback, since the row outlives both the loop variable
        // and the state passed in.
        connect(row, &QPushButton::clicked, row, [cubit, location] {
            auto task = cubit->choose(location);
            Q_UNUSED(task);
        });
        m_busyControls << row;
        rows << row;
    }
    auto *list = new RowsCard(rows, [] {
        return new EmptyState(AppIcons::named(u"storefront"_s), u"No listings found"_s,
                              u"This Google account does not manage any business listing."_s);
    });
    return new TitledPage(u"Choose your business"_s,
                          u"Signed in as "_s + state.email.value_or(u"Google"_s)
                              + u". Pick the listing to manage."_s,
                          {}, {list});
}

// A missing profile is replaced by an empty one, so the form still appears with blank fields, and
// a missing or empty title falls back to the general page title.
QWidget *GoogleProfileScreen::readyPage(const GoogleProfileState &state)
{
    std::shared_ptr<GoogleProfileCubit> cubit = m_cubit.shared();
    auto *disconnect = new QPushButton(u"Disconnect"_s);
    disconnect->setObjectName(u"disconnect"_s);
    AppButtons::apply(disconnect, AppButtons::Style::text);
    connect(disconnect, &QPushButton::clicked, disconnect, [cubit] {
        auto task = cubit->disconnect();
        Q_UNUSED(task);
    });
    m_busyControls << disconnect;
    const QString title = state.profile && !state.profile->title.isEmpty() ? state.profile->title
                                                                           : u"Google Business Profile"_s;
    return new TitledPage(title, u"Signed in as "_s + state.email.value_or(u"Google"_s), {disconnect},
                          {profileForm(state.profile.value_or(GoogleProfileInfo {}), state.busy),
                           postForm(state.busy), reviewsCard(state)});
}

// The phone number is shown as plain text only; saving sends just the description and the website.
QWidget *GoogleProfileScreen::profileForm(const GoogleProfileInfo &profile, bool busy)
{
    QFrame *box = card(u"Business details"_s, nullptr);
    box->setObjectName(u"profileForm"_s);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    if (!profile.phone.isEmpty())
        layout->addWidget(new HelperText(u"Phone "_s + profile.phone, box));
    QPlainTextEdit *description =
        limitedText(u"Description"_s, profile.description, 2, 6, kDescriptionLimit, layout, box);
    description->setObjectName(u"description"_s);
    QLineEdit *website = lineField(u"Website"_s, profile.website, layout, box);
    website->setObjectName(u"website"_s);
    auto *save = new QPushButton(u"Save"_s, box);
    save->setObjectName(u"saveProfile"_s);
    AppButtons::apply(save, AppButtons::Style::filled);
    save->setEnabled(!busy);
    std::shared_ptr<GoogleProfileCubit> cubit = m_cubit.shared();
    // The box is the context object and the parent of both fields, so the captured field pointers
    // are valid whenever this runs. The values are read at the click, not when the form is built.
    connect(save, &QPushButton::clicked, box, [cubit, description, website] {
        auto task = cubit->saveProfile(description->toPlainText().trimmed(), website->text().trimmed());
        Q_UNUSED(task);
    });
    m_busyControls << save;
    auto *row = new QHBoxLayout;
    row->addWidget(save);
    row->addStretch();
    layout->addLayout(row);
    return box;
}

QWidget *GoogleProfileScreen::postForm(bool busy)
{
    QFrame *box = card(u"Post an update"_s, nullptr);
    box->setObjectName(u"postForm"_s);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    QPlainTextEdit *text = limitedText(u"What’s new"_s, QString(), 2, 6, kPostLimit, layout, box);
    // render finds this field and the link field by these object names, both to carry typed text
    // over and to set the pointers post() reads. Changing a name here means changing it there as
    // well.
    text->setObjectName(u"postText"_s);
    QLineEdit *link = lineField(u"Learn-more link (optional)"_s, QString(), layout, box);
    link->setObjectName(u"postLink"_s);
    auto *button = new QPushButton(u"Post"_s, box);
    button->setObjectName(u"post"_s);
    AppButtons::apply(button, AppButtons::Style::filled);
    button->setEnabled(!busy);
    // The click goes to the member function, which reads the fields through the pointers render
    // has set by the time the page can be clicked.
    connect(button, &QPushButton::clicked, this, &GoogleProfileScreen::post);
    m_busyControls << button;
    auto *row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    return box;
}

// Reviews that are absent and a list that is empty both end in the same muted line. They differ in
// the heading, which carries figures only when reviews are present.
QWidget *GoogleProfileScreen::reviewsCard(const GoogleProfileState &state)
{
    QFrame *box = card(reviewsHeading(state.reviews), nullptr);
    box->setObjectName(u"reviews"_s);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    const QList<GoogleReview> reviews = state.reviews ? state.reviews->reviews : QList<GoogleReview> {};
    if (reviews.isEmpty()) {
        auto *none = new QLabel(u"No reviews yet."_s, box);
        none->setObjectName(u"noReviews"_s);
        AppText::setRole(none, AppText::Role::muted);
        layout->addWidget(none);
    }
    for (const GoogleReview &review : reviews) {
        auto *row = new QWidget(box);
        row->setObjectName(u"review:"_s + review.id);
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(0, 6, 0, 6);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(reviewTitle(review), row);
        title->setObjectName(u"title"_s);
        AppText::setRole(title, AppText::Role::strong);
        texts->addWidget(title);
        // The comment and the owner's reply are joined with a line break, in that order. A rating
        // with neither gets no detail label, so its row holds just the title and the button.
        QStringList below;
        if (!review.comment.isEmpty())
            below << review.comment;
        if (review.reply)
            below << u"Your reply: "_s + *review.reply;
        if (!below.isEmpty()) {
            auto *detail = new QLabel(below.join(u'\n'), row);
            detail->setObjectName(u"detail"_s);
            detail->setWordWrap(true);
            texts->addWidget(detail);
        }
        r->addLayout(texts, 1);
        auto *answer = new QPushButton(review.reply ? u"Edit reply"_s : u"Reply"_s, row);
        answer->setObjectName(u"reply"_s);
        // The visible label repeats on each row, so the accessible name adds the reviewer's name
        // to tell the buttons apart.
        answer->setAccessibleName(answer->text() + u" to "_s + review.name);
        AppButtons::apply(answer, AppButtons::Style::text);
        answer->setEnabled(!state.busy);
        // The review is captured by value because the list it comes from is local to this builder.
        connect(answer, &QPushButton::clicked, this, [this, review] { replyTo(review); });
        m_busyControls << answer;
        r->addWidget(answer, 0, Qt::AlignTop);
        layout->addWidget(row);
    }
    return box;
}

// Starts the coroutine from an ordinary void function, so a button callback can call it. Failures
// are reported inside openSignIn, and the caller gets nothing back.
void GoogleProfileScreen::connectGoogle()
{
    auto task = openSignIn();
    Q_UNUSED(task);
}

QCoro::Task<> GoogleProfileScreen::openSignIn()
{
    // The screen can be destroyed while the request is under way. The guard is checked first after
    // the await, before anything uses the screen again.
    QPointer<GoogleProfileScreen> self(this);
    UrlOpener *links = m_links;
    ApiResult<QString> url = co_await attempt(m_cubit->repository().googleAuthUrl());
    if (!self)
        co_return;
    if (!url) {
        showError(self, url.message());
        co_return;
    }
    // Only Google's own https sign-in page goes to the system launcher.
    if (!openSignInPage(*links, *url))
        showError(self, u"Could not open Google."_s);
}

void GoogleProfileScreen::post()
{
    // Both pointers are null unless the ready page is showing, so a call in another stage does
    // nothing.
    if (!m_postText || !m_postLink)
        return;
    // Trimming comes first, so a post of blanks and line breaks counts as empty and is refused
    // with a notice.
    const QString summary = m_postText->toPlainText().trimmed();
    if (summary.isEmpty()) {
        showError(this, u"Write what you want to post."_s);
        return;
    }
    QPointer<QPlainTextEdit> text = m_postText;
    QPointer<QLineEdit> link = m_postLink;
    std::shared_ptr<GoogleProfileCubit> cubit = m_cubit.shared();
    // Emptied only once the post was accepted, so that a failed post keeps what was written.
    auto task = [](std::shared_ptr<GoogleProfileCubit> holder, QString summary, QString learnMore,
                   QPointer<QPlainTextEdit> text, QPointer<QLineEdit> link) -> QCoro::Task<> {
        // The lambda captures nothing and takes all it needs as parameters, because parameters are
        // copied into the coroutine frame while captures would die with the temporary lambda.
        // `holder` keeps the cubit alive across the await, and the QPointers tell afterwards
        // whether the fields still exist.
        const bool posted = co_await holder->post(std::move(summary), std::move(learnMore));
        if (posted && text)
            text->clear();
        if (posted && link)
            link->clear();
    }(cubit, summary, m_postLink->text().trimmed(), text, link);
    Q_UNUSED(task);
}

// Opens with the existing reply in the field, so the same dialog serves for a first answer and for
// an edit.
void GoogleProfileScreen::replyTo(const GoogleReview &review)
{
    auto *dialog = new FormDialog(this);
    dialog->setObjectName(u"replyDialog"_s);
    dialog->setTitle(u"Reply to "_s + review.name);
    dialog->setFixedWidth(360);
    QPlainTextEdit *text = limitedText(u"Reply"_s, review.reply.value_or(QString()), 3, 6, kReplyLimit,
                                       dialog->formLayout(), dialog->form());
    text->setObjectName(u"replyText"_s);
    dialog->finishForm([dialog] { dialog->accept(); }, u"Post reply"_s);
    dialog->saveButton()->setObjectName(u"postReply"_s);
    FormKeys::focusFirstFieldOnShow(dialog);
    std::shared_ptr<GoogleProfileCubit> cubit = m_cubit.shared();
    // The id is copied because `review` is a reference to the copy held by the button's callback,
    // which goes away if the page is rebuilt while the dialog is open.
    const QString id = review.id;
    openDialog(dialog, this, [cubit, id, text] {
        const QString comment = text->toPlainText().trimmed();
        // A reply of blanks only is not sent.
        if (comment.isEmpty())
            return;
        auto task = cubit->reply(id, comment);
        Q_UNUSED(task);
    });
}

} // namespace orvane

#include "moc_google_profile_screen.cpp"
