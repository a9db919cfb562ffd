#pragma once

#include <QWidget>

class QLabel;

namespace orvane {

// The frame of the sign-in pages: from 900 wide the brand panel fills the left half and the form column
// the right; narrower, only the form column. The column is centred, scrollable and at most 460 wide.
class AuthLayout : public QWidget
{
    Q_OBJECT

public:
    AuthLayout(const QString &title, const QString &subtitle, QWidget *form, QWidget *parent = nullptr);

    bool brandShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_brand;
};

// The box above the main button that shows why the last attempt failed.
QLabel *makeAuthErrorBanner(QWidget *parent);

} // namespace orvane
