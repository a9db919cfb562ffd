#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;

namespace orvane {

class ColourSwatch;
class ThemeCubit;

// The app's accent colour for this login on this device: eight swatches, a custom colour box with "Apply"
// and "Reset to default", and a preview. Acts at once; nothing of the firm's settings.
class ThemeManager : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeManager(std::shared_ptr<ThemeCubit> theme, QWidget *parent = nullptr);

    QLineEdit *customBox() const { return m_custom; }
    QString errorText() const;
    const QList<ColourSwatch *> &swatches() const { return m_swatches; }

private:
    void render();
    void apply();
    void reset();

    std::shared_ptr<ThemeCubit> m_theme;
    QList<ColourSwatch *> m_swatches;
    QLineEdit *m_custom;
    QLabel *m_error;
    QAction *m_dot; // the current accent at the start of the custom colour box
};

} // namespace orvane
