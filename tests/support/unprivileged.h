#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace olmaro::testing {

// Permissions do not stop root. A check of what the program does when a file or folder is closed
// to the user runs its work through these, so that it means the same when the tests run as root.

// True when this process has root's rights.
bool runningAsRoot();

// As root: gives path and everything below it to the user nobody, so that the owner's permission
// bits the test sets are the ones that count for the child below. Otherwise does nothing.
// False when a file could not be given away.
bool giveToUnprivilegedUser(const QString& path);

// As root: runs work in a child that has given root's rights up for those of the user nobody, and
// gives back what it returned; when the child fails, one line that says so. Otherwise runs work
// here.
QStringList withoutRoot(const std::function<QStringList()>& work);

}  // namespace olmaro::testing
