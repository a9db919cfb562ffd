#pragma once

#include <QColor>
#include <QToolButton>

namespace orvane {

// A round colour spot (radius 16) named by its tooltip; checked, it carries a white check mark.
class ColourSwatch : public QToolButton
{
    Q_OBJECT

public:
    ColourSwatch(const QColor &colour, const QString &name, QWidget *parent = nullptr);

    const QColor &colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

} // namespace orvane
