/*
 * Closes the firm's holders and forgets them, on request or at destruction.
 */
#include "shell/firm_holders.h"

namespace orvane {

FirmHolders::~FirmHolders()
{
    close();
}

void FirmHolders::close()
{
    for (auto &[type, holder] : m_holders) {
        if (holder)
            holder->close();
    }
    m_holders.clear();
}

} // namespace orvane
