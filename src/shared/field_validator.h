#pragma once

#include "shared/validators.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace orvane {

// Ties a validator to one input of a form: the input checks itself as soon as the user has changed it, is
// drawn with the error border while invalid and shows the message in the line under it. `validateForm`
// finds these under a form.
class FieldValidator : public QObject
{
    Q_OBJECT

public:
    using Value = std::function<QVariant()>;
    // When a text box is judged: on every change, or only when it is left or the form is submitted (then,
    // once marked, on every change until it passes). An e-mail address is judged on leaving.
    enum class Judge { whileTyping, onLeave };

    // `message` is the line under the input; when none is given one is placed after the input in its layout,
    // with its height kept while empty so that the form does not move when a message appears.
    static FieldValidator *attach(QLineEdit *input, Validator validator, QLabel *message = nullptr,
                                  Judge judge = Judge::whileTyping);
    static FieldValidator *attach(QComboBox *input, Validator validator, QLabel *message = nullptr);
    static FieldValidator *attach(QWidget *input, Value value, Validator validator,
                                  QLabel *message = nullptr);

    // Runs the validator and shows the outcome; the message, or none when the value is acceptable.
    std::optional<QString> validate();
    // Takes the mark and the message away without judging.
    void clear();
    const std::optional<QString> &error() const { return m_error; }
    QWidget *input() const { return m_input; }
    // The widget that takes keyboard focus for this input (its text editor).
    QWidget *focusTarget() const;

private:
    FieldValidator(QWidget *input, Value value, Validator validator, QLabel *message);

    QPointer<QWidget> m_input;
    Value m_value;
    Validator m_validator;
    QPointer<QLabel> m_message;
    std::optional<QString> m_error;
};

// Runs every validator under the form; true when all pass or when nothing under `form` is validated.
// Otherwise focuses the first invalid input (scrolled to 15% from the top of its scrolling area), shows
// one error notice (the message itself, or "N fields need attention: ..." for several) and returns false.
bool validateForm(QWidget *context, QWidget *form);

// Takes every mark and message under the form away (a cancelled edit).
void clearValidation(QWidget *form);

} // namespace orvane
