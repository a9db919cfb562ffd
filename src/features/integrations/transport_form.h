#pragma once

#include "data/models/integrations.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvane {

// The transport details of a document for its e-way bill. Made afresh from each server answer, so unsaved
// edits give way to the server's values.
class TransportForm : public QWidget
{
    Q_OBJECT

public:
    TransportForm(const Transport &transport, bool busy, std::function<void(const Transport &)> save,
                  QWidget *parent = nullptr);

    // What the fields hold now: the chosen mode; texts trimmed, empty ones absent; the distance only when it
    // is a whole number.
    Transport transport() const;
    void setBusy(bool busy);

    // The same rule over plain texts.
    static Transport parse(const QString &mode, const QString &vehicleNo, const QString &distance,
                           const QString &transporterId, const QString &transporterName, const QString &docNo,
                           const QString &docDate);

private:
    std::function<void(const Transport &)> m_save;
    QComboBox *m_mode;
    QLineEdit *m_vehicle;
    QLineEdit *m_distance;
    QLineEdit *m_transporterId;
    QLineEdit *m_transporterName;
    QLineEdit *m_docNo;
    QLineEdit *m_docDate;
    QPushButton *m_saveButton;
};

} // namespace orvane
