#pragma once

#include "features/pos/pos_state.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListView;

namespace orvane {

class ItemGridModel;
class KeyboardPrefsCubit;
class PosCubit;
class ScanField;

// The till's scan box over its item grid. Typing narrows the grid; Enter adds the item whose code was
// scanned, or the one tile the typed text leaves; a tap (or Enter / Space on a tile) adds one of it.
class ItemPicker : public QWidget
{
    Q_OBJECT

public:
    ItemPicker(PosCubit &cubit, std::function<void(const QString &)> showError, QWidget *parent = nullptr);

    void render(const PosState &state);

    // The scan handler: true when an item was added, or when the code is not among the first screen of a list
    // still being read: it is looked up again once the whole list is in, and told as not found only then.
    bool scan(const QString &code);

    // "No item has the code "x", and more than one or none matches it. Type more, or tap the item."
    static QString notFoundMessage(const QString &code);

    ScanField *scanField() const { return m_scan; }
    QListView *grid() const { return m_grid; }
    ItemGridModel *model() const { return m_model; }

private:
    void addRow(int row);
    // The scans kept while the list was read, looked up in the whole list.
    void scanWaiting();

    PosCubit *m_cubit;
    ScanField *m_scan;
    QLabel *m_none;
    QListView *m_grid;
    ItemGridModel *m_model;
    QList<Item> m_shownItems;
    QString m_shownSearch;
    bool m_shown = false;
    std::function<void(const QString &)> m_showError;
    QStringList m_waitingScans;
};

} // namespace orvane
