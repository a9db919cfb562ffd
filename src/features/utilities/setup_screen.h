#pragma once

#include "core/list_cubit.h"
#include "data/models/utilities.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace orvane {

class ChangeBus;
class RowsCard;
class UtilitiesRepository;

// "/setup": the server's checklist for a new company, kept current while the user works elsewhere.
class SetupScreen : public QWidget
{
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString &)>;

    SetupScreen(UtilitiesRepository &repository, ChangeBus &bus, Navigate go, Navigate push,
                QWidget *parent = nullptr);
    ~SetupScreen() override;

    ListCubit<SetupStep> &holder() const { return *m_cubit; }

    // Goes where the step is done: a form ("/new") is pushed so closing it comes back here.
    void follow(const SetupStep &step);

    // "All done. Your business is set up." or "<done> of <total> steps done.".
    static QString progressText(const QList<SetupStep> &steps);

private:
    QWidget *makeView();
    void render(const ListState<SetupStep> &state);
    QWidget *rowFor(const SetupStep &step);

    BoundHolder<ListCubit<SetupStep>> m_cubit;
    Navigate m_go;
    Navigate m_push;
    QLabel *m_subtitle = nullptr;
    QProgressBar *m_progress = nullptr;
    RowsCard *m_rows = nullptr;
    bool m_focusOpened = false; // the first open step's "Do it" took the focus when the list first came
};

} // namespace orvane
