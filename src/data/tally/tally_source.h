#pragma once

#include "data/tally/tally_document.h"

#include <QString>

#include <QCoroTask>

namespace orvane {

// TallyPrime as the company sync and the outbox push reach it. Failures are thrown as TallyException.
class TallySource
{
public:
    virtual ~TallySource() = default;

    // Posts an export request and returns Tally's answer, checked and ready for the readers.
    virtual QCoro::Task<TallyDocument> exportXml(QString request) = 0;
    // Posts an import request and returns Tally's answer as text, unparsed.
    virtual QCoro::Task<QString> send(QString request) = 0;
};

} // namespace orvane
