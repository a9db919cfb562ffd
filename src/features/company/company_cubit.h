/*
 * Declares the cubit behind the company form. Callers load() first, report each choice through its
 * setter, then pass the typed values to save(). reset() returns the choices to those of the last
 * firm received.
 */
#pragma once

#include "core/state/cubit.h"
#include "features/company/company_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <memory>

namespace orvane {

class AuthBloc;
class FirmRepository;

// Loads and saves the company profile.
class CompanyCubit : public Cubit<CompanyState>
{
    Q_OBJECT

public:
    CompanyCubit(FirmRepository &repository, std::shared_ptr<AuthBloc> session, QObject *parent = nullptr);

    QCoro::Task<> load();
    // `body` holds the typed fields; the held choices are added here.
    QCoro::Task<> save(QJsonObject body);
    void reset();
    void businessTypeChanged(std::optional<QString> value);
    void businessCategoryChanged(std::optional<QString> value);
    void stateChanged(std::optional<QString> code);
    void booksStartDateChanged(QString date);
    void logoChanged(std::optional<QString> fileId);
    void signatureChanged(std::optional<QString> fileId);

private:
    // Replaces the entire state, so unsaved choices are lost.
    void apply(const Firm &firm, SubmitStatus submitStatus);
    template<typename F>
    void change(F edit);

    // Not owned: the repository must outlive the cubit.
    FirmRepository *m_repository;
    std::shared_ptr<AuthBloc> m_session;
};

} // namespace orvane
