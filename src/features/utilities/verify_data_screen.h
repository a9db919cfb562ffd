#pragma once

#include "features/utilities/verify_cubit.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class StateSwitcher;

// "/verify-data": the server's checks of the firm's figures, each with what it found, and "Fix" for what
// the server can recalculate.
class VerifyDataScreen : public QWidget
{
    Q_OBJECT

public:
    explicit VerifyDataScreen(std::shared_ptr<VerifyCubit> cubit, QWidget *parent = nullptr);
    ~VerifyDataScreen() override;

    VerifyCubit &holder() const { return *m_cubit; }

    // Issues listed under a check; the rest are counted in one more line.
    static constexpr int kShownIssues = 20;

private:
    QWidget *makeContent();
    void render(const VerifyState &state);
    QWidget *cardFor(const VerifyCheck &check);

    BoundHolder<VerifyCubit> m_cubit;
    StateSwitcher *m_switcher;
    QWidget *m_content = nullptr;
    LoadStatus m_lastStatus = LoadStatus::initial;
    int m_lastFixRev = 0;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_again = nullptr;
    QPushButton *m_fix = nullptr;
    // The button a check or a fix was started from: the keyboard goes back there once the answer is shown
    // ("Check Again" when "Fix" is gone).
    QPointer<QPushButton> m_returnTo;
    QVBoxLayout *m_cards = nullptr;
};

} // namespace orvane
