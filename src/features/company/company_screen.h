#pragma once

#include "features/company/company_state.h"
#include "shared/bound_holder.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace orvane {

class AuthBloc;
class CompanyCubit;
class DateField;
class FileDialogs;
class FilesRepository;
class FirmRepository;
class ImageSlot;

// The company profile page ("/company").
class CompanyScreen : public QWidget
{
    Q_OBJECT

public:
    CompanyScreen(FirmRepository &repository, std::shared_ptr<AuthBloc> session, QWidget *parent = nullptr);
    // With the business logo and signature slots, which store their pictures through `files`.
    CompanyScreen(FirmRepository &repository, std::shared_ptr<AuthBloc> session, FilesRepository *files,
                  FileDialogs *dialogs, QWidget *parent = nullptr);
    ~CompanyScreen() override;

    std::shared_ptr<CompanyCubit> cubit() const { return m_cubit.shared(); }
    QLineEdit *box(const QString &key) const { return m_boxes.value(key); }
    QComboBox *stateChoice() const { return m_state; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QComboBox *businessTypeChoice() const { return m_type; }
    ImageSlot *logoSlot() const { return m_logo; }
    ImageSlot *signatureSlot() const { return m_signature; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void fill();
    // Whether the form differs from the saved firm (what Cancel would put back).
    bool edited() const;
    bool saving() const;
    void save();
    void cancel();
    // Escape: Cancel, after "Discard changes?" when the form holds edits.
    void escape();
    void layoutFields();

    BoundHolder<CompanyCubit> m_cubit;
    CompanyState m_last;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_failure = nullptr;
    QWidget *m_card;
    QGridLayout *m_grid;
    QList<QWidget *> m_fields; // label + input containers in order
    QHash<QString, QLineEdit *> m_boxes;
    QPlainTextEdit *m_address;
    DateField *m_books;
    QComboBox *m_type;
    QComboBox *m_category;
    QComboBox *m_state;
    QPushButton *m_cancel;
    QPushButton *m_save;
    ImageSlot *m_logo = nullptr;
    ImageSlot *m_signature = nullptr;
    int m_columns = 0;
    QPointer<QWidget> m_focusBeforeSave;
};

} // namespace orvane
