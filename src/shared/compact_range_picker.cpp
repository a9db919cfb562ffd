/*
 * Lets the user edit two dates whose single source of truth is the pair in m_pair. An edit in
 * either field writes a new pair, the holder's change signal calls render(), and that refreshes
 * both fields, the error line and the Apply button together. Nothing leaves the dialog until it is
 * accepted; showCompactRangePicker() then reads the pair and passes it on.
 */
#include "shared/compact_range_picker.h"

#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/open_dialog.h"
#include "shared/value_cubit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

CompactRangePicker::CompactRangePicker(const QString &from, const QString &to, QWidget *parent)
    : QDialog(parent)
    , m_pair(std::make_shared<ValueCubit<Range>>(Range {from, to}))
{
    setObjectName(QStringLiteral("rangePicker"));
    setWindowTitle(QStringLiteral("Select period"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Select period"), this);
    AppText::setRole(title, AppText::Role::title);
    layout->addWidget(title);
    auto *content = new QWidget(this);
    content->setFixedWidth(360);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    m_from = new DateField(
        QStringLiteral("From"), from,
        [this](const QString &d) {
            // The other half comes from the current state, not from the constructor's arguments,
            // so an earlier edit of "To" is kept when "From" changes.
            m_pair->set(Range {d, m_pair->state().second});
        },
        content);
    m_to = new DateField(
        QStringLiteral("To"), to,
        [this](const QString &d) {
            m_pair->set(Range {m_pair->state().first, d});
        },
        content);
    fields->addWidget(m_from);
    fields->addWidget(m_to);
    m_error = new QLabel(content);
    AppText::setRoles(m_error, {AppText::Role::negative, AppText::Role::caption});
    m_error->setWordWrap(true);
    fields->addWidget(m_error);
    layout->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    AppButtons::apply(cancel, AppButtons::Style::text);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    AppButtons::apply(m_apply, AppButtons::Style::filled);
    buttons->addWidget(cancel);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    // The connection covers later changes only; the call after it shows the starting pair, which
    // may already be in the wrong order. Every widget render() touches has to exist by now.
    connect(m_pair.get(), &HolderBase::changed, this, &CompactRangePicker::render);
    render();
}

// The holder is shared, so it is closed explicitly here and not left to the release of this
// reference.
CompactRangePicker::~CompactRangePicker()
{
    m_pair->close();
}

CompactRangePicker::Range CompactRangePicker::range() const
{
    return m_pair->state();
}

// Tests isHidden() and not isVisible(), since a child of a dialog that isn't on screen yet counts
// as not visible even when its text is set to show.
QString CompactRangePicker::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void CompactRangePicker::render()
{
    const auto &[from, to] = m_pair->state();
    m_from->setValue(from);
    m_to->setValue(to);
    // Compares text, which matches date order for ISO dates: "2024-03-31" sorts before
    // "2024-04-01". Equal dates pass, giving a one-day period, while an empty "To" with a filled
    // "From" is refused.
    const bool wrong = to < from;
    m_error->setText(wrong ? QStringLiteral("\"To\" must be on or after \"From\".") : QString());
    m_error->setVisible(wrong);
    m_apply->setEnabled(!wrong);
}

CompactRangePicker *showCompactRangePicker(QWidget *context, const QString &from, const QString &to,
                                           std::function<void(const CompactRangePicker::Range &)> onApplied)
{
    auto *dialog = new CompactRangePicker(from, to, context);
    // The pair is read when the callback runs, so it holds the user's edits and not the dates the
    // dialog opened with.
    openDialog(dialog, context, [dialog, onApplied = std::move(onApplied)] {
        if (onApplied)
            onApplied(dialog->range());
    });
    return dialog;
}

} // namespace orvane

#include "moc_compact_range_picker.cpp"
