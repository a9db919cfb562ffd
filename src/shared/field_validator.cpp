/*
 * Connects inputs to validators and judges whole forms. Each FieldValidator is a child object of
 * its input under a fixed object name, which is how validateForm and clearValidation find it with
 * findChildren. User edits and form submission both end in validate(), which stores the error and
 * updates the input's style, tooltip and message line. For a submission the validators are first
 * sorted by walking the form's widgets and layouts, so that the first invalid one is also the
 * first the user sees.
 */
#include "shared/field_validator.h"

#include "shared/error_text.h"
#include "shared/notices.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace orvane {

namespace {

// Needs the input to be already placed directly in its parent's box layout. For a grid or form
// layout, or an input sitting in a nested layout, it returns null and the validator works without
// a message line.
QLabel *placeMessage(QWidget *input)
{
    QWidget *parent = input->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    auto *box = qobject_cast<QBoxLayout *>(parent->layout());
    if (!box)
        return nullptr;
    const int at = box->indexOf(input);
    if (at < 0)
        return nullptr;
    auto *label = new ErrorText(QString(), parent);
    // This name marks a line placed here; validate() and clear() test it to keep such a line
    // visible while empty, which holds its height.
    label->setObjectName(QStringLiteral("fieldMessage"));
    // One line tall even while empty, so that a message appearing moves nothing.
    label->ensurePolished();
    label->setMinimumHeight(label->fontMetrics().lineSpacing());
    box->insertWidget(at + 1, label);
    return label;
}

void scrollIntoView(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const int y = widget->mapTo(area->widget(), QPoint(0, 0)).y();
        // At y = 1000 in a viewport 600 px high the target is 910, leaving 90 px above the input;
        // the clamp below keeps it within the bar's range.
        const int target = y - static_cast<int>(0.15 * area->viewport()->height());
        QScrollBar *bar = area->verticalScrollBar();
        auto *anim = new QPropertyAnimation(bar, "value", bar);
        anim->setDuration(250);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setStartValue(bar->value());
        anim->setEndValue(std::clamp(target, bar->minimum(), bar->maximum()));
        anim->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
}

void walkInFormOrder(QWidget *widget, QList<QWidget *> &order, QSet<QWidget *> &seen);

// The widgets a layout places, in the order it shows them: rows then columns for a grid or a form layout,
// the order of insertion for the others.
void walkLayout(QLayout *layout, QList<QWidget *> &order, QSet<QWidget *> &seen)
{
    QList<std::pair<std::pair<int, int>, QLayoutItem *>> items;
    auto *grid = qobject_cast<QGridLayout *>(layout);
    auto *formLayout = qobject_cast<QFormLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        // The default place for layouts that are neither grid nor form: row 0 with the index as
        // column, so sorting keeps insertion order.
        std::pair<int, int> place {0, i};
        if (grid) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // Grid items can be added in any order. One added last at row 0, column 1 still sorts
            // before one at row 1, column 0.
            place = {row, column};
        } else if (formLayout) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            formLayout->getItemPosition(i, &row, &role);
            // The label role has a lower value than the field role, so a label comes before its
            // field in the same row.
            place = {row, int(role)};
        }
        items.append({place, layout->itemAt(i)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[place, item] : items) {
        if (!item)
            continue;
        // Spacers have neither a widget nor a layout and are passed over.
        if (QWidget *w = item->widget())
            walkInFormOrder(w, order, seen);
        else if (QLayout *inner = item->layout())
            walkLayout(inner, order, seen);
    }
}

// Depth first, a parent before its children, the children in the order the form shows them (its layouts),
// then any child no layout places in the order it was made.
void walkInFormOrder(QWidget *widget, QList<QWidget *> &order, QSet<QWidget *> &seen)
{
    // A widget placed by a layout is met again in its parent's child list; the first visit fixes
    // its position and the second stops here.
    if (seen.contains(widget))
        return;
    seen.insert(widget);
    order.append(widget);
    if (QLayout *layout = widget->layout())
        walkLayout(layout, order, seen);
    // Catches children that no layout places. Windows, such as a dialog parented to the form, are
    // left out because they are not shown inside it.
    for (QObject *child : widget->children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            walkInFormOrder(w, order, seen);
    }
}

// The form's validators in the order of their inputs in the form, rather than the order they were made.
QList<FieldValidator *> inFormOrder(QWidget *form, QList<FieldValidator *> validators)
{
    QList<QWidget *> order;
    QSet<QWidget *> seen;
    walkInFormOrder(form, order, seen);
    QHash<QWidget *, qsizetype> rank;
    for (qsizetype i = 0; i < order.size(); ++i)
        rank.insert(order.at(i), i);
    const auto rankOf = [&rank](FieldValidator *v) {
        // An input that is gone or was not reached by the walk ranks after those that were; the
        // stable sort keeps such validators in the order they came.
        return v->input() ? rank.value(v->input(), rank.size()) : rank.size();
    };
    std::stable_sort(validators.begin(), validators.end(),
                     [&](FieldValidator *a, FieldValidator *b) { return rankOf(a) < rankOf(b); });
    return validators;
}

} // namespace

// The input becomes the parent, so the validator is destroyed with it and is found by a search
// under the form.
FieldValidator::FieldValidator(QWidget *input, Value value, Validator validator, QLabel *message)
    : QObject(input)
    , m_input(input)
    , m_value(std::move(value))
    , m_validator(std::move(validator))
    , m_message(message ? message : placeMessage(input))
{
    setObjectName(QStringLiteral("fieldValidator"));
}

FieldValidator *FieldValidator::attach(QLineEdit *input, Validator validator, QLabel *message, Judge judge)
{
    auto *v = new FieldValidator(
        input, [input] { return QVariant(input->text()); }, std::move(validator), message);
    // textEdited fires for the user's typing but not for setText, so filling the form from code
    // marks nothing.
    if (judge == Judge::whileTyping) {
        connect(input, &QLineEdit::textEdited, v, [v] { v->validate(); });
    } else {
        // While the box has no error, typing is left alone; once it is marked, each edit judges it
        // again, so the mark goes as soon as the value passes.
        connect(input, &QLineEdit::textEdited, v, [v] {
            if (v->error())
                v->validate();
        });
        connect(input, &QLineEdit::editingFinished, v, [v] { v->validate(); });
    }
    return v;
}

FieldValidator *FieldValidator::attach(QComboBox *input, Validator validator, QLabel *message)
{
    // With nothing selected the validator gets an invalid QVariant; otherwise it gets the item's
    // data, not its visible text.
    auto *v = new FieldValidator(
        input, [input] { return input->currentIndex() < 0 ? QVariant() : input->currentData(); },
        std::move(validator), message);
    // activated fires when the user picks an item, even the current one again, but not when code
    // changes the index.
    connect(input, &QComboBox::activated, v, [v] { v->validate(); });
    return v;
}

FieldValidator *FieldValidator::attach(QWidget *input, Value value, Validator validator, QLabel *message)
{
    // No signal is connected for a generic input: it is judged when validateForm or the caller
    // runs validate().
    return new FieldValidator(input, std::move(value), std::move(validator), message);
}

std::optional<QString> FieldValidator::validate()
{
    // Without a validator or a value function the input counts as acceptable.
    m_error = (m_validator && m_value) ? m_validator(m_value()) : std::nullopt;
    if (m_input) {
        m_input->setProperty("invalid", m_error.has_value());
        // A style sheet rule that tests a dynamic property is not applied again when the property
        // changes; unpolish and polish force it.
        m_input->style()->unpolish(m_input);
        m_input->style()->polish(m_input);
        m_input->setToolTip(m_error.value_or(QString()));
    }
    if (m_message) {
        m_message->setText(m_error.value_or(QString()));
        if (m_message->objectName() != QLatin1String("fieldMessage"))
            m_message->setVisible(m_error.has_value()); // a line the screen gave shows only with a message
    }
    return m_error;
}

void FieldValidator::clear()
{
    m_error.reset();
    if (m_input) {
        m_input->setProperty("invalid", false);
        m_input->style()->unpolish(m_input);
        m_input->style()->polish(m_input);
        m_input->setToolTip(QString());
    }
    if (m_message) {
        m_message->clear();
        if (m_message->objectName() != QLatin1String("fieldMessage"))
            m_message->hide();
    }
}

QWidget *FieldValidator::focusTarget() const
{
    if (!m_input)
        return nullptr;
    // An editable combo box takes typing in its inner line edit, so that gets the focus; other
    // inputs give their focus proxy if they have one.
    if (auto *combo = qobject_cast<QComboBox *>(m_input.data()); combo && combo->isEditable())
        return combo->lineEdit();
    return m_input->focusProxy() ? m_input->focusProxy() : m_input.data();
}

bool validateForm(QWidget *context, QWidget *form)
{
    if (!form)
        return true;
    const auto validators =
        inFormOrder(form, form->findChildren<FieldValidator *>(QStringLiteral("fieldValidator")));
    if (validators.isEmpty())
        return true;
    QList<FieldValidator *> invalid;
    QStringList messages;
    // Does not stop at the first failure, so all invalid inputs are marked and the notice can list
    // each message.
    for (auto *v : validators) {
        if (const auto message = v->validate()) {
            invalid.append(v);
            messages.append(*message);
        }
    }
    if (invalid.isEmpty())
        return true;
    if (QWidget *target = invalid.first()->focusTarget()) {
        scrollIntoView(invalid.first()->input());
        target->setFocus(Qt::OtherFocusReason);
    }
    // A hidden context gets no notice, but the marks stay and the result is still false.
    if (context && context->isVisible())
        showError(context, formProblemsText(messages));
    return false;
}

void clearValidation(QWidget *form)
{
    if (!form)
        return;
    // Order does not matter for clearing, so the form walk is skipped.
    for (auto *v : form->findChildren<FieldValidator *>(QStringLiteral("fieldValidator")))
        v->clear();
}

} // namespace orvane

#include "moc_field_validator.cpp"
