#pragma once

#include <chrono>

#include <QString>

namespace olmaro {

// The programs that one account runs on this PC take turns at holding a file of a share open to
// read it, one at a time, so that between two readings nobody on this PC holds it and the
// teacher's PC can replace it. A turn is a lock on one byte of a lock file of the account's own;
// a turn not had within wait (another program of the PC holds it too long, or the lock file cannot
// be used) is gone without: reading then is as correct, only the teacher may wait longer.
class ReadTurn {
public:
    // Waits for the turn for path, for at most wait.
    explicit ReadTurn(const QString& path,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(3000));
    ~ReadTurn();
    ReadTurn(const ReadTurn&) = delete;
    ReadTurn& operator=(const ReadTurn&) = delete;

    // Whether the turn was had (and is held until this is destroyed).
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The lock file of the turns: in the account's runtime folder, or a folder of its own in the
// temporary folder. For tests, which keep theirs apart.
QString readTurnLockFile();

}  // namespace olmaro
