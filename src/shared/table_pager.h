#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QToolButton;

namespace orvane {

// The footer of a paged list: "1–25 of 120", the rows-per-page choice and the page buttons (full form), or
// the range with previous and next only (compact form).
class TablePager : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        bool compact = false;
        int total = 0;
        int page = 0;
        int pageCount = 1;
        int pageSize = 25;
        bool filtered = false;
    };

    TablePager(std::function<void(int page)> goTo, std::function<void(int size)> pageSize,
               QWidget *parent = nullptr);

    void setModel(const Model &model);
    const Model &model() const { return m_model; }

    // "1–25 of 120"; "0–0 of 0" when empty.
    static QString rangeText(int total, int page, int pageSize);

    QString rangeLabel() const;
    QString pageLabel() const;
    QToolButton *button(const QString &tooltip) const;
    QComboBox *pageSizeBox() const { return m_size; }

private:
    Model m_model;
    std::function<void(int)> m_goTo;
    std::function<void(int)> m_pageSize;
    QLabel *m_rowsLabel;
    QComboBox *m_size;
    QLabel *m_range;
    QToolButton *m_first;
    QToolButton *m_previous;
    QLabel *m_pageText;
    QToolButton *m_next;
    QToolButton *m_last;
};

} // namespace orvane
