#pragma once

#include "features/utilities/close_year_cubit.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class AuthBloc;
class DateField;
class StateSwitcher;

// "/close-year": closing and re-opening the books up to a date, and starting a new year as a new company.
// Only an owner or an admin may act; anyone else sees the page with its buttons off.
class CloseYearScreen : public QWidget
{
    Q_OBJECT

public:
    // `switchToCompany` opens the company of that id.
    CloseYearScreen(std::shared_ptr<CloseYearCubit> cubit, std::shared_ptr<AuthBloc> session,
                    std::function<void(const QString &)> switchToCompany, QWidget *parent = nullptr);
    ~CloseYearScreen() override;

    CloseYearCubit &holder() const { return *m_cubit; }
    void setSwitchToCompany(std::function<void(const QString &)> switchToCompany)
    {
        m_switch = std::move(switchToCompany);
    }
    QLineEdit *nameEdit() const { return m_name; }

    void closeBooks();
    void createCompany();

private:
    void noteReturn(QWidget *button);
    QWidget *makeContent();
    void render(const CloseYearState &state);
    bool mayAct() const;

    BoundHolder<CloseYearCubit> m_cubit;
    std::shared_ptr<AuthBloc> m_session;
    std::function<void(const QString &)> m_switch;
    StateSwitcher *m_switcher;
    QWidget *m_content = nullptr;
    LoadStatus m_lastLoad = LoadStatus::initial;
    SubmitStatus m_lastStatus = SubmitStatus::idle;

    QLabel *m_subtitle = nullptr;
    QLabel *m_lockIcon = nullptr;
    QLabel *m_lockLine = nullptr;
    DateField *m_lockUpTo = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_reopen = nullptr;
    QLineEdit *m_name = nullptr;
    DateField *m_newYearStart = nullptr;
    QPushButton *m_create = nullptr;
    // Where the last action was started from: the keyboard goes back there once it has run.
    QPointer<QWidget> m_returnTo;
    QWidget *m_createdBox = nullptr;
    QLabel *m_createdText = nullptr;
};

} // namespace orvane
