#pragma once

#include "features/settings/settings_cubit.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace orvane {

// Builds the controls of the preference cards. Each control shows its key of the draft and, when used,
// hands the cubit an updater that replaces only that key. Text boxes carry an identity made of a name and
// the state's `rev`: when it changes (a load, a save, a discard) they take the draft's value again, while
// typing leaves them alone.
class SettingsControls : public QObject
{
    Q_OBJECT

public:
    template<typename T>
    using Value = std::function<T(const FirmSettings &)>;
    template<typename T>
    using Set = std::function<void(FirmSettings &, T)>;

    struct TextBox
    {
        QString name; // the identity's name, "terms"
        QString label;
        Value<QString> value;
        Set<QString> set; // given the text as typed
        int width = 0; // px; 0: the card's width
        int maxLength = 0; // 0: no limit
        bool counter = false; // "12/1000" under the box
        QString hint;
        QString helper;
        int minLines = 0; // 0: one line; otherwise a box of minLines to maxLines lines
        int maxLines = 0;
        bool capitals = false; // letters typed as capitals
    };

    SettingsControls(std::shared_ptr<SettingsCubit> cubit, std::function<void(const QString &)> go,
                     QObject *parent = nullptr);

    // A switch: the title, the subtitle below it.
    QWidget *toggle(const QString &title, const QString &subtitle, Value<bool> value, Set<bool> set);
    // A whole-number box 300 px wide; text that is not a whole number from `min` to `max` changes nothing.
    QWidget *number(const QString &name, const QString &label, Value<double> value, Set<qint64> set,
                    const QString &suffix, qint64 min = 0, qint64 max = 9999, const QString &helper = {});
    // A row with an icon, the title, the subtitle and a chevron that leads to `route`, replacing the page.
    QWidget *link(const QString &icon, const QString &title, const QString &subtitle, const QString &route);
    // Exactly one segment checked: the one whose value equals the draft's (none when nothing matches).
    QWidget *segmented(const QString &name, const QList<std::pair<QString, QString>> &options,
                       Value<QString> value, Set<QString> set);
    QWidget *textBox(TextBox box);
    QWidget *heading(const QString &text);
    QWidget *note(const QString &text);

    // Shows `widget` only while `shown` holds for the draft.
    void showWhile(QWidget *widget, Value<bool> shown);
    // Runs `render` for every new state.
    void onRender(std::function<void(const SettingsState &)> render);

    // Hands the cubit an updater that runs `edit` on the draft.
    void change(std::function<void(FirmSettings &)> edit);
    SettingsCubit &cubit() const { return *m_cubit; }

    void render(const SettingsState &state);

private:
    std::shared_ptr<SettingsCubit> m_cubit;
    std::function<void(const QString &)> m_go;
    QList<std::function<void(const SettingsState &)>> m_renders;
};

// Sets `box`'s text to `text` when `identity` differs from the identity it was last filled under.
void fillOnNewIdentity(QObject *box, const QString &identity, const std::function<void()> &fill);

} // namespace orvane
