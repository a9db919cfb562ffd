#include "keyboard_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// A page with a button that is switched off while the work it started runs, a button after it, and a box.
class BusyFocusTest : public test::KeyboardWidgetTest
{
protected:
    void SetUp() override
    {
        KeyboardWidgetTest::SetUp();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        auto *card = new QWidget(window.get());
        auto *cardLayout = new QVBoxLayout(card);
        start = new QPushButton(QStringLiteral("Back Up Now"), card);
        next = new QPushButton(QStringLiteral("Download Backup"), card);
        cardLayout->addWidget(start);
        cardLayout->addWidget(next);
        layout->addWidget(card);
        box = new QLineEdit(window.get());
        layout->addWidget(box);
        QObject::connect(start, &QPushButton::clicked, [this] {
            ++started;
            start->setEnabled(false);
            start->setText(QStringLiteral("Working…"));
        });
        QObject::connect(next, &QPushButton::clicked, [this] { ++nextPressed; });
        show(window.get());
        start->setFocus();
        ASSERT_TRUE(start->hasFocus());
    }

    // Return as the keyboard sends it: the press to the focused widget, the release to the one focused then.
    static void pressReturn()
    {
        QTest::keyPress(focused(), Qt::Key_Return);
        QTest::keyRelease(focused(), Qt::Key_Return);
        nextFrame();
    }

    QPushButton *start = nullptr;
    QPushButton *next = nullptr;
    QLineEdit *box = nullptr;
    int started = 0;
    int nextPressed = 0;
};

TEST_F(BusyFocusTest, EnterAgainWhileTheWorkRunsPressesNothingElseAndTheFocusComesBack)
{
    pressReturn();
    ASSERT_EQ(started, 1);
    EXPECT_NE(focused(), next) << "the focus must not pass to the next button";

    pressReturn();
    EXPECT_EQ(nextPressed, 0) << "a second Enter pressed the button after the busy one";

    start->setEnabled(true);
    nextFrame();
    EXPECT_EQ(focused(), start);
}

// A file dialog over the window is closing when the work starts: the window is not active as the button is
// switched off, and comes back with the focus parked, not on the next button.
TEST_F(BusyFocusTest, AWindowNotActiveWhenItsButtonIsSwitchedOffComesBackWithoutTheNextOneFocused)
{
    QWidget other;
    show(&other);
    ASSERT_FALSE(window->isActiveWindow());
    ASSERT_EQ(window->focusWidget(), start);
    start->setEnabled(false);
    nextFrame();
    other.hide();
    show(window.get());
    nextFrame();
    EXPECT_NE(focused(), next);
    pressReturn();
    EXPECT_EQ(nextPressed, 0);

    start->setEnabled(true);
    nextFrame();
    EXPECT_EQ(focused(), start);
}

TEST_F(BusyFocusTest, AFocusMovedMeanwhileStaysWhereItWasPut)
{
    // By the user: Tab from where the focus waits.
    pressReturn();
    ASSERT_EQ(started, 1);
    box->setFocus(Qt::TabFocusReason);
    start->setEnabled(true);
    nextFrame();
    EXPECT_EQ(focused(), box);

    // By the program, as it switches the button off.
    QObject::disconnect(start, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(start, &QPushButton::clicked, [this] {
        start->setEnabled(false);
        box->setFocus();
    });
    start->setFocus();
    pressReturn();
    EXPECT_EQ(focused(), box);
}

} // namespace
} // namespace orvane
