#pragma once

#include "shared/split_parts_editor.h"

namespace orvane {

// Sends what the user does in `editor` to `holder`, a form holder with addPart, removePart, partModeChanged,
// partBankAccountChanged and partAmountChanged, for as long as `context` exists. `rendering` is the view's
// flag that is set while it renders: a bank account the editor reports then is the view's own echo and is
// not sent.
template<typename Holder>
void bindSplitParts(SplitPartsEditor *editor, QObject *context, Holder *holder, const bool *rendering)
{
    QObject::connect(editor, &SplitPartsEditor::addRequested, context, [holder] { holder->addPart(); });
    QObject::connect(editor, &SplitPartsEditor::removeRequested, context,
                     [holder](int key) { holder->removePart(key); });
    QObject::connect(editor, &SplitPartsEditor::modeChanged, context,
                     [holder](int key, const QString &mode) { holder->partModeChanged(key, mode); });
    QObject::connect(editor, &SplitPartsEditor::bankAccountChanged, context,
                     [holder, rendering](int key, const std::optional<QString> &id) {
                         if (!*rendering)
                             holder->partBankAccountChanged(key, id);
                     });
    QObject::connect(editor, &SplitPartsEditor::amountChanged, context,
                     [holder](int key, const QString &text) { holder->partAmountChanged(key, text); });
}

} // namespace orvane
