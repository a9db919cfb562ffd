#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvane {

class InvoiceFormCubit;
struct InvoiceFormState;

// The editor's focus registry: each line row enters its item box under the line's uid; the payment
// section attaches the received-amount box and the received-in-full check box. Every move runs after the
// next frame, once the rows of the new state exist.
class InvoiceFormFocus : public QObject
{
    Q_OBJECT

public:
    explicit InvoiceFormFocus(QObject *parent = nullptr);

    QHash<int, QPointer<QWidget>> itemNodes;
    QPointer<QWidget> receivedNode; // "Received"
    QPointer<QWidget> receivedInFullNode; // "Received in full"

    // The item box of line `uid`, if it has one.
    void item(int uid);
    // The quantity of line `uid`: the field after its item box in traversal order.
    void quantity(int uid);
    // The item box of the first blank line, or of the last line when none is blank.
    void lookup(const InvoiceFormState &state);
    // The item box of line `uid` with its list of items open.
    void lookupItem(int uid);
    // Adds a line (the holder may refuse) and focuses the item box of the last line.
    void addRow(InvoiceFormCubit &cubit);
    // The received-amount box when it is shown, else the received-in-full check box.
    void payment();

    // The uid `lookup` aims at.
    static int lookupTarget(const InvoiceFormState &state);

    // The controls Tab stops at inside `root`, in the window's focus chain order. A control that hands its
    // focus to a part of itself (a suggestion box, a date field) counts once, for the whole of it; its
    // parts never count on their own. Such a control is given its part's focus policy, so that setting a
    // tab order moves it together with its parts: an inner box moved without its control would leave the
    // control behind as a Tab stop in its old place.
    static QList<QWidget *> tabUnits(QWidget *root);

private:
    // Runs `move` after the next frame; the keys typed meanwhile wait and follow it.
    void moveAfterNextFrame(std::function<void()> move);
};

} // namespace orvane
