#pragma once

#include "features/tally/tally_waiting_cubit.h"
#include "shared/bound_holder.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace orvane {

// "Not yet in Tally": what one company made in the app still waits to go into Tally; a refused entry can
// be sent again and any entry not being sent can be discarded. Shares the holder of the badges.
class TallyWaitingDialog : public QDialog
{
    Q_OBJECT

public:
    TallyWaitingDialog(std::shared_ptr<TallyWaitingCubit> cubit, QWidget *parent = nullptr);

private:
    void render(const TallyWaitingState &state);
    void act(bool retry, QString jobId);

    BoundHolder<TallyWaitingCubit> m_cubit;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
};

} // namespace orvane
