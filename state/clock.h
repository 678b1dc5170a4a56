#pragma once

#include <QDateTime>

namespace olmaro {

// The time of day and the date; tests use a settable clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The system clock.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set, for tests.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)))
        : now_(start) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }
    void setTime(int hour, int minute, int second) { now_.setTime(QTime(hour, minute, second)); }
    void advance(int seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
};

// Whole seconds since midnight.
inline int secondsSinceMidnight(const QDateTime& moment) {
    return moment.time().msecsSinceStartOfDay() / 1000;
}

// Seconds from start to now, both times of day; across midnight one day is added.
inline qint64 elapsedSeconds(int start, int now) {
    qint64 elapsed = qint64(now) - start;
    if (elapsed < 0) elapsed += 24 * 3600;
    return elapsed;
}

}  // namespace olmaro
