#include "app/event_log.h"

#include <QLocale>
#include <QTime>

#include "app/event_log_view.h"

EventLog::EventLog(EventLogView* view, const QString& filePath) : view_(view)
{
    // The command line already refused a file that cannot be opened; should
    // it go away since, the list still keeps every line.
    if (!filePath.isEmpty()) {
        file_ = std::make_unique<QFile>(filePath);
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Append))
            qWarning("cannot open the event log file %s", qUtf8Printable(filePath));
    }
}

void EventLog::log(const QString& message)
{
    const QString line = timeText() + QStringLiteral(" -> ") + message;
    view_->addItem(line);
    view_->setCurrentRow(view_->count() - 1);  // selected and scrolled into view
    append(line);
}

void EventLog::addDirect(const QString& line)
{
    view_->addItem(line);
    append(line);
}

void EventLog::append(const QString& line)
{
    if (!file_ || !file_->isOpen())
        return;
    file_->write(line.toUtf8() + '\n');
    file_->flush();
}

QString EventLog::timeText()
{
    // Formatting by a format string is a third of a line's cost; the text
    // changes once a second (or with the user's settings).
    const QLocale locale = QLocale::system();
    const QString format = locale.timeFormat(QLocale::LongFormat);
    const QTime now = QTime::currentTime();
    const int second = now.msecsSinceStartOfDay() / 1000;
    if (second != stampSecond_ || format != stampFormat_ || locale.name() != stampLocale_) {
        stampSecond_ = second;
        stampFormat_ = format;
        stampLocale_ = locale.name();
        stampText_ = locale.toString(now, TimeFormatWithoutZone(format));
    }
    return stampText_;
}

QString TimeFormatWithoutZone(const QString& format)
{
    // Drop every unquoted 't' run (the zone) with the blanks before it.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (!quoted && c == QLatin1Char('t')) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t'))
                ++i;
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

