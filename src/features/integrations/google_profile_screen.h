#pragma once

#include "features/integrations/google_profile_cubit.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QWidget>

#include <QLineEdit>
#include <QPlainTextEdit>

class QPushButton;
class QStackedWidget;

namespace orvane {

class UrlOpener;

// "/google-profile": connecting a Google account (signed in on Google's own pages), choosing the listing to
// manage, its details, posts and reviews. The server holds the connection and makes every call to Google.
class GoogleProfileScreen : public QWidget
{
    Q_OBJECT

public:
    GoogleProfileScreen(std::shared_ptr<GoogleProfileCubit> cubit, UrlOpener &links,
                        QWidget *parent = nullptr);
    ~GoogleProfileScreen() override;

    GoogleProfileCubit &holder() const { return *m_cubit; }

    // Fetches the sign-in address and opens it when it is Google's own https page.
    void connectGoogle();
    // "Post": refused when empty; the fields are emptied once the post was accepted.
    void post();
    // The reply dialog of `review`.
    void replyTo(const GoogleReview &review);

    QPlainTextEdit *postField() const { return m_postText; }
    QLineEdit *linkField() const { return m_postLink; }

    // The title line of a review: its name and its stars.
    static QString reviewTitle(const GoogleReview &review);
    // The heading of the reviews card.
    static QString reviewsHeading(const std::optional<GoogleReviews> &reviews);

private:
    void render(const GoogleProfileState &state);
    QWidget *notConnectedPage();
    QWidget *pickPage(const GoogleProfileState &state);
    QWidget *readyPage(const GoogleProfileState &state);
    QWidget *profileForm(const GoogleProfileInfo &profile, bool busy);
    QWidget *postForm(bool busy);
    QWidget *reviewsCard(const GoogleProfileState &state);
    QCoro::Task<> openSignIn();

    BoundHolder<GoogleProfileCubit> m_cubit;
    UrlOpener *m_links;
    QStackedWidget *m_stack;
    QWidget *m_page = nullptr;
    GoogleProfileState m_shown;
    bool m_built = false;
    int m_revision = 0;
    QPointer<QPlainTextEdit> m_postText;
    QPointer<QLineEdit> m_postLink;
    QList<QPointer<QWidget>> m_busyControls;
};

} // namespace orvane
