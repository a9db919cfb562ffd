#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvane {

struct ReportData;

// A computed report printed as a table over as many A4 pages as it needs: the firm's name, the report's
// title and subtitle, the lines `about` (what the report covers: its period, party or bank account), the
// table (header row on the first page only; "_bold" rows in bold) and the summary figures, with "Page x of y"
// at the foot of every page. Portrait up to six columns, landscape from seven. Every cell reads as the screen
// shows it (reportCell). Throws std::runtime_error when the PDF cannot be made (the embedded fonts missing).
QByteArray buildReportPdf(const ReportData &report, const QString &firmName, const QStringList &about = {});

} // namespace orvane
