/*
 * Lets the user press a new combination for one command and stores it on request. The capture box
 * filters the application's key events and passes its own to the editor's key(), which puts usable
 * ones in the capture cubit. Changes in that cubit or in the preferences lead to render(), which
 * derives the message and the button states from both. Saving goes through an asynchronous call
 * that can refuse the key, so the dialog closes only once it has succeeded.
 */
#include "features/keyboard_guide/shortcut_editor.h"

#include "core/keyboard/key_chip.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "features/keyboard_guide/guide_widgets.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QApplication>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

// The focusable area that takes the key presses. While it exists it watches the application's key events
// ahead of the shortcut layer (a filter installed later runs first), so a combination pressed here is
// captured and never runs as a shortcut of the screen under the dialog.
class CaptureBox : public QWidget
{
public:
    explicit CaptureBox(ShortcutEditor *editor)
        : QWidget(editor)
        , m_editor(editor)
    {
        setObjectName(QStringLiteral("captureBox"));
        setAccessibleName(QStringLiteral("Shortcut keys"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(72);
        auto *layout = new QHBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        m_content = new QWidget(this);
        m_contentLayout = new QHBoxLayout(m_content);
        m_contentLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_content);
        qApp->installEventFilter(this);
    }
    ~CaptureBox() override { qApp->removeEventFilter(this); }

    // Redraws the content for a combination, or the hint when there is none. It hides
    // QWidget::show() for callers that hold a CaptureBox, and does not make the widget visible.
    void show(const std::optional<KeyCombo> &combo)
    {
        // Kept so that the focus handlers can redraw without asking the editor.
        m_combo = combo;
        // takeAt() only detaches an item from the layout, so both the widget and the item are
        // deleted here. The loop ends when the layout is empty and returns null.
        while (auto *item = m_contentLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (combo) {
            m_contentLayout->addWidget(KeyChip::combo(*combo));
            setAccessibleDescription(combo->label());
        } else {
            auto *hint = new QLabel(hintText());
            hint->setObjectName(QStringLiteral("captureHint"));
            QPalette palette = hint->palette();
            palette.setColor(QPalette::WindowText, AppColors::muted());
            hint->setPalette(palette);
            m_contentLayout->addWidget(hint);
            setAccessibleDescription(hint->text());
        }
    }

    QString hintText() const
    {
        return hasFocus() ? QString::fromUtf8("Waiting for keys…")
                          : QStringLiteral("Click here or Shift+Tab back, then press the keys");
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the whole application's events; keys sent to the dialog's buttons must
        // not be captured.
        if (watched != this || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        return m_editor->key(static_cast<QKeyEvent *>(event));
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // The hint's wording depends on the focus, so it is built again on each focus change.
        show(m_combo);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        show(m_combo);
        update();
    }
    void mousePressEvent(QMouseEvent *) override { setFocus(Qt::MouseFocusReason); }
    void paintEvent(QPaintEvent *) override { paintKeyFrame(this); }

private:
    ShortcutEditor *m_editor;
    QWidget *m_content;
    QHBoxLayout *m_contentLayout;
    std::optional<KeyCombo> m_combo;
};

namespace {

QLabel *smallGrey(QLabel *label)
{
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

ShortcutEditor::ShortcutEditor(AppCommand command, std::shared_ptr<KeyboardPrefsCubit> prefs, QWidget *parent)
    : QDialog(parent)
    , m_command(command)
    , m_prefs(std::move(prefs))
    , m_capture(std::make_shared<ShortcutCaptureCubit>())
{
    setObjectName(QStringLiteral("shortcutEditor"));
    setWindowTitle(QStringLiteral("Shortcut for ") + quoted(command.label()));
    setFixedWidth(360);

    // Esc, which the capture box leaves alone, cancels the dialog rather than anything under it.
    QWidget *content = cancellableContent(this, QStringLiteral("Shortcut editor"));

    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Press the keys you want to use.")));
    m_box = new CaptureBox(this);
    column->addWidget(m_box);
    m_line = smallGrey(new QLabel);
    m_line->setObjectName(QStringLiteral("editorLine"));
    m_line->setWordWrap(true);
    column->addWidget(m_line);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_turnOff = new QPushButton(QStringLiteral("Turn Off"));
    m_save = new QPushButton(QStringLiteral("Save"));
    AppButtons::apply(m_save, AppButtons::Style::filled);
    for (auto *b : {m_cancel, m_turnOff, m_save}) {
        b->setAccessibleName(b->text());
        // Push buttons in a dialog are auto-default unless told otherwise, which would let Enter
        // click one the user had not chosen.
        b->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_turnOff);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Plain Tab leaves the capture box for Cancel, then Turn Off, then Save; Shift+Tab goes back
    // the same way.
    setTabOrder(m_box, m_cancel);
    setTabOrder(m_cancel, m_turnOff);
    setTabOrder(m_turnOff, m_save);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_turnOff, &QPushButton::clicked, this, &ShortcutEditor::turnOff);
    connect(m_save, &QPushButton::clicked, this, &ShortcutEditor::save);
    // Follows both the pressed keys and the preferences (the key now may change while open).
    m_capture.bind(this, &ShortcutEditor::render);
    connect(m_prefs.get(), &HolderBase::changed, this, &ShortcutEditor::render);
    setFocusProxy(m_box);
    m_box->setFocus(Qt::OtherFocusReason);
    // Fills in the line and the button states before the first key press. It needs all the widgets
    // above to exist.
    render();
}

QWidget *ShortcutEditor::captureBox() const
{
    return m_box;
}

// Looked up afresh on each call, so it follows a change made while the dialog is open. None means
// the command has no key.
std::optional<KeyCombo> ShortcutEditor::currentKey() const
{
    return m_prefs->state().keyOf(m_command);
}

std::optional<QString> ShortcutEditor::problem() const
{
    const auto &combo = captured();
    // The command's present key is let through before the check, so pressing it again is not
    // reported as a problem.
    if (!combo || combo == currentKey())
        return std::nullopt;
    return m_prefs->state().problemWith(m_command, *combo);
}

bool ShortcutEditor::saveAllowed() const
{
    // problem() gives none both for a usable combination and for the present key, so the last test
    // is needed as well. If the key is Ctrl+K, pressing Ctrl+K shows no problem yet leaves Save
    // disabled.
    return captured() && !problem() && captured() != currentKey();
}

bool ShortcutEditor::key(QKeyEvent *event)
{
    if (event->type() == QEvent::KeyRelease)
        return false;
    // Tested before anything is captured, so Escape cannot be chosen as a shortcut here.
    if (event->key() == Qt::Key_Escape)
        return false;
    const auto combo = KeyCombo::fromEvent(*event);
    // A press that gives no combination is swallowed, and the last captured one stays.
    if (!combo)
        return true;
    // Tab and Shift+Tab keep moving the focus, or the buttons could not be reached by keyboard.
    // Ctrl+Tab is captured like other combinations.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !combo->ctrl && !combo->alt)
        return false;
    // Repeats of a held key are swallowed without being captured again.
    if (!event->isAutoRepeat())
        m_capture->capture(*combo);
    return true;
}

void ShortcutEditor::render()
{
    m_box->show(captured());
    QPalette palette = m_line->palette();
    if (const auto message = problem()) {
        m_line->setText(*message);
        palette.setColor(QPalette::WindowText, AppColors::error());
    } else {
        // Both sides can be none, so the first test keeps this message away when nothing was
        // pressed for a command without a key.
        if (captured() && captured() == currentKey())
            m_line->setText(QStringLiteral("That is already the shortcut for ") + quoted(m_command.label())
                            + QLatin1Char('.'));
        else
            m_line->setText(QStringLiteral("Tab moves to the buttons; Esc cancels."));
        palette.setColor(QPalette::WindowText, AppColors::muted());
    }
    m_line->setPalette(palette);
    // The line wraps at the dialog's fixed width: it asks for the height its text needs there, so the dialog
    // grows with a longer message instead of the layout squeezing the line up over the box's border.
    const QMargins margins = m_line->parentWidget()->layout()->contentsMargins();
    // With side margins of 12 each, the line has 360 - 12 - 12 = 336 pixels to wrap in.
    m_line->setMinimumHeight(m_line->heightForWidth(width() - margins.left() - margins.right()));
    // There is nothing to turn off while the command has no key.
    m_turnOff->setVisible(currentKey().has_value());
    m_save->setEnabled(saveAllowed());
}

void ShortcutEditor::save()
{
    // Also guards the dereference of captured() below.
    if (!saveAllowed())
        return;
    // The answer may come after the dialog was cancelled or deleted. It is then ignored, so no
    // error appears and accept() is not called on a closed dialog.
    QPointer<ShortcutEditor> self(this);
    QCoro::connect(m_prefs->assign(m_command, *captured()), this,
                   [self](const std::optional<QString> &message) {
                       if (!self || !self->isVisible())
                           return;
                       // A message means the key was refused; the dialog stays open so that
                       // another one can be pressed.
                       if (message)
                           showError(self, *message);
                       else
                           self->accept();
                   });
}

void ShortcutEditor::turnOff()
{
    // Closes at once without waiting for the outcome, whereas save() stays open until it has one.
    QCoro::connect(m_prefs->turnOff(m_command), this, [] {});
    accept();
}

void showShortcutEditor(QWidget *context, AppCommand command, std::shared_ptr<KeyboardPrefsCubit> prefs,
                        std::function<void()> onClosed)
{
    auto *dialog = new ShortcutEditor(command, std::move(prefs), context);
    // An empty function is not connected, as calling it would throw. The connection has no context
    // object, so the callback runs even if its creator has gone; what it captures must still be
    // valid then.
    if (onClosed)
        QObject::connect(dialog, &QObject::destroyed, std::move(onClosed));
    openDialog(dialog, context);
}

} // namespace orvane

#include "moc_shortcut_editor.cpp"
