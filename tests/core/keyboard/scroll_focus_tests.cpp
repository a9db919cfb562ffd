#include "keyboard_fixture.h"

#include "core/keyboard/focus_traversal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// A field, a scroll area far shorter than the twenty fields it holds, a note (a text box that scrolls
// itself) and a button, with the program's keyboard layer installed.
class ScrollFocusTest : public test::KeyboardWidgetTest
{
protected:
    void SetUp() override
    {
        KeyboardWidgetTest::SetUp();
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        top = new QLineEdit;
        area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFixedHeight(120);
        auto *list = new QWidget;
        auto *rowsLayout = new QVBoxLayout(list);
        for (int i = 0; i < 20; ++i) {
            auto *row = new QLineEdit(QString::number(i));
            rowsLayout->addWidget(row);
            rows << row;
        }
        area->setWidget(list);
        notes = new QPlainTextEdit;
        bottom = new QPushButton(u"Save"_s);
        layout->addWidget(top);
        layout->addWidget(area);
        layout->addWidget(notes);
        layout->addWidget(bottom);
        window.reset(content);
        show(content);
    }

    bool inView(QWidget *w) const
    {
        const QRect at(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        return area->viewport()->rect().contains(at);
    }
    int scrolled() const { return area->verticalScrollBar()->value(); }

    QLineEdit *top = nullptr;
    QScrollArea *area = nullptr;
    QList<QLineEdit *> rows;
    QPlainTextEdit *notes = nullptr;
    QPushButton *bottom = nullptr;
};

TEST_F(ScrollFocusTest, TabSkipsTheAreaAndBringsEachFieldIntoView)
{
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(tabSequence(window.get()).contains(area));
    EXPECT_TRUE(tabSequence(window.get()).contains(notes)) << "text boxes and tables keep their stop";

    top->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), rows.first()) << "no stop on the area itself";
    for (int i = 1; i < rows.size(); ++i) {
        press(Qt::Key_Tab);
        ASSERT_EQ(focused(), rows.at(i));
        EXPECT_TRUE(inView(rows.at(i))) << i;
    }
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), notes);

    // Back up from below: the last field shows again; from the first, Shift + Tab leaves the area.
    area->verticalScrollBar()->setValue(0);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), rows.last());
    EXPECT_TRUE(inView(rows.last()));
    rows.first()->setFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), top);
}

TEST_F(ScrollFocusTest, KeysScrollFromTheFocusedFieldAndTheMouseMovesNothing)
{
    rows.first()->setFocus();
    ASSERT_EQ(scrolled(), 0);
    press(Qt::Key_PageDown);
    EXPECT_GT(scrolled(), 0) << "Page Down reaches the area through the field";
    EXPECT_EQ(focused(), rows.first());

    // A focus set by code (Enter navigation, a jump to an invalid field) is shown too.
    area->verticalScrollBar()->setValue(0);
    rows.at(15)->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(inView(rows.at(15)));

    // A click on a half-shown field leaves the page where the user put it.
    area->verticalScrollBar()->setValue(0);
    rows.last()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(scrolled(), 0);
}

} // namespace
} // namespace orvane
