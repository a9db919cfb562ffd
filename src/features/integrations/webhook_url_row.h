#pragma once

#include "shared/bound_holder.h"
#include "shared/value_cubit.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace orvane {

class Clipboard;
class IntegrationsRepository;

// The payment gateway's webhook address with a copy button; shows nothing until the server gave it.
class WebhookUrlRow : public QWidget
{
    Q_OBJECT

public:
    WebhookUrlRow(IntegrationsRepository &repository, Clipboard &clipboard, QWidget *parent = nullptr);
    ~WebhookUrlRow() override;

    ValueCubit<std::optional<QString>> &holder() const { return *m_cubit; }
    void copy();

private:
    void render(const std::optional<QString> &url);

    Clipboard *m_clipboard;
    BoundHolder<ValueCubit<std::optional<QString>>> m_cubit;
    QLabel *m_text;
};

} // namespace orvane
