#pragma once

// Runs one platform call as an unprivileged user, so that permission rules
// can be tested while the tests run as root (root reads and writes anything).
// The test binary starts itself again through setpriv; the environment tells
// the new process, before main(), which call to make and on which path; it
// prints the outcome and exits.

#include "ReadWholeFile.h"
#include "SaveToFile.h"
#include "Error.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace other_user {

constexpr unsigned Uid = 65534; // nobody
constexpr const char* ActionVariable = "TARNWICK_OTHER_USER_ACTION";
constexpr const char* PathVariable = "TARNWICK_OTHER_USER_PATH";
constexpr const char* SavedBytes = "written by another user";

// In the started process: makes the call, prints "ok <size>" or the error
// message, and exits before main() begins.
inline bool runIfAsked()
{
    const char* action = std::getenv(ActionVariable);
    const char* path = std::getenv(PathVariable);
    if (action == nullptr || path == nullptr)
        return false;
    QString outcome;
    try {
        if (std::strcmp(action, "read") == 0) {
            outcome = QStringLiteral("ok %1").arg(ReadWholeFile(path).size());
        } else if (std::strcmp(action, "save") == 0) {
            const auto* first = reinterpret_cast<const std::uint8_t*>(SavedBytes);
            SaveBytesToFile(path, {first, std::strlen(SavedBytes)});
            outcome = QStringLiteral("ok");
        } else {
            outcome = QStringLiteral("unknown action");
        }
    } catch (const Error& error) {
        outcome = QString::fromStdString(error.Message());
    }
    std::fputs(outcome.toUtf8().constData(), stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

inline const bool startedAsOtherUser = runIfAsked();

struct Outcome {
    bool ran = false;   // false: could not be run as another user
    QString why;        // why not
    QString output;     // "ok ..." or the error message
};

// Makes `action` ("read" or "save") on `path` as user nobody.
inline Outcome run(const char* action, const QString& path)
{
    Outcome outcome;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        outcome.why = QStringLiteral("setpriv is not installed");
        return outcome;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ActionVariable), QString::fromLatin1(action));
    environment.insert(QString::fromLatin1(PathVariable), path);
    child.setProcessEnvironment(environment);
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(Uid), QStringLiteral("--regid=%1").arg(Uid),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        outcome.why = QStringLiteral("the test binary did not run as uid %1: %2")
                          .arg(Uid)
                          .arg(QString::fromUtf8(child.readAllStandardError()));
        return outcome;
    }
    outcome.ran = true;
    outcome.output = QString::fromUtf8(child.readAllStandardOutput());
    return outcome;
}

} // namespace other_user
