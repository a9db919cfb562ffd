#pragma once

#include "features/tally/tally_connector_cubit.h"
#include "features/tally/tally_texts.h"
#include "shared/badge_tone.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace orvane {
class InlineSpinner;
}

namespace orvane {

// Six steps that take the user from TallyPrime to the mirror firms in this app, ticking themselves off
// from the connector's state, with the controls each step needs.
class TallySetupGuide : public QWidget
{
    Q_OBJECT

public:
    // `email` gives the signed-in user's e-mail (empty when nobody is signed in).
    TallySetupGuide(std::shared_ptr<TallyConnectorCubit> cubit, std::function<QString()> email,
                    QWidget *parent = nullptr);

    TallyTexts::StepState stepState(int number) const; // number 1 to 6
    // The status badge text of a step, empty when it has none.
    QString stepStatus(int number) const;
    BadgeTone stepTone(int number) const;
    bool showsElsewhere() const;

    QPushButton *checkButton() const { return m_check; }
    QPushButton *settingsButton() const { return m_settings; }
    QPushButton *scheduleButton() const { return m_scheduleSettings; }
    QPushButton *syncButton() const { return m_sync; }

    void openSettings();

private:
    struct Step;
    void render(const TallyConnectorState &state);

    BoundHolder<TallyConnectorCubit> m_cubit;
    std::function<QString()> m_email;
    QWidget *m_elsewhere;
    std::array<Step *, 6> m_steps {};
    QPushButton *m_check;
    QPushButton *m_settings;
    QPushButton *m_scheduleSettings;
    QPushButton *m_sync;
    InlineSpinner *m_spinner;
};

} // namespace orvane
