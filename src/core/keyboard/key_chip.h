#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace orvane {

struct KeyCombo;

// A key combination drawn as key caps with a small "+" between them; read by screen readers as the parts
// joined with " plus ".
class KeyChip : public QWidget
{
    Q_OBJECT

public:
    // What the caps and the "+" between them are drawn in.
    struct Colors
    {
        QColor text;
        QColor fill;
        QColor border;
        QColor plus;
    };

    explicit KeyChip(QStringList parts, bool dense = false, QWidget *parent = nullptr);

    // The theme names the colours of every chip when it is put on the application (the keyboard framework
    // sits below the theme); until then the chips take theirs from the palette.
    static void setColors(const Colors &colors);

    static KeyChip *combo(const KeyCombo &combo, bool dense = false, QWidget *parent = nullptr);
    // The caps of a text that carries a key as labels do, such as "Shift + Tab".
    static KeyChip *text(const QString &text, bool dense = false, QWidget *parent = nullptr);

    const QStringList &parts() const { return m_parts; }
    bool isDense() const { return m_dense; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont capFont() const;
    QFont plusFont() const;
    QSize capSize(const QString &part) const;
    Colors colors() const;

    QStringList m_parts;
    bool m_dense;

    static std::optional<Colors> s_colors;
};

} // namespace orvane
