#pragma once

#include "core/list_cubit.h"
#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/refresh_scope.h"
#include "shared/state_switcher.h"

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvane {

// The loading, failure-with-retry and content views of a list holder. Content is made by the builder from
// each success state and stands under a refresh scope that reloads the list; errors reported while the
// content is shown arrive as error notices.
template<typename T>
class ListCubitView : public QWidget
{
public:
    using Builder = std::function<QWidget *(const ListState<T> &)>;

    ListCubitView(std::shared_ptr<ListCubit<T>> cubit, Builder builder, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_cubit(std::move(cubit))
        , m_builder(std::move(builder))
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
        case LoadStatus::success: {
            QWidget *content = m_builder ? m_builder(s) : new QWidget;
            auto *holder = new QWidget;
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(content);
            RefreshScope::attach(holder, [weak]() -> QCoro::Task<> {
                if (auto c = weak.lock())
                    return c->load();
                return noop();
            });
            m_switcher->show(QStringLiteral("content"), holder);
            break;
        }
        default:
            if (m_switcher->key() != QStringLiteral("loading"))
                m_switcher->show(QStringLiteral("loading"), new LoadingView);
            break;
        }
    }

    static QCoro::Task<> noop() { co_return; }

    std::shared_ptr<ListCubit<T>> m_cubit;
    Builder m_builder;
    StateSwitcher *m_switcher;
    int m_lastErrorRev = 0;
};

} // namespace orvane
