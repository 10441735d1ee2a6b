// The event log: every outcome as a line in the window's list, and, when the
// operator asked for it, in a file. A stamped line begins with the time of
// day and is selected; a direct line is added as it is.
#pragma once

#include <QFile>
#include <QString>
#include <memory>

class EventLogView;

class EventLog {
public:
    // filePath empty: the list only.
    EventLog(EventLogView* view, const QString& filePath);

    // Time of day + " -> " + message; appended and selected.
    void log(const QString& message);
    // Appended as it is, not selected.
    void addDirect(const QString& line);

private:
    void append(const QString& line);
    QString timeText();

    EventLogView* view_;
    std::unique_ptr<QFile> file_;
    // The time text of the last stamped line and the second of the system
    // clock it was made in; the locale's format it was made with.
    long long stampSecond_ = -1;
    QString stampFormat_;
    QString stampLocale_;
    QString stampPattern_;  // stampFormat_ without its zone
    QString stampText_;
};

// The system's long time format without its time-zone part.
QString TimeFormatWithoutZone(const QString& format);
