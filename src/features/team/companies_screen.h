#pragma once

#include "features/team/company_list_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace orvane {

class AuthRepository;
class FileDialogs;
class RowsCard;
class UtilitiesRepository;

// The user's companies ("/companies"): the current one marked, opening another, adding one, deleting one the
// user owns after typing its name, and restoring a backup file as a new company.
class CompaniesScreen : public QWidget
{
    Q_OBJECT

public:
    CompaniesScreen(AuthRepository &auth, UtilitiesRepository &utilities, FileDialogs &dialogs,
                    SessionSwitch sessionSwitch, QWidget *parent = nullptr);
    ~CompaniesScreen() override;

    CompanyListCubit &holder() const { return *m_cubit; }
    QPushButton *restoreButton() const { return m_restore; }

    // "Restore Backup": picks a backup file and makes a new company of it; the session stays where it is.
    void restore();
    void open(const Company &company);
    void showAddCompanyDialog();
    void deleteCompany(const Company &company);

private:
    void renderRows(RowsCard *card, const ListState<Company> &state);
    QWidget *rowFor(const Company &company, QWidget *existing);
    std::optional<Company> company(const QString &id) const;
    void render();

    AuthRepository *m_auth;
    FileDialogs *m_dialogs;
    BoundHolder<CompanyListCubit> m_cubit;
    QPushButton *m_restore;
};

} // namespace orvane
