#pragma once

#include "features/tally/tally_connector_settings.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;

namespace orvane {

class TallyConnectorCubit;
class DiscardGuard;

// "Connection settings": where TallyPrime answers and when the connector syncs by itself. The fields are
// checked when Save is pressed; valid settings go to the connector, which stores them and checks TallyPrime
// again when the host or the port changed. The dialog closes once they are stored and stays otherwise.
class TallySettingsDialog : public QDialog
{
    Q_OBJECT

public:
    TallySettingsDialog(std::shared_ptr<TallyConnectorCubit> cubit, QWidget *parent = nullptr);

    // The settings the fields hold now, or none while a shown field is not accepted (its message shows).
    std::optional<TallyConnectorSettings> checked();
    void save();
    // Escape, Cancel or closing with typed changes asks "Discard changes?" first.
    void reject() override;

    QLineEdit *hostField() const { return m_host; }
    QLineEdit *portField() const { return m_port; }
    QLineEdit *minutesField() const { return m_minutes; }
    QCheckBox *autoSwitch() const { return m_auto; }
    QRadioButton *everyChoice() const { return m_every; }
    QRadioButton *dailyChoice() const { return m_daily; }
    QTimeEdit *timeField() const { return m_time; }
    QWidget *scheduleBox() const { return m_schedule; }
    QPushButton *saveButton() const { return m_save; }
    // The messages under the fields, host, port and minutes (empty when fine).
    QStringList messages() const;

private:
    void updateChoice();

    std::shared_ptr<TallyConnectorCubit> m_cubit;
    TallyConnectorSettings m_initial;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLabel *m_hostError;
    QLabel *m_portError;
    QCheckBox *m_auto;
    QWidget *m_schedule;
    QRadioButton *m_every;
    QLineEdit *m_minutes;
    QLabel *m_minutesError;
    QRadioButton *m_daily;
    QTimeEdit *m_time;
    QPushButton *m_save;
    DiscardGuard *m_discardGuard = nullptr;
};

} // namespace orvane
