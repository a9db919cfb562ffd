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

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace orvane
