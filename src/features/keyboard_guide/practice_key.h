#pragma once

#include "core/keyboard/key_combo.h"
#include "features/keyboard_guide/practice_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;

namespace orvane {

// A box to practise one key in: it judges the keys pressed while it has the focus and says whether each
// was the right one. The keys it judges go no further, so no command runs and nothing is saved.
class PracticeKey : public QWidget
{
    Q_OBJECT

public:
    struct Spec
    {
        KeyCombo keys;
        QString action; // "go to the next field"
        QString done; // "goes to the next field"
        std::function<void()> onCorrect = {}; // run on a right press while not already correct
        bool autofocus = false;
        // A key the page around the box takes unjudged while this says so (a wrong press for the box
        // otherwise): the tutorial's Enter for "Next" once the step is answered.
        std::function<bool(const KeyCombo &)> passes = {};
    };

    explicit PracticeKey(Spec spec, QWidget *parent = nullptr);
    ~PracticeKey() override;

    const PracticeState &state() const { return m_cubit->state(); }
    QString statusText() const;

    // The key handler: true when the event was judged (or swallowed) here.
    bool key(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();

    Spec m_spec;
    BoundHolder<PracticeCubit> m_cubit;
    QLabel *m_status;
    bool m_shown = false;
};

} // namespace orvane
