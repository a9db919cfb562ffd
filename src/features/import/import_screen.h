#pragma once

#include "features/import/import_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class ApiClient;
class ChangeBus;
class FileDialogs;
class InlineSpinner;

// Imports parties or items from a CSV, an Excel workbook or a Tally masters export: the columns and the
// sample file, the chosen file with its column match, then the review of every row and the import.
class ImportScreen : public QWidget
{
    Q_OBJECT

public:
    // "Reading the file… 12,000 rows" while a file is read.
    static QString readingText(qint64 rowsRead);
    // "Matching the columns… 12,000 rows" while a changed match is applied.
    static QString matchingText(qint64 rowsDone);
    // "Importing… 1,500 of 3,000 rows" while the service stores the rows sent.
    static QString importingText(qint64 done, qint64 total);

    ImportScreen(ApiClient &client, ChangeBus &bus, FileDialogs &dialogs, const ImportSpec &spec,
                 QWidget *parent = nullptr);
    ~ImportScreen() override;

    ImportCubit &cubit() const { return *m_cubit; }

private:
    void render(const ImportState &state);
    void renderRows(const ImportState &state);
    // Makes the review's rows from `from` on, a handful per turn of the loop, for the making `build`.
    void addRows(quint64 build, qsizetype from);
    void chooseFile();
    void openMatchDialog();
    void startImport();

    BoundHolder<ImportCubit> m_cubit;
    FileDialogs *m_dialogs;
    SubmitStatus m_lastStatus = SubmitStatus::idle;
    quint64 m_lastUnreadable = 0;
    bool m_importHadFocus = false;
    bool m_chooseHadFocus = false;
    bool m_focusReview = false; // a chosen file is being read: its review takes the keyboard
    QList<ImportRow> m_shownRows;
    QList<ImportFailure> m_shownFailures;

    QPushButton *m_choose;
    QPushButton *m_match;
    QPushButton *m_swap;
    QPushButton *m_clear;
    QLabel *m_note;
    QLabel *m_error;
    QWidget *m_progressRow; // the progress and Cancel while a file is read or a match applied
    QLabel *m_progress; // "Reading the file… N rows" while a file is read, or the match's progress
    QPushButton *m_cancelRead;
    QWidget *m_review;
    QLabel *m_heading;
    QLabel *m_unmatched; // the file's columns that feed nothing
    QLabel *m_importing; // how far the service has come while the import runs
    QPushButton *m_import;
    InlineSpinner *m_spinner;
    QWidget *m_result;
    QLabel *m_resultText;
    QLabel *m_failures;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    quint64 m_rowsBuild = 0; // the latest making of the review's rows; an earlier one stops
};

} // namespace orvane
