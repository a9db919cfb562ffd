#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QCompleter;
class QLabel;
class QLineEdit;

namespace orvane {

class PickOnEnter;

// One offered entry: its title, an optional grey line under it, an optional figure at its right, and the
// row of the held list it stands for.
struct SuggestionRow
{
    QString title;
    QString subtitle;
    QString end;
    QColor endColor;
    int source = -1;
};

// A text box with one suggestion popup over a filtering model of rows the screen already holds (no request
// while typing). Typing reports the text and refilters; picking an entry, by click or by Enter on the
// highlighted one, writes its title into the box, reports its source row and moves on to the next field
// (the box sits inside a PickOnEnter).
class SuggestionField : public QWidget
{
    Q_OBJECT

public:
    using Filter = std::function<QList<SuggestionRow>(const QString &text)>;

    SuggestionField(const QString &label, const QString &hint, int popupWidth, Filter filter,
                    QWidget *parent = nullptr);

    void setOnTyped(std::function<void(const QString &)> onTyped) { m_onTyped = std::move(onTyped); }
    void setOnPicked(std::function<void(int source)> onPicked) { m_onPicked = std::move(onPicked); }
    void setLabel(const QString &label);
    // A drop-down arrow at the box's end that opens the list.
    void addDropDownArrow();

    QLineEdit *editor() const { return m_edit; }
    QString text() const;
    // Shows `text` without reporting it.
    void setText(const QString &text);
    // The entries the popup offers for the current text (the last filtering).
    QList<SuggestionRow> offered() const;
    bool popupVisible() const;
    // Filters for the current text and opens the popup.
    void showSuggestions();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void picked(int row);

    Filter m_filter;
    QLabel *m_label = nullptr;
    QLineEdit *m_edit;
    QCompleter *m_completer;
    PickOnEnter *m_pick;
    int m_popupWidth;
    bool m_justPicked = false;
    std::function<void(const QString &)> m_onTyped;
    std::function<void(int)> m_onPicked;
};

} // namespace orvane
