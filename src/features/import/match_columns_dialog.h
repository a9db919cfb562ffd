#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace orvane {

class ImportCubit;

// Which column of the file feeds each column of the import; every choice is applied to the rows read at
// once, away from the screen's thread, with its progress and Cancel here. Follows the holder while it is
// open.
class MatchColumnsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MatchColumnsDialog(std::shared_ptr<ImportCubit> cubit, QWidget *parent = nullptr);

private:
    void render();

    std::shared_ptr<ImportCubit> m_cubit;
    QList<QComboBox *> m_choices; // one per column label, in the definition's order
    QStringList m_shownHeader; // the header the choices list
    QLabel *m_error;
    QLabel *m_progress; // "Matching the columns… N rows" while a choice is applied
    QPushButton *m_cancel;
};

} // namespace orvane
