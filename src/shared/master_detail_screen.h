#pragma once

#include "core/change_bus.h"
#include "core/keyboard/keyboard_scope.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class HolderBase;
class StateSwitcher;

// The frame of a screen of accounts: a list of accounts (a fixed-width card in a wide window) beside the
// chosen account's detail; or of a screen that is a list alone, which uses the loading, failure and content
// parts and leaves the detail ones out. Until the accounts are first held it shows the loading view, or the
// failure with its retry; then the content the screen builds once. In a narrow window an opened account's
// detail stands in place of the list, under a bar whose back button leads to the list again.
//
// A screen derives from it, calls `setUp` in its constructor and builds its content in `buildContent` with
// the parts below (`backBar`, `listCard`, `detailColumn`, `attachRefresh`), keeping its pointers into the
// content in the `ContentParts` it makes there: they go with the content, so nothing reaches a content that
// went. Each `render` starts with `showContent` and ends with `placeDetail`. Buttons on records carry the
// record's id and look the record up in the holder's state when pressed, so they act on what is held now.
class MasterDetailScreen : public QWidget
{
    Q_OBJECT

public:
    struct Setup
    {
        QString scopeName; // the keyboard scope's name; empty: the screen has no keys of its own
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
    // The chosen record's detail shown now, or null.
    QWidget *detail() const;

protected:
    // A place in the content holding one widget that is replaced whole.
    class Slot
    {
    public:
        // The widget goes at `index` of the layout (-1: at its end).
        explicit Slot(QBoxLayout *layout = nullptr, int stretch = 0, int index = -1);
        QWidget *widget() const { return m_widget; }
        // Puts `widget` (which may be null) in place of the one held; the old one goes.
        void replace(QWidget *widget);

    private:
        QBoxLayout *m_layout;
        int m_stretch;
        int m_index;
        QWidget *m_widget = nullptr;
    };

    // What a screen keeps of its built content: pointers into it and what it drew last. `list` holds the
    // list's rows where the screen draws them itself, `detail` the chosen record's detail.
    struct ContentParts
    {
        virtual ~ContentParts() = default;

        Slot list;
        Slot detail;
    };

    // The setup: every state of `holder` is rendered with `render`, also on `renderAgain`; `load` (its
    // load event) loads the records now and on retry.
    template<typename V, typename H, typename S, typename E>
    void setUp(QString scopeName, std::function<void()> addRecord, const BoundHolder<H> &holder,
               void (V::*render)(const S &), E load, KeyboardScope::Handlers keys = {})
    {
        std::weak_ptr<H> weak = holder.shared();
        Setup setup;
        setup.scopeName = std::move(scopeName);
        setup.addRecord = std::move(addRecord);
        setup.keys = std::move(keys);
        setup.reload = [weak, load] {
            if (auto h = weak.lock())
                h->add(load);
        };
        setup.holder = weak;
        setUp(std::move(setup));
        V *view = static_cast<V *>(this);
        m_renderAgain = [view, render, h = holder.shared().get()] {
            (view->*render)(h->state());
        };
        holder.bind(view, render);
        holder->add(load);
        renderAgain();
    }
    void renderAgain();
    // The setup of a screen that binds its holder itself.
    void setUp(Setup setup);

    // Made in `buildContent`, in place of the ones of the content before.
    template<typename P>
    P &makeParts()
    {
        auto made = std::make_unique<P>();
        P &parts = *made;
        m_parts = std::move(made);
        return parts;
    }
    // Null while no content is built.
    template<typename P>
    P *parts() const
    {
        return static_cast<P *>(m_parts.get());
    }
    // One pointer of the parts, null while no content is built.
    template<typename P, typename T>
    T *part(T *P::*member) const
    {
        const P *p = parts<P>();
        return p ? p->*member : nullptr;
    }
    // True when `now` differs from what was drawn last, which it then becomes.
    template<typename T>
    static bool changed(std::optional<T> &drawn, std::optional<T> now)
    {
        if (drawn == now)
            return false;
        drawn = std::move(now);
        return true;
    }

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
    // The detail column added to `master` after the list: a page scrolled in it whose column holds the
    // parts' `detail` at the top. Returns that column, for what goes under the detail.
    QVBoxLayout *detailPane(QBoxLayout *master, ContentParts &parts);
    void attachRefresh(QWidget *page);
    static QFrame *card(QWidget *parent);
    // A record card's top line: the name in bold, then the tool buttons added to it.
    static QBoxLayout *cardTitle(QWidget *card, const QString &name);
    // A tool button with a standard icon, named, titled and tipped `name`, at the end of `line`.
    QToolButton *toolButton(QBoxLayout *line, QWidget *parent, QStyle::StandardPixmap icon,
                            const QString &name);
    // Puts `body` (rows named "<prefix><id>") in place of the list's rows; the row of `chosen` takes the
    // focus when a row of the old body had it.
    void replaceList(QWidget *body, const QString &prefix, const std::optional<QString> &chosen);
    // The shown rows of the list named "<prefix><id>", top to bottom.
    QList<QPushButton *> listRows(const QString &prefix) const;
    // Sets the focus chain in the order given, skipping nulls.
    static void chainTabs(const QList<QWidget *> &chain);

    virtual QWidget *buildContent() = 0;

    // A window that crosses from wide to narrow or back builds the content again in the other arrangement.
    void resizeEvent(QResizeEvent *event) override;

private:
    Setup m_setup;
    std::function<void()> m_renderAgain;
    std::unique_ptr<ContentParts> m_parts;
    StateSwitcher *m_switcher = nullptr;
    QPointer<QWidget> m_content;
    QWidget *m_backBar = nullptr;
    QLabel *m_backTitle = nullptr;
    QWidget *m_listCard = nullptr;
    QWidget *m_detailColumn = nullptr;
    bool m_narrowDetail = false;
    bool m_builtWide = false;
    bool m_rebuildQueued = false;
    QString m_openedName;
    int m_lastErrorRev = 0;
};

} // namespace orvane
