/*
 * Builds a small parties screen and walks one user's session through it with key presses alone.
 * The screen keeps its rows in a three-column item model; saving either replaces the row named by
 * editing or appends a new one, and both ways end with the form emptied and the focus on the name.
 * Key commands come in through handlers on the scope and the list, which call the screen's plain
 * methods. The steps of the test build on each other, so row numbers and the focus at one step
 * depend on the steps before it.
 */
#include "keyboard_fixture.h"

#include "core/id_stream.h"
#include "core/keyboard/focus_first_field.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/row_navigation.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using C = AppCommand;

// A parties screen as a feature would build it: a form (name, phone, state, notes, Save) above a search
// box and the list of parties. It answers save, new, edit-selected and remove-row.
class PartiesDemo : public QWidget
{
public:
    explicit PartiesDemo(KeyboardPrefsCubit *prefs)
    {
        auto *form = new QWidget;
        // Installed on form before any row is added, so each field passed to addRow becomes a
        // child of form and is deleted with it.
        auto *formLayout = new QFormLayout(form);
        name = new QLineEdit;
        phone = new QLineEdit;
        state = new QComboBox;
        state->addItems({u"Kerala"_s, u"Goa"_s, u"Punjab"_s});
        notes = new QPlainTextEdit;
        notes->setFixedHeight(60);
        save = new QPushButton(u"Save"_s);
        formLayout->addRow(u"Name"_s, name);
        formLayout->addRow(u"Phone"_s, phone);
        formLayout->addRow(u"State"_s, state);
        formLayout->addRow(u"Notes"_s, notes);
        formLayout->addRow(save);
        QObject::connect(save, &QPushButton::clicked, this, [this] { saveForm(); });

        search = new QLineEdit;
        search->setPlaceholderText(u"Search parties"_s);
        setTextInputAction(search, TextInputAction::search);
        // The columns are name, phone and state. Other methods read item(row, 0) to item(row, 2)
        // without a null check, so every row put in must fill all three cells, as the rows below
        // do with "-" for the phone.
        model = new QStandardItemModel(0, 3, this);
        for (const auto &party : {u"Bala Stores"_s, u"Chitra Textiles"_s, u"Devi Agencies"_s})
            model->appendRow(
                {new QStandardItem(party), new QStandardItem(u"-"_s), new QStandardItem(u"Kerala"_s)});
        table = new QTableView;
        table->setModel(model);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        list = new RowNavigation(table);

        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        // Only the form is handed over, so the search box and the table are not candidates for the
        // first field.
        layout->addWidget(new FocusFirstField(prefs, form));
        layout->addWidget(search);
        layout->addWidget(list);
        scope = new KeyboardScope(u"Parties"_s, {}, content);
        scope->setHandler(C::save, [this] { saveForm(); });
        scope->setHandler(C::newRecord, [this] { clearForm(); });
        scope->setHandler(C::editSelected, [this] { editSelected(); });
        list->setHandler(C::removeRow, [this] { removeCurrentRow(); });
        (new QVBoxLayout(this))->addWidget(scope);
    }

    void saveForm()
    {
        // A name of spaces alone counts as empty. Returning here leaves the text and editing as
        // they are, so an edit under way can still be finished.
        if (name->text().trimmed().isEmpty())
            return;
        const QList<QStandardItem *> row {new QStandardItem(name->text()), new QStandardItem(phone->text()),
                                          new QStandardItem(state->currentText())};
        // editing is a row number while a row is being changed and -1 otherwise. With editing at
        // 0, cells (0, 0) to (0, 2) are replaced and the row count stays; with -1 a fourth party
        // becomes row 3. setItem deletes the item it replaces.
        if (editing >= 0)
            for (int c = 0; c < 3; ++c)
                model->setItem(editing, c, row.at(c));
        else
            model->appendRow(row);
        // Must come after the branch above, since it sets editing back to -1.
        clearForm();
    }

    void clearForm()
    {
        editing = -1;
        name->clear();
        phone->clear();
        state->setCurrentIndex(0);
        notes->clear();
        name->setFocus();
    }

    void editSelected()
    {
        const auto current = table->currentIndex();
        if (!current.isValid())
            return;
        // Remembered so that the next save writes back to this row and does not append a second
        // one.
        editing = current.row();
        name->setText(model->item(editing, 0)->text());
        phone->setText(model->item(editing, 1)->text());
        // The drop-down is not editable, so this picks the entry with the same text; the states in
        // the table all come from that list.
        state->setCurrentText(model->item(editing, 2)->text());
        name->setFocus();
    }

    void removeCurrentRow()
    {
        if (table->currentIndex().isValid())
            model->removeRow(table->currentIndex().row());
    }

    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->item(r, 0)->text();
        return out;
    }

    QLineEdit *name;
    QLineEdit *phone;
    QComboBox *state;
    QPlainTextEdit *notes;
    QPushButton *save;
    QLineEdit *search;
    QStandardItemModel *model;
    QTableView *table;
    RowNavigation *list;
    KeyboardScope *scope;
    int editing = -1;
};

class DemoScreen : public test::KeyboardWidgetTest
{
protected:
    test::MemoryPrefsStore store;
    IdStream userIds;
};

TEST_F(DemoScreen, AFormAndAListDrivenEntirelyFromTheKeyboard)
{
    auto cubit = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
    cubit->loadFor(std::nullopt);
    // The id goes in after loading with no user and before the mode is set, so the mode is saved
    // under clerk-1, which the last check looks for in the store.
    userIds.push(u"clerk-1"_s);
    test::runTask(cubit->setMode(KeyboardMode::keyboardFirst));
    // The fixture's shortcuts and Enter handling get the cubit's state by hand, so this has to
    // follow setMode or they would be given the earlier settings.
    shortcuts.setPrefs(cubit->state());
    enter.apply(cubit->state().enter);

    auto *screen = new PartiesDemo(cubit.get());
    window.reset(screen);
    show(screen);
    nextFrame();
    ASSERT_EQ(focused(), screen->name); // ready to type

    // The form: Enter from field to field, a choice in the drop-down, Tab into the note, save.
    type(u"Asha Traders"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), screen->phone);
    type(u"9847012345"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), screen->state);
    // Kerala is entry 0, so one Down gives Goa.
    press(Qt::Key_Down);
    EXPECT_EQ(screen->state->currentText(), u"Goa"_s);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), screen->notes);
    type(u"Net 30"_s);
    press(Qt::Key_Return); // the note keeps its line break
    type(u"days"_s);
    EXPECT_EQ(screen->notes->toPlainText(), u"Net 30\ndays"_s);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(screen->names().last(), u"Asha Traders"_s);
    // Three parties were there already, so the new one is row 3.
    EXPECT_EQ(screen->model->item(3, 2)->text(), u"Goa"_s);
    EXPECT_EQ(focused(), screen->name);

    // The list: find jumps to the search box, Tab to the table, arrows and long jumps walk the rows.
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(focused(), screen->search);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), screen->table);
    // In a plain QTableView, End moves along the columns of the current row; here it has to reach
    // the last row.
    press(Qt::Key_End);
    EXPECT_EQ(screen->table->currentIndex().row(), 3);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    // Two steps up from row 3 is row 1. data() reads the current cell, so the match also needs the
    // current column to be 0.
    EXPECT_EQ(screen->table->currentIndex().data().toString(), u"Chitra Textiles"_s);
    press(Qt::Key_Delete); // the row's remove, not the table's own key
    EXPECT_EQ(screen->names(), (QStringList {u"Bala Stores"_s, u"Devi Agencies"_s, u"Asha Traders"_s}));

    // Edit the selected row from the list, change it and save.
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(screen->table->currentIndex().row(), 0);
    press(Qt::Key_F2);
    EXPECT_EQ(focused(), screen->name);
    EXPECT_EQ(screen->name->text(), u"Bala Stores"_s);
    press(Qt::Key_End);
    type(u" & Sons"_s);
    press(Qt::Key_S, Qt::ControlModifier);
    // The edit replaced row 0 in place, so the changed name is still first.
    EXPECT_EQ(screen->names().first(), u"Bala Stores & Sons"_s);

    // A new record empties the form; the user's keys were saved for them.
    type(u"draft"_s);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(screen->name->text().isEmpty());
    EXPECT_TRUE(store.values.contains(u"keyboard_prefs_clerk-1"_s));
}

} // namespace
} // namespace orvane
