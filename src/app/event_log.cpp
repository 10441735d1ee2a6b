/*
 * Shows log lines in a one-column table view over a string list model and, when a file path was
 * given, also appends each line to that file as UTF-8. log stamps a line with the time of day and
 * makes it current, while addDirect only appends; both go through append, which writes the list
 * and the file. The object is a child of the view and filters events of both the view and its
 * viewport: tooltips for cut lines come from the viewport, and font changes and the Home, End and
 * Copy keys come from the view. Context-menu actions copy, select and save the lines.
 */
#include "app/event_log.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QToolTip>
#include <algorithm>
#include <functional>

EventLog::EventLog(QTableView* view, const QString& filePath)
    : QObject(view), view_(view), model_(new QStringListModel(this))
{
    view_->setModel(model_);
    view_->installEventFilter(this);  // a new font fits the rows again
    viewport_ = view_->viewport();
    viewport_->installEventFilter(this);  // tooltips of cut lines
    addActions();
    // Rows get their font height before any line is added; setShownLines later fits the view's
    // height as well.
    fitRows();
    // The command line already refused a file that cannot be opened; should
    // it go away since, the list still keeps every line.
    if (!filePath.isEmpty()) {
        file_ = std::make_unique<QFile>(filePath);
        // Append mode keeps lines written by earlier runs. A failed open leaves file_ set but
        // closed, which append checks through isOpen.
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Append))
            qWarning("cannot open the event log file %s", qUtf8Printable(filePath));
    }
}

void EventLog::log(const QString& message)
{
    const QString line = TimeOfDayText() + QStringLiteral(" -> ") + message;
    append(line);
    // rowCount() - 1 is the row that append has just filled, so the new line becomes the current
    // one.
    view_->setCurrentIndex(model_->index(model_->rowCount() - 1));  // selected and scrolled into view
}

void EventLog::addDirect(const QString& line) { append(line); }

int EventLog::count() const { return model_->rowCount(); }

QString EventLog::line(int row) const { return model_->index(row).data().toString(); }

void EventLog::append(const QString& line)
{
    const int row = model_->rowCount();
    // One empty row is inserted and then its text is set, so the model grows by exactly one. The
    // file gets the same text plus a newline and is flushed at once, so each line reaches it as it
    // is logged.
    model_->insertRows(row, 1);
    model_->setData(model_->index(row), line);
    if (!file_ || !file_->isOpen())
        return;
    file_->write(line.toUtf8() + '\n');
    file_->flush();
}

void EventLog::addActions()
{
    // Each action belongs to the view and shows in its context menu. An UnknownKey gets no
    // shortcut; any other shortcut works only while the view has focus (WidgetShortcut).
    const auto add = [this](const QString& text, QKeySequence::StandardKey key, std::function<void()> run) {
        auto* action = new QAction(text, view_);
        if (key != QKeySequence::UnknownKey) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, this, std::move(run));
        view_->addAction(action);
    };
    add(QStringLiteral("Копировать"), QKeySequence::Copy,
        [this] { QGuiApplication::clipboard()->setText(selectedText()); });
    add(QStringLiteral("Копировать всё"), QKeySequence::UnknownKey,
        [this] { QGuiApplication::clipboard()->setText(allText()); });
    add(QStringLiteral("Выделить всё"), QKeySequence::SelectAll, [this] { view_->selectAll(); });
    add(QStringLiteral("Сохранить как…"), QKeySequence::UnknownKey, [this] {
        // A cancelled dialog returns an empty path and does nothing. A failed write is reported in
        // a box titled with the window's title.
        const QString path = QFileDialog::getSaveFileName(view_->window(), QStringLiteral("Сохранить журнал событий"),
                                                          QString(), QStringLiteral("Текст (*.txt *.log)"));
        if (!path.isEmpty() && !saveTo(path))
            QMessageBox::warning(view_->window(), view_->window()->windowTitle().trimmed(),
                                 QStringLiteral("Не удалось записать файл %1").arg(path));
    });
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString EventLog::selectedText() const
{
    // selectedRows comes in selection order, so the rows are sorted to copy the lines top to
    // bottom. With nothing selected the text is empty.
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& row : rows)
        lines << row.data().toString();
    return lines.join(u'\n');
}

QString EventLog::allText() const { return model_->stringList().join(u'\n'); }

bool EventLog::saveTo(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed save
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : model_->stringList())
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

bool EventLog::showToolTip(QHelpEvent* event)
{
    const QModelIndex index = view_->indexAt(event->pos());
    const QString text = index.data().toString();
    // Needed width is the text's advance plus the focus frame margin on both sides plus 2 pixels.
    // For example, 300 px of text with a 1 px margin needs 304, so in a 280 px cell the line is
    // cut and its whole text shows.
    const int needed = view_->fontMetrics().horizontalAdvance(text)
                       + 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 2;
    // An invalid index, such as the empty area below the last line, only hides the tooltip. The
    // event is always consumed, so Qt's default tooltip handling never runs.
    if (index.isValid() && needed > view_->visualRect(index).width())
        QToolTip::showText(event->globalPos(), text, view_->viewport(), view_->visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

bool EventLog::eventFilter(QObject* watched, QEvent* event)
{
    // (Compared with the pointer kept: the filter also sees the view's
    // children go while the view is being destroyed.)
    if (watched == viewport_ && event->type() == QEvent::ToolTip)
        return showToolTip(static_cast<QHelpEvent*>(event));
    // Events of any other object pass on to the base class untouched.
    if (watched != view_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FontChange) {
        fitRows();
    } else if (event->type() == QEvent::KeyPress) {
        // In a table Home and End stay in the row; in a list of lines they go
        // to the first and the last line.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {  // every selected line, not only the current one
            QGuiApplication::clipboard()->setText(selectedText());
            return true;
        }
        // Home and End are taken only with no modifiers, and only when there are lines, since End
        // on an empty list would ask for row -1. With Shift or other modifiers they reach the
        // table as usual.
        const bool home = key->key() == Qt::Key_Home;
        if ((home || key->key() == Qt::Key_End) && key->modifiers() == Qt::NoModifier && count() > 0) {
            view_->setCurrentIndex(model_->index(home ? 0 : count() - 1));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EventLog::setShownLines(int lines, int atLeast)
{
    shownLines_ = lines;
    atLeast_ = atLeast;
    fitRows();
}

void EventLog::fitRows()
{
    QHeaderView* rows = view_->verticalHeader();
    // The minimum is set as well as the default, so rows can be shorter than the style's minimum
    // section size as well as taller.
    const int height = view_->fontMetrics().height();
    rows->setMinimumSectionSize(height);
    rows->setDefaultSectionSize(height);
    // With shownLines_ at 0, the default, the height is left alone. For example, 5 lines of a 16
    // px font with a 1 px frame give 5*16+2 = 82, raised to atLeast_ if that is larger.
    if (shownLines_ > 0)
        view_->setFixedHeight(std::max(atLeast_, shownLines_ * height + 2 * view_->frameWidth()));
}

QTableView* MakeEventLogView(QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->horizontalHeader()->hide();
    // The one column fills the width, and with the horizontal scroll bar off, longer lines are cut
    // at the edge, which is why cut lines get tooltips.
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    // Fixed mode stops rows from being measured by their content; every row takes the default size
    // that fitRows sets.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTabKeyNavigation(false);  // Tab leaves the list, as from any other control
    return view;
}

QString TimeOfDayText()
{
    const QLocale locale = QLocale::system();
    // The same system locale gives the format and writes the time, so names and digits match the
    // format.
    return locale.toString(QTime::currentTime(), TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString TimeFormatWithoutZone(const QString& format)
{
    // Drop every unquoted 't' run (the zone) with the blanks before it.
    QString out;
    // quoted flips at every apostrophe, and text between apostrophes is copied as literal text,
    // any 't' included. A doubled apostrophe flips twice and comes out unchanged.
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (!quoted && c == QLatin1Char('t')) {
            // Blanks already written before the zone are removed too. For example, "HH:mm:ss tttt"
            // becomes "HH:mm:ss".
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            // The rest of the run of 't's is skipped together with the first.
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t'))
                ++i;
            continue;
        }
        out += c;
    }
    // Trimming removes the blank that follows a zone placed at the start. For example, "t HH:mm"
    // becomes "HH:mm".
    return out.trimmed();
}
