#pragma once

#include "core/change_bus.h"
#include "core/keyboard/keyboard_scope.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QScrollArea;

namespace orvane {

class HolderBase;
class StateSwitcher;

// The frame of a screen of accounts: a list of accounts (a fixed-width card in a wide window) beside the
// chosen account's detail. Until the accounts are first held it shows the loading view, or the failure with
// its retry; then the content the screen builds once. In a narrow window an opened account's detail stands in
// place of the list, under a bar whose back button leads to the list again.
//
// A screen derives from it, calls `setUp` in its constructor and builds its content in `buildContent` with
// the parts below (`backBar`, `listCard`, `detailColumn`, `attachRefresh`). Each `render` starts with
// `showContent` and ends with `placeDetail`.
class MasterDetailScreen : public QWidget
{
    Q_OBJECT

public:
    struct Setup
    {
        QString scopeName; // the keyboard scope's name
        std::function<void()> addRecord; // the new-record key
        KeyboardScope::Handlers keys; // the screen's further keys
        // Loads the accounts again (retry; pull-to-refresh then waits for `holder` to publish).
        std::function<void()> reload;
        std::weak_ptr<HolderBase> holder;
    };

    explicit MasterDetailScreen(QWidget *parent = nullptr);
    ~MasterDetailScreen() override;

    // Leaves a narrow window's detail for the list.
    virtual void closeNarrowDetail();

protected:
    void setUp(Setup setup);

    // True once a new error (a new `errorRev`) came with this state.
    bool takeNewError(int errorRev);
    // Shows the loading view, or the failure while nothing is held, and then returns false (the content is
    // forgotten); otherwise shows the content, built on first need, and returns true.
    bool showContent(LoadStatus status, bool held, const std::optional<QString> &error);
    // Shows the list, the detail or, in a narrow window with an opened account, the detail under the back
    // bar titled with the chosen account's name (or the opened one's while the choice is on its way).
    void placeDetail(bool any, const std::optional<QString> &chosenName);
    // An account was opened: in a narrow window its detail then stands in place of the list.
    void noteOpened(const QString &name);

    QWidget *content() const { return m_content; }
    bool narrowDetail() const { return m_narrowDetail; }

    // The parts of the content.
    QWidget *backBar(QWidget *page);
    QFrame *listCard(QWidget *parent);
    QScrollArea *detailColumn(QWidget *parent);
    void attachRefresh(QWidget *page);
    static QFrame *card(QWidget *parent);

    virtual QWidget *buildContent() = 0;
    // The content went: drop every pointer into it.
    virtual void forgetContent() = 0;
    virtual void renderAgain() = 0;

private:
    Setup m_setup;
    StateSwitcher *m_switcher = nullptr;
    QPointer<QWidget> m_content;
    QWidget *m_backBar = nullptr;
    QLabel *m_backTitle = nullptr;
    QWidget *m_listCard = nullptr;
    QWidget *m_detailColumn = nullptr;
    bool m_narrowDetail = false;
    QString m_openedName;
    int m_lastErrorRev = 0;
};

} // namespace orvane
