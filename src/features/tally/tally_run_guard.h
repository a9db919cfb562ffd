#pragma once

#include "data/repositories/tally_uploader.h"
#include "data/tally/tally_source.h"

#include <functional>

namespace orvane {

// Both sides of one connector run, each request let through only while the run may go on: the run is
// bound to the sign-in it began with, and once that sign-in ends or changes (or the connector closes) the
// next request fails with a TallyException instead of going out under someone else's name.
class TallyRunGuard : public TallySource, public TallyUploader
{
public:
    TallyRunGuard(TallySource &tally, TallyUploader &server, std::function<bool()> mayGoOn);

    static QString stoppedText();

    QCoro::Task<TallyDocument> exportXml(QString request) override;
    QCoro::Task<QString> send(QString request) override;

    ORVANE_TALLY_UPLOADER_OPERATIONS(, override)

private:
    void check() const;

    TallySource *m_tally;
    TallyUploader *m_server;
    std::function<bool()> m_mayGoOn;
};

} // namespace orvane
