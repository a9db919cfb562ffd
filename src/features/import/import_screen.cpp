#include "features/import/import_screen.h"

#include "features/import/match_columns_dialog.h"
#include "features/import/save_csv.h"
#include "features/import/table_reader.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shared/file_dialogs.h"
#include "shared/file_io.h"
#include "shared/format.h"
#include "shared/inline_spinner.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/titled_page.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr int kShownRows = 200;

QFrame *card()
{
    auto *frame = new QFrame;
    frame->setObjectName(u"importCard"_s);
    AppSurface::set(frame, AppSurface::Kind::smallCard);
    return frame;
}

QLabel *coloured(const QString &text, AppText::Role tone)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppText::setRole(label, tone);
    return label;
}

QPushButton *button(const QString &text, AppButtons::Style style)
{
    auto *b = new QPushButton(text);
    b->setAccessibleName(text);
    AppButtons::apply(b, style);
    return b;
}

QString plural(int count, const QString &kind)
{
    if (count == 1)
        return kind;
    return kind == u"party"_s ? u"parties"_s : kind + u"s"_s;
}

QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

QString rowCount(qint64 rows)
{
    return groupIndian(QString::number(rows)) + (rows == 1 ? u" row"_s : u" rows"_s);
}

// The review's rows as one stop of the Tab chain: Up, Down, Page Up, Page Down, Home and End move through the
// rows and bring the current one into view, so every row can be read before importing.
class ReviewRows : public QWidget
{
public:
    ReviewRows()
    {
        setObjectName(u"reviewRows"_s);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(u"Review rows"_s);
    }

    // The row widgets were replaced.
    void rowsChanged()
    {
        m_current = std::clamp(m_current, 0, std::max(0, count() - 1));
        // The page's scroll area does not hear of its content growing by rows laid out by their height for
        // the width (the reasons wrap): it measures again on the next turn, or the rows stay squeezed
        // into the page's height and nothing scrolls.
        if (QScrollArea *area = scrollArea())
            QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
        if (hasFocus())
            showCurrent();
    }

    int current() const { return m_current; }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        showCurrent();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        mark(nullptr);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        constexpr int kPage = 10;
        int next = m_current;
        switch (event->key()) {
        case Qt::Key_Up:
            next -= 1;
            break;
        case Qt::Key_Down:
            next += 1;
            break;
        case Qt::Key_PageUp:
            next -= kPage;
            break;
        case Qt::Key_PageDown:
            next += kPage;
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count() - 1;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        m_current = std::clamp(next, 0, std::max(0, count() - 1));
        showCurrent();
        event->accept();
    }

private:
    int count() const { return layout() ? layout()->count() : 0; }

    QWidget *row(int index) const
    {
        QLayoutItem *item = layout() && index >= 0 && index < count() ? layout()->itemAt(index) : nullptr;
        return item ? item->widget() : nullptr;
    }

    void mark(QWidget *row)
    {
        if (m_marked && m_marked != row)
            m_marked->setAutoFillBackground(false);
        m_marked = row;
        if (row) {
            QPalette palette = row->palette();
            palette.setColor(QPalette::Window, AppColors::primarySoft());
            row->setPalette(palette);
            row->setAutoFillBackground(true);
        }
    }

    QScrollArea *scrollArea() const
    {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w))
                return area;
        }
        return nullptr;
    }

    void showCurrent()
    {
        QWidget *shown = row(m_current);
        mark(shown);
        QScrollArea *area = scrollArea();
        if (!shown || !area)
            return;
        // Measured first, so that the row has its place in the page before the page scrolls to it.
        QEvent measure(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(area, &measure);
        area->ensureWidgetVisible(shown, 0, 24);
    }

    int m_current = 0;
    QPointer<QWidget> m_marked;
};

} // namespace

ImportScreen::ImportScreen(ApiClient &client, ChangeBus &bus, FileDialogs &dialogs, const ImportSpec &spec,
                           QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<ImportCubit>(client, bus, spec))
    , m_dialogs(&dialogs)
{
    // First card: the columns, the sample file, the file and its match.
    QFrame *first = card();
    auto *firstLayout = new QVBoxLayout(first);
    firstLayout->addWidget(new QLabel(u"1. These are the columns the import fills in"_s));
    auto *chips = new QLabel;
    followTheme(chips, [chips, columns = spec.columns] {
        QStringList chipTexts;
        for (int i = 0; i < columns.size(); ++i)
            chipTexts.append(u"<span style='background:%1;'>&nbsp;"_s.arg(AppColors::primarySoft().name())
                             + html(i == 0 ? columns.at(i) + u" *"_s : columns.at(i)) + u"&nbsp;</span>"_s);
        chips->setText(chipTexts.join(u"&nbsp; "_s));
    });
    chips->setWordWrap(true);
    firstLayout->addWidget(chips);
    auto *sample = button(u"Download sample file"_s, AppButtons::Style::text);
    connect(sample, &QPushButton::clicked, this,
            [this] { _saveCsv(*m_dialogs, this, m_cubit->spec().sampleFileName, m_cubit->sampleCsv()); });
    firstLayout->addWidget(sample, 0, Qt::AlignLeft);
    firstLayout->addWidget(new QLabel(u"2. Choose your file"_s));
    firstLayout->addWidget(
        coloured(u"A CSV, an Excel workbook (.xlsx) or a Tally "_s
                 u"XML export. Columns with other names are matched for you; you can change "_s
                 u"the match."_s,
                 AppText::Role::muted));
    auto *buttons = new QHBoxLayout;
    m_choose = button(u"Choose file"_s, AppButtons::Style::filled);
    m_match = button(u"Match columns"_s, AppButtons::Style::outlined);
    m_swap = button(u"Swap receive / pay"_s, AppButtons::Style::outlined);
    m_clear = button(u"Clear"_s, AppButtons::Style::text);
    for (QPushButton *b : {m_choose, m_match, m_swap, m_clear})
        buttons->addWidget(b);
    buttons->addStretch();
    firstLayout->addLayout(buttons);
    m_note = coloured(QString(), AppText::Role::body);
    m_error = coloured(QString(), AppText::Role::negative);
    // The progress and Cancel sit in a row of a fixed size that is always there (empty when nothing runs),
    // so showing them and the count changing a few times a second lay out only this row, never the page
    // with the review's rows.
    m_progressRow = new QWidget;
    auto *reading = new QHBoxLayout(m_progressRow);
    reading->setContentsMargins(0, 0, 0, 0);
    m_progress = coloured(QString(), AppText::Role::muted);
    m_progress->setWordWrap(false);
    m_progress->setObjectName(u"readingProgress"_s);
    m_cancelRead = button(u"Cancel"_s, AppButtons::Style::text);
    m_cancelRead->setObjectName(u"cancelReading"_s);
    reading->addWidget(m_progress);
    reading->addWidget(m_cancelRead);
    reading->addStretch();
    const int widest = m_progress->fontMetrics().horizontalAdvance(matchingText(kMaxImportRows));
    m_progressRow->setFixedSize(widest + reading->spacing() + m_cancelRead->sizeHint().width() + 16,
                                std::max(m_progress->sizeHint().height(), m_cancelRead->sizeHint().height()));
    firstLayout->addWidget(m_progressRow);
    firstLayout->addWidget(m_note);
    firstLayout->addWidget(m_error);
    connect(m_cancelRead, &QPushButton::clicked, this, [this] { m_cubit->cancelWork(); });
    connect(m_choose, &QPushButton::clicked, this, &ImportScreen::chooseFile);
    connect(m_match, &QPushButton::clicked, this, &ImportScreen::openMatchDialog);
    connect(m_swap, &QPushButton::clicked, this, [this] { m_cubit->swapBalances(); });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // "Clear" hides itself with what it clears: the keyboard goes on from "Choose file".
        const bool hadFocus = m_clear->hasFocus();
        m_cubit->reset();
        if (hadFocus)
            m_choose->setFocus(Qt::OtherFocusReason);
    });

    // Second card: the review.
    auto *review = card();
    m_review = review;
    auto *reviewLayout = new QVBoxLayout(review);
    m_heading = new QLabel;
    m_heading->setTextFormat(Qt::RichText);
    reviewLayout->addWidget(m_heading);
    m_unmatched = coloured(QString(), AppText::Role::negative);
    m_unmatched->setObjectName(u"unmatchedColumns"_s);
    m_unmatched->setWordWrap(true);
    reviewLayout->addWidget(m_unmatched);
    auto *importRow = new QHBoxLayout;
    m_import = button(QString(), AppButtons::Style::filled);
    m_spinner = new InlineSpinner(Qt::white, m_import);
    m_importing = coloured(QString(), AppText::Role::muted);
    m_importing->setObjectName(u"importProgress"_s);
    importRow->addWidget(m_import);
    importRow->addWidget(m_importing);
    importRow->addStretch();
    reviewLayout->addLayout(importRow);
    connect(m_import, &QPushButton::clicked, this, &ImportScreen::startImport);
    m_result = new QFrame;
    m_result->setObjectName(u"importResult"_s);
    AppSurface::set(m_result, AppSurface::Kind::successBox);
    auto *resultLayout = new QVBoxLayout(m_result);
    m_resultText = new QLabel;
    m_failures = coloured(QString(), AppText::Role::negative);
    resultLayout->addWidget(m_resultText);
    resultLayout->addWidget(m_failures);
    reviewLayout->addWidget(m_result);
    auto *divider = new QFrame; // a hairline, as the cards' borders, not the frame's dark default
    divider->setFixedHeight(1);
    AppSurface::set(divider, AppSurface::Kind::divider);
    reviewLayout->addWidget(divider);
    m_rows = new ReviewRows;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    reviewLayout->addWidget(m_rows);

    // The cards stand apart, as on the other pages, rather than touching.
    auto *cards = new QWidget;
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(12);
    cardColumn->addWidget(first);
    cardColumn->addWidget(review);
    auto *page = new TitledPage(spec.title, std::nullopt, {}, {cards}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    setFocusProxy(m_choose);

    m_cubit.bind(this, &ImportScreen::render);
    render(m_cubit->state());
    QTimer::singleShot(0, m_choose, [choose = QPointer<QPushButton>(m_choose)] {
        if (choose)
            choose->setFocus();
    });
}

ImportScreen::~ImportScreen() = default;

QString ImportScreen::readingText(qint64 rowsRead)
{
    return u"Reading the file… "_s + rowCount(rowsRead);
}

QString ImportScreen::matchingText(qint64 rowsDone)
{
    return u"Matching the columns… "_s + rowCount(rowsDone);
}

QString ImportScreen::importingText(qint64 done, qint64 total)
{
    return u"Importing… "_s + groupIndian(QString::number(done)) + u" of "_s + rowCount(total);
}

void ImportScreen::chooseFile()
{
    // While an import runs its answer belongs to the rows on screen, so no other file is read meanwhile.
    if (m_cubit->state().status == SubmitStatus::submitting)
        return;
    m_dialogs->openFile(dataFileExtensions(), this, [this](const QString &path) {
        // The file itself is read away from the window's thread too: it keeps painting, with the progress
        // and Cancel, however slow the drive.
        m_focusReview = true;
        auto task = m_cubit->readFileAt(path);
        Q_UNUSED(task);
    });
}

void ImportScreen::openMatchDialog()
{
    openDialog(new MatchColumnsDialog(m_cubit.shared(), this), this);
}

void ImportScreen::startImport()
{
    m_importHadFocus = m_import->hasFocus();
    auto task = m_cubit->import();
    Q_UNUSED(task);
}

void ImportScreen::render(const ImportState &state)
{
    const bool submitting = state.status == SubmitStatus::submitting;
    // "Choose file" is off while its file is read; the keyboard is back on it afterwards.
    if (state.reading && m_choose->hasFocus())
        m_chooseHadFocus = true;
    m_choose->setEnabled(!submitting && !state.reading);
    if (!state.reading && m_chooseHadFocus) {
        m_chooseHadFocus = false;
        m_choose->setFocus();
    }
    m_progress->setText(state.reading ? readingText(state.rowsRead)
                                      : (state.matching ? matchingText(state.rowsRead) : QString()));
    m_progress->setVisible(state.reading || state.matching);
    m_cancelRead->setVisible(state.reading || state.matching);
    m_match->setEnabled(!state.reading);
    m_match->setVisible(!state.header.isEmpty());
    m_swap->setVisible(state.swapOffered);
    m_clear->setVisible(!state.rows.isEmpty() || state.error.has_value());
    m_note->setText(state.note.value_or(QString()));
    m_note->setVisible(state.note.has_value());
    m_error->setText(state.error.value_or(QString()));
    m_error->setVisible(state.error.has_value());

    m_review->setVisible(!state.rows.isEmpty());
    const QString kind = m_cubit->spec().kind;
    // Counted in place: the lists would copy every row on each change, progress included.
    const int valid = int(std::count_if(state.rows.cbegin(), state.rows.cend(),
                                        [](const ImportRow &row) { return row.valid(); }));
    const int invalid = int(state.rows.size()) - valid;
    QString heading = u"3. Review&nbsp;&nbsp; <span style='color:%1;'>%2 ready</span>"_s.arg(
        AppColors::success().name(), QString::number(valid));
    if (invalid > 0)
        heading += u"&nbsp;&nbsp; <span style='color:%1;'>%2 with problems (skipped)</span>"_s.arg(
            AppColors::error().name(), QString::number(invalid));
    m_heading->setText(heading);
    const QStringList unmatched = state.unmatchedColumns();
    m_unmatched->setText(u"Not imported (matched to nothing; see Match columns): "_s
                         + unmatched.join(u", "_s));
    m_unmatched->setVisible(!unmatched.isEmpty());

    const bool done = state.status == SubmitStatus::success;
    m_import->setVisible(!done);
    m_import->setEnabled(valid > 0 && !submitting && !state.reading && !state.matching);
    m_import->setText(submitting ? QString()
                                 : u"Import "_s + QString::number(valid) + u" "_s + plural(valid, kind));
    m_import->setAccessibleName(u"Import "_s + QString::number(valid) + u" "_s + plural(valid, kind));
    m_spinner->setVisible(submitting);
    m_importing->setText(state.importTotal > 0 ? importingText(state.importDone, state.importTotal)
                                               : QString());
    m_importing->setVisible(submitting && state.importTotal > 0);
    m_spinner->setGeometry(QRect(QPoint(0, 0), m_import->size()).adjusted(8, 4, -8, -4));
    m_result->setVisible(done);
    if (done) {
        QString line = QString::number(state.created.value_or(0)) + u" imported"_s;
        if (!state.failures.isEmpty())
            line += u", "_s + QString::number(state.failures.size()) + u" rejected"_s;
        m_resultText->setText(line + u"."_s);
        QStringList failures;
        for (const ImportFailure &f : state.failures) {
            failures.append(f.line ? u"Line "_s + QString::number(*f.line) + u" · "_s + f.name + u": "_s
                                    + f.message
                                   : f.message);
        }
        m_failures->setText(failures.join(u"\n"_s));
        m_failures->setVisible(!failures.isEmpty());
    }
    renderRows(state);

    // Once a chosen file is read, the keyboard goes on in its review (the focus the file dialog gave back
    // may lie anywhere in the window): on the import button, else the rows; when nothing was read, on
    // "Choose file".
    if (m_focusReview && !state.reading && !state.matching) {
        m_focusReview = false;
        if (m_import->isEnabled() && !m_review->isHidden())
            m_import->setFocus(Qt::OtherFocusReason);
        else if (!m_review->isHidden())
            m_rows->setFocus(Qt::OtherFocusReason);
        else
            m_choose->setFocus(Qt::OtherFocusReason);
    }

    // The import button is disabled while its request runs, which moves the focus away; once the answer is
    // in, the keyboard carries on from "Choose file" (after success) or from the button (to try again).
    if (m_importHadFocus && !submitting) {
        m_importHadFocus = false;
        (done ? static_cast<QWidget *>(m_choose) : m_import)->setFocus();
    }
    if (state.unreadable != m_lastUnreadable) {
        m_lastUnreadable = state.unreadable;
        showError(this, u"Could not read that file."_s);
    }
    if (state.status == SubmitStatus::failure && m_lastStatus != SubmitStatus::failure)
        showError(this, state.importError.value_or(QString()));
    m_lastStatus = state.status;
}

void ImportScreen::renderRows(const ImportState &state)
{
    if (state.rows == m_shownRows && state.failures == m_shownFailures)
        return;
    m_shownRows = state.rows;
    m_shownFailures = state.failures;
    m_rowsLayout->setEnabled(false);
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    addRows(++m_rowsBuild, 0);
}

void ImportScreen::addRows(quint64 build, qsizetype from)
{
    // Each new row is shown on the next turn of the loop, and each showing would lay out all the rows
    // again (hundreds of passes, each measuring every wrapped text): the list's layout rests until a
    // handful are shown and then lays them out once. A handful a turn keeps the window painting.
    constexpr qsizetype kRowsPerTurn = 5;
    const qsizetype shown = std::min<qsizetype>(m_shownRows.size(), kShownRows);
    const qsizetype to = std::min(shown, from + kRowsPerTurn);
    m_rowsLayout->setEnabled(false);
    for (qsizetype i = from; i < to; ++i) {
        const ImportRow &row = m_shownRows.at(i);
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        // A row the service refused is marked as one, with its reason, though it read well.
        const auto refused = std::find_if(m_shownFailures.cbegin(), m_shownFailures.cend(),
                                          [&row](const ImportFailure &f) { return f.line == row.line; });
        const std::optional<QString> error =
            row.error ? row.error.optional()
                      : (refused != m_shownFailures.cend() ? std::optional(refused->message) : std::nullopt);
        // Only a reason may wrap: a label that wraps is measured again for every width the list is laid out
        // at, and the mark and the line number never need to.
        auto *mark =
            error ? coloured(u"⚠"_s, AppText::Role::negative) : coloured(u"✓"_s, AppText::Role::positive);
        mark->setWordWrap(false);
        layout->addWidget(mark, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        const QString name = row.name();
        texts->addWidget(new QLabel(name.isEmpty() ? u"(no name)"_s : name));
        if (error)
            texts->addWidget(coloured(*error, AppText::Role::negative));
        layout->addLayout(texts, 1);
        auto *number = coloured(u"Line "_s + QString::number(row.line), AppText::Role::muted);
        number->setWordWrap(false);
        layout->addWidget(number, 0, Qt::AlignTop);
        m_rowsLayout->addWidget(line);
    }
    if (to == shown && m_shownRows.size() > kShownRows) {
        m_rowsLayout->addWidget(
            coloured(u"… and "_s + QString::number(m_shownRows.size() - kShownRows) + u" more rows"_s,
                     AppText::Role::muted));
    }
    QMetaObject::invokeMethod(
        this,
        [this, build, to, shown] {
            if (build != m_rowsBuild)
                return;
            m_rowsLayout->setEnabled(true);
            m_rowsLayout->invalidate();
            m_rowsLayout->activate();
            static_cast<ReviewRows *>(m_rows)->rowsChanged();
            if (to == shown)
                return;
            // The next handful waits for a timer rather than a posted call: posted calls may run one after
            // another in the same turn of the loop, while a timer comes round once a turn, after the window
            // has painted.
            QTimer::singleShot(std::chrono::milliseconds(1), this, [this, build, to] {
                if (build == m_rowsBuild)
                    addRows(build, to);
            });
        },
        Qt::QueuedConnection);
}

} // namespace orvane

#include "moc_import_screen.cpp"
