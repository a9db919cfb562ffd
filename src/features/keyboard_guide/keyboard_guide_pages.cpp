/*
 * Registers the two keyboard guide routes, each with a factory that builds its screen from the
 * page request. Both factories take the navigation callback and the keyboard preferences from the
 * request and pass them on as the screen's actions. Either one gives no widget when the app has no
 * keyboard preferences.
 */
#include "features/keyboard_guide/keyboard_guide_pages.h"

#include "features/keyboard_guide/keyboard_playbook_screen.h"
#include "features/keyboard_guide/keyboard_settings_screen.h"
#include "features/keyboard_guide/keyboard_tutorial.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

namespace orvane {

void registerKeyboardGuidePages(PageRegistry &pages)
{
    PageSpec keyboard;
    keyboard.pattern = QStringLiteral("/keyboard");
    keyboard.title = QStringLiteral("Keyboard");
    keyboard.inShell = true;
    keyboard.openToMaster = true;
    keyboard.factory = [](const PageRequest &r) -> QWidget * {
        if (!r.app.keyboard())
            return nullptr;
        KeyboardSettingsScreen::Actions actions;
        actions.go = r.go;
        // The action runs long after the factory has returned, so it captures the preferences
        // themselves and not the request, which is only a reference.
        actions.tutorial = [prefs = r.app.keyboard()](QWidget *context) {
            showKeyboardTutorial(context, prefs);
        };
        return new KeyboardSettingsScreen(r.app.keyboard(), actions);
    };
    pages.add(std::move(keyboard));

    PageSpec playbook;
    playbook.pattern = QStringLiteral("/keyboard/playbook");
    playbook.title = QStringLiteral("Keyboard Playbook");
    // The screen picks its lesson in its constructor and never changes it, so another topic needs
    // another screen; the key is therefore tied to the topic query.
    playbook.key = pageKeyByQuery(QStringLiteral("playbook-"), QStringLiteral("topic"));
    playbook.inShell = true;
    playbook.openToMaster = true;
    playbook.factory = [](const PageRequest &r) -> QWidget * {
        if (!r.app.keyboard())
            return nullptr;
        KeyboardPlaybookScreen::Actions actions;
        actions.go = r.go;
        actions.tutorial = [prefs = r.app.keyboard()](QWidget *context) {
            showKeyboardTutorial(context, prefs);
        };
        // Without a topic in the query the screen shows the topic cards instead of a lesson.
        return new KeyboardPlaybookScreen(r.match.queryValue(QStringLiteral("topic")), r.app.keyboard(),
                                          actions);
    };
    pages.add(std::move(playbook));
}

} // namespace orvane
