#pragma once

#include "shared/period_list_screen.h"
#include "shared/record_table_model.h"

#include <QList>

#include <memory>
#include <optional>

class QMenu;

namespace orvane {

// A period list whose table is a RecordTableModel of `Record`s: it makes the model with `makeModel`, gives it
// `visibleRecords`, and sends Enter on a row to `activate` and the row menu to `menuFor`.
template<typename Record>
class RecordListScreen : public PeriodListScreen
{
public:
    using PeriodListScreen::PeriodListScreen;

    // The menu of a row's record (owned by `parent`).
    virtual QMenu *menuFor(const Record &record, QWidget *parent) = 0;

protected:
    // A model for a new table (owned by `parent`).
    virtual RecordTableModel<Record> *makeModel(QWidget *parent) = 0;
    // The records the table shows now.
    virtual QList<Record> visibleRecords() const = 0;
    // Enter or a click on the record's row.
    virtual void activate(const Record &record) = 0;

    // The record of a row of the table's model.
    const Record &recordAt(int record) const { return m_model->records().at(record); }
    // The record of the table's current row, when there is one.
    std::optional<Record> currentEntry() const
    {
        const int record = currentRecord();
        if (record < 0)
            return std::nullopt;
        return recordAt(record);
    }

    // Retry and pull-to-refresh add `load` to `holder` while it lives.
    template<typename H, typename E>
    static void reloadWith(Setup &setup, const std::shared_ptr<H> &holder, E load)
    {
        std::weak_ptr<H> weak = holder;
        setup.reload = [weak, load] {
            if (auto h = weak.lock())
                h->add(load);
        };
        setup.holder = weak;
    }

    QAbstractItemModel *createModel(QWidget *parent) final
    {
        m_model = makeModel(parent);
        return m_model;
    }
    void fillModel() final { m_model->setRecords(visibleRecords()); }
    void activateRecord(int record) final { activate(recordAt(record)); }
    QMenu *recordMenu(int record, QWidget *parent) final { return menuFor(recordAt(record), parent); }

private:
    RecordTableModel<Record> *m_model = nullptr; // the table's, while there is a table
};

} // namespace orvane
