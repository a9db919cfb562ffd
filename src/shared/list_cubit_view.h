#pragma once

#include "core/list_cubit.h"
#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/refresh_scope.h"
#include "shared/state_switcher.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// The item of a list state whose `id` is `id`, if the list holds it (for row actions, which keep the id of
// their record rather than a copy that a reload makes stale).
template<typename T>
std::optional<T> itemWithId(const ListState<T> &state, const QString &id)
{
    for (const T &item : state.items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// The loading, failure-with-retry and content views of a list holder. The content is made once, on the
// first success, and stands under a refresh scope that reloads the list; every later success state is
// rendered into that same content, so its search, sort, page, selection and focus survive a reload. Errors
// reported while the content is shown arrive as error notices.
template<typename T>
class ListCubitView : public QWidget
{
public:
    using Make = std::function<QWidget *(const ListState<T> &)>;
    using Render = std::function<void(QWidget *content, const ListState<T> &)>;

    ListCubitView(std::shared_ptr<ListCubit<T>> cubit, Make makeContent, Render renderContent,
                  QWidget *parent = nullptr)
        : QWidget(parent)
        , m_cubit(std::move(cubit))
        , m_make(std::move(makeContent))
        , m_render(std::move(renderContent))
        , m_switcher(new StateSwitcher(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_switcher);
        m_lastErrorRev = m_cubit->state().errorRev;
        QObject::connect(m_cubit.get(), &HolderBase::changed, this, [this] { render(); });
        render();
    }

    StateSwitcher *switcher() const { return m_switcher; }
    // The content made by `make`, or null before the first success.
    QWidget *content() const { return m_content; }

private:
    void render()
    {
        const ListState<T> &s = m_cubit->state();
        if (s.errorRev != m_lastErrorRev) {
            m_lastErrorRev = s.errorRev;
            showError(this, s.error.value_or(QStringLiteral("That did not work. Please try again.")));
        }
        std::weak_ptr<ListCubit<T>> weak = m_cubit;
        switch (s.status) {
        case LoadStatus::failure:
            m_switcher->show(QStringLiteral("failure"),
                             new ErrorRetry(s.error.value_or(QStringLiteral("Could not load")), [weak] {
                                 if (auto c = weak.lock())
                                     c->load();
                             }));
            break;
        case LoadStatus::success:
            if (!m_holder) {
                m_content = m_make ? m_make(s) : new QWidget;
                m_holder = new QWidget(this);
                auto *layout = new QVBoxLayout(m_holder);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(m_content);
                RefreshScope::attach(m_holder, [weak]() -> QCoro::Task<> {
                    if (auto c = weak.lock())
                        return c->load();
                    return noop();
                });
            }
            if (m_render)
                m_render(m_content, s);
            m_switcher->showKept(QStringLiteral("content"), m_holder);
            break;
        default:
            if (m_switcher->key() != QStringLiteral("loading"))
                m_switcher->show(QStringLiteral("loading"), new LoadingView);
            break;
        }
    }

    static QCoro::Task<> noop() { co_return; }

    std::shared_ptr<ListCubit<T>> m_cubit;
    Make m_make;
    Render m_render;
    StateSwitcher *m_switcher;
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_content;
    int m_lastErrorRev = 0;
};

} // namespace orvane
