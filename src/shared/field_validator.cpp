#include "shared/field_validator.h"

#include "shared/error_text.h"
#include "shared/notices.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace orvane {

namespace {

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

} // namespace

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
    if (judge == Judge::whileTyping) {
        connect(input, &QLineEdit::textEdited, v, [v] { v->validate(); });
    } else {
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
    auto *v = new FieldValidator(
        input, [input] { return input->currentIndex() < 0 ? QVariant() : input->currentData(); },
        std::move(validator), message);
    connect(input, &QComboBox::activated, v, [v] { v->validate(); });
    return v;
}

FieldValidator *FieldValidator::attach(QWidget *input, Value value, Validator validator, QLabel *message)
{
    return new FieldValidator(input, std::move(value), std::move(validator), message);
}

std::optional<QString> FieldValidator::validate()
{
    m_error = (m_validator && m_value) ? m_validator(m_value()) : std::nullopt;
    if (m_input) {
        m_input->setProperty("invalid", m_error.has_value());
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
    if (auto *combo = qobject_cast<QComboBox *>(m_input.data()); combo && combo->isEditable())
        return combo->lineEdit();
    return m_input->focusProxy() ? m_input->focusProxy() : m_input.data();
}

bool validateForm(QWidget *context, QWidget *form)
{
    if (!form)
        return true;
    // findChildren walks depth first, a parent before its children.
    const auto validators = form->findChildren<FieldValidator *>(QStringLiteral("fieldValidator"));
    if (validators.isEmpty())
        return true;
    QList<FieldValidator *> invalid;
    QStringList messages;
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
    if (context && context->isVisible())
        showError(context, formProblemsText(messages));
    return false;
}

void clearValidation(QWidget *form)
{
    if (!form)
        return;
    for (auto *v : form->findChildren<FieldValidator *>(QStringLiteral("fieldValidator")))
        v->clear();
}

} // namespace orvane

#include "moc_field_validator.cpp"
