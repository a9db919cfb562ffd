#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane {

// An icon in a pale accent circle, a title, an optional message and an optional action button, centred.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    struct Action
    {
        QString label;
        std::function<void()> run;
    };

    EmptyState(const QIcon &icon, const QString &title, const std::optional<QString> &message = std::nullopt,
               std::optional<Action> action = std::nullopt, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString message() const; // empty when none
    QPushButton *actionButton() const { return m_button; }
    // Lets the keyboard stop on the view, which reads out its title and message: for a page that has nothing
    // else to stop at, so that it still takes the focus when it opens and Tab goes on from it.
    void makeTabStop();

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace orvane
