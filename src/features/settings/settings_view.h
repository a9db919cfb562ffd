#pragma once

#include "core/change_bus.h"
#include "features/settings/settings_services.h"

#include <QWidget>

#include <memory>
#include <utility>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace orvane {

class SettingsControls;
class SettingsCubit;
class SettingsSection;
struct SettingsState;

// The settings page below its group holder: loading, failure, or the shown group's title and sections
// above the save bar. Built again when the signed-in user's role changes.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // `parent` is the group holder, so the sections can follow it.
    SettingsView(std::shared_ptr<SettingsCubit> cubit, SettingsServices services, QWidget *parent);

    // The sections built for the current user, in list order.
    const QList<SettingsSection *> &sections() const { return m_sections; }
    QWidget *saveBar() const { return m_bar; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *discardButton() const { return m_discard; }
    QString titleText() const;
    // Focuses the first control of the shown group.
    void focusFirstControl();

private:
    enum class Audience { none, salesman, admin, other };

    void render(const SettingsState &state);
    // Escape: unsaved changes are dropped (as the bar's "Discard" does) once the user agrees.
    void escape();
    void buildSections();
    void groupChanged(const QString &group);
    void fillTallyCards(const QString &group);
    Audience audience() const;

    std::shared_ptr<SettingsCubit> m_cubit;
    SettingsServices m_services;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_failure = nullptr;
    QWidget *m_content;
    QLabel *m_title;
    QWidget *m_sectionsBox = nullptr;
    QVBoxLayout *m_sectionsLayout;
    SettingsControls *m_controls = nullptr;
    QList<SettingsSection *> m_sections;
    std::pair<SettingsSection *, SettingsSection *> m_tallyCards {nullptr, nullptr};
    QWidget *m_bar;
    QPushButton *m_discard;
    QPushButton *m_save;
    Audience m_builtFor = Audience::none;
    bool m_built = false;
    SubmitStatus m_lastStatus = SubmitStatus::idle;
    int m_lastRev = -1;
};

} // namespace orvane
