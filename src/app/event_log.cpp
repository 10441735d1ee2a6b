#include "app/event_log.h"

#include <QLocale>
#include <QTime>
#include <chrono>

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
    // The text changes once a second. Within a second of the system clock it
    // is kept without asking the local time (QTime::currentTime has the C
    // library stat the zone file on every call) or the locale: together a
    // quarter of a line's cost. A local second begins with a second of the
    // system clock, zone offsets being whole seconds.
    const auto second =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (second == stampSecond_)
        return stampText_;
    const QLocale locale = QLocale::system();
    const QString format = locale.timeFormat(QLocale::LongFormat);
    if (format != stampFormat_ || locale.name() != stampLocale_) {
        stampFormat_ = format;
        stampLocale_ = locale.name();
        stampPattern_ = TimeFormatWithoutZone(format);
    }
    stampSecond_ = second;
    stampText_ = locale.toString(QTime::currentTime(), stampPattern_);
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
