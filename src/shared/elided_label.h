#pragma once

#include <QLabel>

namespace orvane {

// A one-line label that cuts its text with an ellipsis to the width it is given, instead of wrapping or
// widening its parent. The whole text stays its accessible name and, while cut, its tooltip. It asks for the
// width of the whole text but accepts any width down to a few characters.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();

    QString m_full;
};

} // namespace orvane
