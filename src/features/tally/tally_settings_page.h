#pragma once

#include "features/tally/tally_company_row.h"

#include <QWidget>

#include <functional>

namespace orvane {

class TallyCompaniesList;
class TallySetupGuide;

// The connector's place among the settings: "Set up the connector" (the guide) above "Tally companies"
// (the list), on one scrolling page.
class TallySettingsPage : public QWidget
{
    Q_OBJECT

public:
    TallySettingsPage(TallyCompanyRow::Services services, std::function<QString()> email,
                      QWidget *parent = nullptr);

    TallySetupGuide *guide() const { return m_guide; }
    TallyCompaniesList *list() const { return m_list; }

private:
    TallySetupGuide *m_guide;
    TallyCompaniesList *m_list;
};

} // namespace orvane
