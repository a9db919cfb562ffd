#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class QComboBox;
class QLabel;

namespace orvane {

class ImportCubit;

// Which column of the file feeds each column of the import; every choice re-reads the rows at once. Follows
// the holder while it is open.
class MatchColumnsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MatchColumnsDialog(std::shared_ptr<ImportCubit> cubit, QWidget *parent = nullptr);

private:
    void render();

    std::shared_ptr<ImportCubit> m_cubit;
    QList<QComboBox *> m_choices; // one per column label, in the definition's order
    QLabel *m_error;
};

} // namespace orvane
