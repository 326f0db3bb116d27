/*
 * Repeats the running test in a child process under a condition that this process lacks: an
 * unprivileged user, or a small disk to fill. RanInChild() asks Needed(), and if so Run() builds a
 * command line from the inside out, with the test program and a filter for this one test at its
 * end, and waits for it. The environment variable set for the child stops it from starting a child
 * of its own. A true result tells the calling test that its outcome is settled here; false means
 * that its body should run in this process.
 */
#include "RunTestAgain.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace run_test_again {

namespace {

// Serves as user and group id alike: for setpriv, for the owner of the child's home and for the
// owner of the small disk.
constexpr unsigned Nobody = 65534;
constexpr const char* ChildVariable = "TARNWICK_RUN_TEST_AGAIN";
// The shell script below spells this name out again, so the two must change together.
constexpr const char* SmallDiskVariable = "TARNWICK_SMALL_DISK";
// Mounts a 32 KiB tmpfs on "$0" and runs the rest of the command line with
// TARNWICK_SMALL_DISK naming it.
const QString MountSmallDisk = QStringLiteral(
    "mount -t tmpfs -o size=32k,mode=0700%1 tarnwick-small-disk \"$0\" && "
    "TARNWICK_SMALL_DISK=\"$0\" exec \"$@\"");

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

QString currentTestFilter()
{
    // Works only while a test is running; outside one there is no current test, and the pointer is
    // null.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("--gtest_filter=%1.%2")
        .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
}

QStringList asNobody()
{
    // A command prefix: setpriv changes the ids, drops the extra groups inherited from root and
    // then runs what follows.
    return {QStandardPaths::findExecutable(QStringLiteral("setpriv")),
            QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
            QStringLiteral("--clear-groups")};
}

} // namespace

bool InChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

bool Needed(Condition condition)
{
    // Without this the child would find the condition needed again and start children without end.
    if (InChild())
        return false;
    switch (condition) {
    case Condition::AnotherUser:
        return runningAsRoot();
    case Condition::SmallDisk:
        // A small disk named from outside is used as it is, without a child.
        return qEnvironmentVariableIsEmpty(SmallDiskVariable);
    }
    return false;
}

Outcome Run(Condition condition)
{
    Outcome outcome;
    for (const char* tool : {"setpriv", "unshare"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            outcome.why = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return outcome;
        }
    }
    // A home and a temporary folder that the child's user owns, and the mount point.
    QTemporaryDir home, mountPoint;
    // Both folders are removed when this function returns, so the child has to be over by then.
    if (!home.isValid() || !mountPoint.isValid()) {
        outcome.why = QStringLiteral("cannot make a temporary folder");
        return outcome;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    QStringList command;
    if (runningAsRoot()) {
        // A temporary folder is private to the user who made it, so nobody could not enter root's.
        if (::chown(QFile::encodeName(home.path()).constData(), Nobody, Nobody) != 0) {
            outcome.why = QStringLiteral("cannot give the child's home to user nobody");
            return outcome;
        }
        for (const char* variable : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(variable), home.path());
        command = asNobody();
    }
    command << QCoreApplication::applicationFilePath() << currentTestFilter();
    if (condition == Condition::SmallDisk) {
        // As root a mount namespace of its own, then nobody; otherwise a user
        // namespace, in which the user may mount.
        const QString owner =
            runningAsRoot() ? QStringLiteral(",uid=%1,gid=%1").arg(Nobody) : QString();
        // For root the mount options end in "mode=0700,uid=65534,gid=65534", so that nobody can
        // write to the disk. Otherwise nothing is added, and the disk belongs to the user who
        // mounts it.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        QStringList inNamespace{unshare, QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                QStringLiteral("private")};
        if (!runningAsRoot()) {
            inNamespace.insert(1, QStringLiteral("--map-root-user"));
            // A trial run with "true" tells a system that forbids such namespaces, where the test
            // is skipped, from a test that fails.
            if (QProcess::execute(unshare, {QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                                            QStringLiteral("true")}) != 0) {
                outcome.unavailable = true;
                outcome.why = QStringLiteral("no user namespace can be made here to mount a small disk in");
                return outcome;
            }
        }
        // After "sh -c script" the mount point becomes $0 and the rest $@. The mount comes first,
        // and setpriv, if used, gives up root after it.
        command = inNamespace
                  + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), MountSmallDisk.arg(owner),
                                mountPoint.path()}
                  + command;
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // start() takes the list by reference, so it sees it without the program's name whichever
    // argument is evaluated first.
    child.start(command.takeFirst(), command);
    // False after 100 seconds, but also when the child could not be started; a crash ends here
    // too.
    if (!child.waitForFinished(100000) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        outcome.why = QStringLiteral("the child did not finish: ") +
                      QString::fromUtf8(child.readAllStandardOutput());
        return outcome;
    }
    outcome.ran = true;
    outcome.exitCode = child.exitCode();
    outcome.output = QString::fromUtf8(child.readAllStandardOutput());
    return outcome;
}

bool RanInChild(Condition condition)
{
    if (!Needed(condition))
        return false;
    const Outcome outcome = Run(condition);
    if (outcome.unavailable) {
        // GTEST_SKIP returns from a void function, and this one returns a bool, hence the lambda.
        [&outcome] { GTEST_SKIP() << outcome.why.toStdString(); }();
        return true;
    }
    if (!outcome.ran) {
        ADD_FAILURE() << "cannot run the test again: " << outcome.why.toStdString();
        return true;
    }
    // The exit code alone is not enough: a filter that matches no test and a skipped test both
    // exit with 0.
    const bool passed = outcome.exitCode == 0 && outcome.output.contains(QLatin1String("[  PASSED  ] 1 test."))
                        && !outcome.output.contains(QLatin1String("[  SKIPPED ]"));
    EXPECT_TRUE(passed) << "run again " << (runningAsRoot() ? "as user nobody" : "unprivileged")
                        << (condition == Condition::SmallDisk ? " on a small disk" : "")
                        << ", it exited " << outcome.exitCode << ":\n"
                        << outcome.output.toStdString();
    return true;
}

} // namespace run_test_again
