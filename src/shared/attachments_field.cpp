/*
 * Draws the attachment list as chips in a flow layout and passes the user's actions to the holder.
 * A press calls add or remove there, and the new state comes back to render, which updates chips,
 * button and spinner. It rebuilds the chips only when the items differ from m_shown and shows a
 * notice only when errorRev differs from m_shownErrorRev, so a change of `busy` alone leaves the
 * chips and their focus untouched. Opening a file bypasses the state: the bytes go straight to
 * showFile.
 */
#include "shared/attachments_field.h"

#include "core/api_result.h"
#include "shared/app_icons.h"
#include "shared/attachment_viewer.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/file_io.h"
#include "shared/flow_layout.h"
#include "shared/inline_spinner.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/upload_picker.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr int kNameWidth = 180;

// The picture in the bytes, decoded within Qt's allocation limit; null when it does not decode.
QImage decodePicture(const QByteArray &bytes)
{
    // QBuffer takes a pointer to a non-const array. The copy shares its data with the original
    // until one of them is written.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so a photo of 4000 by 3000 marked as turned by
    // 90 degrees comes out as 3000 by 4000, the size the viewer then works with.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

// The error count starts at the holder's current one, so a failure from before this control
// existed is not announced again. `dialogs` must outlive the control.
AttachmentsField::AttachmentsField(std::shared_ptr<AttachmentsCubit> cubit, FileDialogs &dialogs,
                                   const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit), BoundHolder<AttachmentsCubit>::Tie::borrowed)
    , m_dialogs(&dialogs)
    , m_label(label)
    , m_shownErrorRev(m_cubit->state().errorRev)
{
    m_flow = new FlowLayout(this, 6);
    m_flow->setContentsMargins(0, 0, 0, 0);

    auto *addBox = new QWidget(this);
    auto *addLayout = new QHBoxLayout(addBox);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->setSpacing(4);
    m_spinner = new InlineSpinner(QColor(), addBox);
    m_spinner->hide();
    m_add = new QPushButton(addBox);
    AppButtons::apply(m_add, AppButtons::Style::outlined);
    m_add->setAutoDefault(false);
    addLayout->addWidget(m_spinner);
    addLayout->addWidget(m_add);
    m_flow->addWidget(addBox);
    connect(m_add, &QPushButton::clicked, this, &AttachmentsField::pick);

    m_cubit.bind(this, &AttachmentsField::render);
    // Draws what the holder already contains, and gives the add button its first text and icon.
    render(m_cubit->state());
}

QList<QToolButton *> AttachmentsField::chips() const
{
    QList<QToolButton *> out;
    // The buttons are found by the object names render gives them, so the names must stay the same
    // in both places.
    for (QWidget *chip : m_chipWidgets)
        out.append(chip->findChild<QToolButton *>(u"open"_s));
    return out;
}

QToolButton *AttachmentsField::removeButton(int index) const
{
    if (index < 0 || index >= m_chipWidgets.size())
        return nullptr;
    return m_chipWidgets.at(index)->findChild<QToolButton *>(u"remove"_s);
}

void AttachmentsField::render(const AttachmentsState &s)
{
    if (s.items != m_shown) {
        // A chip that held the focus goes with the rebuild: the focus moves to the chip now in its place,
        // or to the add button when none is.
        QWidget *focused = QApplication::focusWidget();
        // Stays -1 when the focus is outside the chips or nowhere, and the rebuild then leaves it
        // alone.
        qsizetype focusedChip = -1;
        for (qsizetype i = 0; i < m_chipWidgets.size(); ++i) {
            if (m_chipWidgets.at(i)->isAncestorOf(focused))
                focusedChip = i;
        }
        for (QWidget *chip : std::as_const(m_chipWidgets)) {
            m_flow->removeWidget(chip);
            chip->hide();
            // Not deleted at once: removing an unlinked draft publishes the new state without
            // waiting, so this can run inside the click of the chip's own button. Hiding it first
            // keeps it from showing beside the new chips.
            chip->deleteLater();
        }
        m_chipWidgets.clear();
        m_shown = s.items;
        for (qsizetype i = 0; i < s.items.size(); ++i) {
            // The handlers below capture this copy, because `s` is only a reference and a press
            // comes long after this call.
            const AttachmentDraft draft = s.items.at(i);
            auto *chip = new QWidget(this);
            chip->setObjectName(u"attachmentChip"_s);
            AppSurface::set(chip, AppSurface::Kind::pill);
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(6, 2, 2, 2);
            row->setSpacing(2);
            auto *openButton = new QToolButton(chip);
            openButton->setObjectName(u"open"_s);
            openButton->setAutoRaise(true);
            openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            openButton->setIcon(AppIcons::named(draft.isImage() ? u"image"_s : u"picture_as_pdf"_s));
            openButton->setText(openButton->fontMetrics().elidedText(draft.name, Qt::ElideRight, kNameWidth));
            // The button's text may be cut short, so the tooltip and the accessible name carry the
            // whole name.
            openButton->setToolTip(draft.name);
            openButton->setAccessibleName(u"Open "_s + draft.name);
            auto *removeButton = new QToolButton(chip);
            removeButton->setObjectName(u"remove"_s);
            removeButton->setAutoRaise(true);
            removeButton->setIcon(AppIcons::named(u"close"_s));
            removeButton->setToolTip(u"Remove"_s);
            removeButton->setAccessibleName(u"Remove "_s + draft.name);
            row->addWidget(openButton);
            row->addWidget(removeButton);
            connect(openButton, &QToolButton::clicked, this, [this, draft] { open(draft); });
            connect(removeButton, &QToolButton::clicked, this, [this, draft] { m_cubit->remove(draft); });
            // The flow keeps the add button last.
            m_flow->insertWidget(static_cast<int>(i), chip);
            m_chipWidgets.append(chip);
        }
        if (focusedChip >= 0) {
            // With three chips and the focus in the last (index 2), removing it leaves two, and
            // min(2, 1) moves the focus to the new last one.
            if (m_chipWidgets.isEmpty())
                m_add->setFocus(Qt::OtherFocusReason);
            else
                m_chipWidgets.at(std::min(focusedChip, m_chipWidgets.size() - 1))
                    ->findChild<QToolButton *>(u"open"_s)
                    ->setFocus(Qt::OtherFocusReason);
        }
    }

    m_add->setText(s.items.isEmpty() ? m_label : u"Add another"_s);
    m_add->setAccessibleName(m_add->text());
    // During an upload the spinner takes the place of the icon.
    m_add->setIcon(s.busy ? QIcon() : AppIcons::named(u"attach_file"_s));
    // Disabling the focused button would send the focus elsewhere: it comes back once the upload ends. The
    // window may not be active yet (the file picker has just closed), so ask the window, not the button.
    if (s.busy && window()->focusWidget() == m_add)
        m_refocusAdd = true;
    m_add->setEnabled(!s.busy);
    if (!s.busy && m_refocusAdd) {
        m_refocusAdd = false;
        m_add->setFocus();
    }
    m_spinner->setVisible(s.busy);

    if (s.errorRev != m_shownErrorRev) {
        // Recorded before the notice is shown, so drawing the same state again does not repeat it.
        // A count going from 1 to 2 shows a second notice even when the text is the same.
        m_shownErrorRev = s.errorRev;
        showError(this, s.error.value_or(u"Could not attach the file."_s));
    }
}

void AttachmentsField::pick()
{
    // The holder refuses a file while an upload runs, so the picker is not opened just to have its
    // choice dropped.
    if (m_cubit->state().busy)
        return;
    pickUploadFor(*m_dialogs, this, true,
                  [this](const Upload &picked) { m_cubit->add(picked.bytes, picked.mimeType, picked.name); });
}

void AttachmentsField::open(const AttachmentDraft &draft)
{
    // The draft is captured by value, since its chip may be rebuilt before the bytes arrive.
    QCoro::connect(m_cubit->bytes(draft), this, [this, draft](const std::optional<QByteArray> &bytes) {
        // An answer that arrives after the form was hidden opens nothing and reports nothing.
        if (!isVisible())
            return;
        // An empty file counts as a failure, just like missing content.
        if (!bytes || bytes->isEmpty()) {
            showError(this, u"Could not open the file."_s);
            return;
        }
        showFile(draft, *bytes);
    });
}

void AttachmentsField::showFile(const AttachmentDraft &draft, const QByteArray &bytes)
{
    const QString saveName = attachmentSaveName(draft.name, draft.mimeType);
    if (!draft.isImage()) {
        // The save can outlast the form, and its failure is reported only while the control still
        // exists.
        QPointer<AttachmentsField> self(this);
        saveBytesFile(*m_dialogs, this, saveName, bytes, [self](ApiResult<void> written) {
            if (self && !written)
                showError(self, written.message());
        });
        return;
    }
    const QImage image = decodePicture(bytes);
    // The type is only what the entry states, so content that does not decode as a picture ends
    // here.
    if (image.isNull()) {
        showError(this, u"Could not open the file."_s);
        return;
    }
    // The viewer gets both forms: the decoded image to show and the fetched bytes to save.
    openDialog(new AttachmentViewer(*m_dialogs, draft.name, saveName, bytes, image, this), this);
}

} // namespace orvane

#include "moc_attachments_field.cpp"
