#pragma once

#include "features/keyboard_guide/reference_filter_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvane {

class KeyboardPrefsCubit;
struct PlaybookTopic;

// The keyboard playbook: the six topic cards or one topic's lesson, then a searchable reference of every
// shortcut, all with the user's keys now.
class KeyboardPlaybookScreen : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &)> go;
        std::function<void(QWidget *context)> tutorial;
    };

    KeyboardPlaybookScreen(std::optional<QString> topic, std::shared_ptr<KeyboardPrefsCubit> prefs,
                           Actions actions, QWidget *parent = nullptr);

    // The lesson shown; none: the topic cards.
    const PlaybookTopic *lesson() const { return m_lesson; }
    ReferenceFilterCubit &filter() const { return *m_filter; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *categoryBox() const { return m_category; }
    // The titles of the reference lines shown, or the no-match line.
    QStringList referenceTitles() const;
    QWidget *lessonArea() const { return m_lessonArea; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void renderLesson();
    void renderReference();

    std::shared_ptr<KeyboardPrefsCubit> m_prefs;
    Actions m_actions;
    const PlaybookTopic *m_lesson;
    BoundHolder<ReferenceFilterCubit> m_filter;
    QWidget *m_lessonArea;
    QVBoxLayout *m_lessonLayout;
    QWidget *m_change = nullptr; // "Change Shortcuts": the lesson's controls follow it in Tab order
    QLineEdit *m_search;
    QComboBox *m_category;
    QWidget *m_reference = nullptr;
    bool m_shown = false;
    QVBoxLayout *m_referenceHolder;
    QStringList m_titles;
};

} // namespace orvane
