#pragma once

#include "core/list_cubit.h"
#include "data/models/integrations.h"
#include "shared/bound_holder.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvane {

class Clipboard;
class IntegrationCard;
class IntegrationsRepository;

// "/integrations": one card per service the server offers, in its order, with the key form, the test
// message and disconnecting. Stored secrets are never shown again; the list is read afresh after every
// change so that each card shows the server's word.
class IntegrationsScreen : public QWidget
{
    Q_OBJECT

public:
    // `go` pushes a route ("/messages", "/google-profile").
    IntegrationsScreen(IntegrationsRepository &repository, Clipboard &clipboard,
                       std::function<void(const QString &)> go, QWidget *parent = nullptr);
    ~IntegrationsScreen() override;

    ListCubit<Integration> &holder() const { return *m_cubit; }
    IntegrationsRepository &repository() const { return *m_repository; }
    Clipboard &clipboard() const { return *m_clipboard; }

    // The key form of `integration`.
    void edit(const Integration &integration);
    // The test message of a connected messaging channel.
    void test(const Integration &integration);
    // Asks, then deletes the saved keys.
    void disconnect(const Integration &integration);
    void go(const QString &location) const;

private:
    void renderCards(QWidget *content, const ListState<Integration> &state);

    IntegrationsRepository *m_repository;
    Clipboard *m_clipboard;
    std::function<void(const QString &)> m_go;
    BoundHolder<ListCubit<Integration>> m_cubit;
    QHash<QString, IntegrationCard *> m_cards;
};

} // namespace orvane
