/*
 * Shows one combo box per import column, listing the cells of the file's header, so that the user
 * can pair them. A pick goes straight to the cubit through mappingChanged(); the dialog keeps no
 * mapping of its own, and Done only closes it. When the cubit reports a change, render() copies
 * its state back into the boxes, the error text and the matching progress.
 */
#include "features/import/match_columns_dialog.h"

#include "features/import/import_cubit.h"
#include "features/import/import_screen.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

MatchColumnsDialog::MatchColumnsDialog(std::shared_ptr<ImportCubit> cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
{
    setWindowTitle(u"Match columns"_s);
    setFixedWidth(460);
    auto *layout = new QVBoxLayout(this);
    auto *hint =
        new QLabel(u"For each thing the import needs, choose the column of your file that holds it."_s);
    hint->setWordWrap(true);
    AppText::setRole(hint, AppText::Role::muted);
    layout->addWidget(hint);
    auto *form = new QFormLayout;
    const QStringList &columns = m_cubit->spec().columns;
    for (int i = 0; i < columns.size(); ++i) {
        const QString label = i == 0 ? columns.at(i) + u" *"_s : columns.at(i);
        auto *choice = new QComboBox;
        choice->setAccessibleName(label);
        form->addRow(label, choice);
        // The boxes are kept in the order of the spec's columns, because render() pairs box i with
        // column i.
        m_choices.append(choice);
        // QComboBox sends activated only for a user's pick, so render() setting an index does not
        // come back here. Entry 0 is "none"; the others are one above their header position, so
        // entry 3 passes position 2.
        connect(choice, &QComboBox::activated, this, [this, i](int index) {
            const std::optional<int> position = index <= 0 ? std::nullopt : std::optional(index - 1);
            auto task = m_cubit->mappingChanged(m_cubit->spec().columns.at(i), position);
            Q_UNUSED(task);
        });
    }
    layout->addLayout(form);
    m_error = new QLabel;
    m_error->setWordWrap(true);
    AppText::setRole(m_error, AppText::Role::negative);
    layout->addWidget(m_error);
    auto *progress = new QHBoxLayout;
    m_progress = new QLabel;
    m_progress->setObjectName(u"matchingProgress"_s);
    AppText::setRole(m_progress, AppText::Role::muted);
    m_cancel = new QPushButton(u"Cancel"_s);
    m_cancel->setObjectName(u"cancelMatching"_s);
    m_cancel->setAccessibleName(u"Cancel"_s);
    AppButtons::apply(m_cancel, AppButtons::Style::text);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cubit->cancelWork(); });
    progress->addWidget(m_progress);
    progress->addWidget(m_cancel);
    progress->addStretch();
    layout->addLayout(progress);
    auto *done = new QPushButton(u"Done"_s);
    done->setAccessibleName(u"Done"_s);
    AppButtons::apply(done, AppButtons::Style::filled);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignRight);

    connect(m_cubit.get(), &HolderBase::changed, this, &MatchColumnsDialog::render);
    // This first call shows the state as it is on opening, and must follow the creation of the
    // labels and the Cancel button it sets.
    render();
}

void MatchColumnsDialog::render()
{
    const ImportState &s = m_cubit->state();
    const QStringList &columns = m_cubit->spec().columns;
    // The choices are made again only for another header, so a list the user has open stays open while
    // the progress of a choice comes in.
    const bool newHeader = s.header != m_shownHeader;
    m_shownHeader = s.header;
    for (int i = 0; i < m_choices.size(); ++i) {
        QComboBox *choice = m_choices.at(i);
        const QSignalBlocker block(choice);
        // The count test gives a box its "none" entry on the first call even when the header is
        // empty and so does not count as new.
        if (newHeader || choice->count() == 0) {
            choice->clear();
            choice->addItem(u"— none —"_s);
            for (int h = 0; h < s.header.size(); ++h) {
                const QString cell = s.header.at(h);
                choice->addItem(cell.isEmpty() ? u"Column "_s + QString::number(h + 1) : cell);
            }
        }
        const std::optional<int> position = mappedPosition(s.mapping, columns.at(i));
        // With five header cells, position 2 selects entry 3; a column with no position, or one
        // past the header's end, falls back to "none".
        choice->setCurrentIndex(position && *position < s.header.size() ? *position + 1 : 0);
    }
    m_error->setText(s.error.value_or(QString()));
    m_error->setVisible(s.error.has_value());
    m_progress->setText(s.matching ? ImportScreen::matchingText(s.rowsRead) : QString());
    m_progress->setVisible(s.matching);
    m_cancel->setVisible(s.matching);
}

} // namespace orvane

#include "moc_match_columns_dialog.cpp"
