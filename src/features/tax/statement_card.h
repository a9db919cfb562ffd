#pragma once

#include "data/models/tax_statement.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

// The server's verdict on the chosen quarter's statement: its figures, what to fix, its warnings and the
// download of its file.
class StatementCard : public QFrame
{
    Q_OBJECT

public:
    explicit StatementCard(std::function<void()> download, QWidget *parent = nullptr);

    void render(const TaxStatement &statement, bool busy);

    QString summaryText() const;
    QStringList lines() const; // the problem, ready and warning lines as shown
    QPushButton *downloadButton() const { return m_download; }

private:
    QLabel *m_summary;
    QVBoxLayout *m_lines;
    QPushButton *m_download;
};

} // namespace orvane
