// Saving many files at once: nothing changes before the commit, and however
// the batch ends each target holds whole bytes, its old ones or its new ones.
#include "Bytes.h"
#include "Error.h"
#include "FileSystem.h"
#include "SaveBatch.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The message of the Error that `call` threw; empty when it did not.
template <class Call>
std::string messageOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.Message().empty() ? "(empty message)" : error.Message();
    }
    return {};
}

std::string add(SaveBatch& batch, const QString& path, const Bytes& bytes)
{
    return messageOf([&] { batch.Add(path.toStdString(), bytes); });
}

// The messages of the files that CommitEach could not put in place, one a line.
std::string commit(SaveBatch& batch)
{
    std::string messages;
    batch.CommitEach([&](std::size_t, const Error& error) {
        messages += (messages.empty() ? "" : "\n") + error.Message();
    });
    return messages;
}

Bytes oldBytes(int i) { return pattern(100 + std::size_t(i), 1000 + std::uint32_t(i)); }
Bytes newBytes(int i) { return pattern(3000 + std::size_t(i) * 7, 2000 + std::uint32_t(i)); }

QString name(int i) { return QStringLiteral("file%1.lub").arg(i); }

// `count` files with their old bytes, in `folder`.
QStringList oldFiles(const TempFolder& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << folder.write(name(i), oldBytes(i));
    return paths;
}

QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << name(i);
    list.sort();
    return list;
}

TEST(SaveBatch, NothingChangesBeforeCommitThenEveryFileIsNew)
{
    TempFolder folder;
    TempFolder other; // a second folder: files in several places commit together
    const QStringList paths = oldFiles(folder, 3);
    const QString fresh = other.path(QStringLiteral("fresh.lub"));
    SaveBatch batch;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(add(batch, paths[i], newBytes(i)), "");
    ASSERT_EQ(add(batch, fresh, newBytes(9)), "");
    EXPECT_EQ(batch.Size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(folder.read(name(i)) == oldBytes(i)) << "changed before the commit: " << i;
    EXPECT_FALSE(other.entries().contains(QStringLiteral("fresh.lub"))) << "a new name appeared before the commit";

    EXPECT_EQ(commit(batch), "");
    EXPECT_EQ(batch.Size(), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(folder.read(name(i)) == newBytes(i)) << name(i).toStdString();
    EXPECT_TRUE(other.read(QStringLiteral("fresh.lub")) == newBytes(9));
    EXPECT_EQ(folder.entries(), names(3)) << "temporary files left behind";
    EXPECT_EQ(other.entries(), QStringList{QStringLiteral("fresh.lub")});
}

TEST(SaveBatch, DroppedBeforeCommitLeavesTheOldFiles)
{
    TempFolder folder;
    const QStringList paths = oldFiles(folder, 3);
    {
        SaveBatch batch;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(add(batch, paths[i], newBytes(i)), "");
        ASSERT_EQ(add(batch, folder.path(QStringLiteral("new.lub")), newBytes(5)), "");
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(folder.read(name(i)) == oldBytes(i));
    EXPECT_EQ(folder.entries(), names(3)) << "temporary files left behind";
}

// A file that cannot be added is named; the batch keeps the others.
TEST(SaveBatch, FailedAddNamesTheFileAndKeepsTheRest)
{
    TempFolder folder;
    const QStringList paths = oldFiles(folder, 2);
    SaveBatch batch;
    ASSERT_EQ(add(batch, paths[0], newBytes(0)), "");
    const QString missing = folder.path(QStringLiteral("missing/out.lub"));
    EXPECT_EQ(add(batch, missing, newBytes(1)), "Cannot create file " + missing.toStdString());
    const QString node = folder.path(QStringLiteral("full-like"));
    if (::mknod(native(node).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0) {
        EXPECT_EQ(add(batch, node, newBytes(1)), "Stream write error in file " + node.toStdString());
        ASSERT_TRUE(QFile::remove(node));
    }
    EXPECT_EQ(batch.Size(), 1u);
    EXPECT_EQ(commit(batch), "");
    EXPECT_TRUE(folder.read(name(0)) == newBytes(0));
    EXPECT_TRUE(folder.read(name(1)) == oldBytes(1));
    EXPECT_EQ(folder.entries(), names(2));
}

// The second target turned into a folder after it was added: its
// replacement fails and is told with its index and message, the files after
// it are put in place all the same, and no temporary file stays.
TEST(SaveBatch, CommitEachGoesOnPastAFailedReplacement)
{
    TempFolder folder;
    const QStringList paths = oldFiles(folder, 3);
    SaveBatch batch;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(add(batch, paths[i], newBytes(i)), "");
    ASSERT_TRUE(QFile::remove(paths[1]));
    ASSERT_TRUE(QDir().mkdir(paths[1]));
    folder.write(name(1) + QStringLiteral("/inner"), {1});

    std::vector<std::pair<std::size_t, std::string>> failures;
    batch.CommitEach([&](std::size_t index, const Error& error) {
        failures.emplace_back(index, error.Message());
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, 1u);
    EXPECT_EQ(failures[0].second, "Stream write error in file " + paths[1].toStdString());
    EXPECT_TRUE(folder.read(name(0)) == newBytes(0));
    EXPECT_TRUE(QFileInfo(paths[1]).isDir());
    EXPECT_TRUE(folder.read(name(2)) == newBytes(2));
    EXPECT_EQ(folder.entries(), names(3)) << "temporary files left behind";
    EXPECT_EQ(batch.Size(), 0u);
}

// The program killed at any moment of a commit: each target holds its old
// bytes or its new ones, whole.
TEST(SaveBatch, KilledDuringCommitLeavesOnlyWholeFiles)
{
    constexpr int Count = 40;
    for (const int delayMicroseconds : {0, 1000, 10000, 30000, 60000, 120000}) {
        TempFolder folder;
        const QStringList paths = oldFiles(folder, Count);
        std::vector<std::string> targets;
        for (const QString& path : paths)
            targets.push_back(path.toStdString());
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveBatch batch;
            for (int i = 0; i < Count; ++i)
                batch.Add(targets[std::size_t(i)], pattern(256 * 1024 + std::size_t(i), 2000 + std::uint32_t(i)));
            (void)!::write(ready[1], "c", 1); // the commit starts
            batch.CommitEach([](std::size_t, const Error&) { ::_exit(1); });
            ::_exit(0);
        }
        ::close(ready[1]);
        char started = 0;
        EXPECT_EQ(::read(ready[0], &started, 1), 1) << "the batch was not written";
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        int renewed = 0;
        for (int i = 0; i < Count; ++i) {
            const Bytes got = folder.read(name(i));
            const bool isNew = got == pattern(256 * 1024 + std::size_t(i), 2000 + std::uint32_t(i));
            EXPECT_TRUE(isNew || got == oldBytes(i))
                << name(i).toStdString() << " is neither its old nor its new bytes after "
                << delayMicroseconds << " us";
            renewed += isNew ? 1 : 0;
        }
        std::printf("killed after %d us: %d of %d files new\n", delayMicroseconds, renewed, Count);
    }
}

// The program killed while it writes a batch: where the folder's file
// system creates unnamed files (and lets them be named), no temporary file
// is left beside the targets, and each target keeps its old bytes.
TEST(SaveBatch, KilledWhileAddingLeavesNoTemporaryFile)
{
    constexpr int Count = 8;
    for (const int delayMicroseconds : {2000, 20000, 80000}) {
        TempFolder folder;
        const int probe = ::open(native(folder.path(QString())).constData(), O_TMPFILE | O_WRONLY, 0600);
        if (probe < 0)
            GTEST_SKIP() << "the file system holding " << folder.path(QString()).toStdString()
                         << " creates no unnamed files";
        const std::string probeName = folder.path(QStringLiteral("probe")).toStdString();
        const bool named = ::linkat(probe, "", AT_FDCWD, probeName.c_str(), AT_EMPTY_PATH) == 0 ||
                           ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(probe)).c_str(),
                                    AT_FDCWD, probeName.c_str(), AT_SYMLINK_FOLLOW) == 0;
        ::close(probe);
        ::unlink(probeName.c_str());
        if (!named)
            GTEST_SKIP() << "unnamed files cannot be given a name here";

        const QStringList paths = oldFiles(folder, Count);
        std::vector<std::string> targets;
        for (const QString& path : paths)
            targets.push_back(path.toStdString());
        int added[2];
        ASSERT_EQ(::pipe(added), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveBatch batch;
            for (;;) { // never committed: killed while adding
                for (int i = 0; i < Count; ++i) {
                    batch.Add(targets[std::size_t(i)], pattern(4 << 20, 3000 + std::uint32_t(i)));
                    (void)!::write(added[1], "a", 1); // one more file in the batch
                }
            }
        }
        ::close(added[1]);
        char first = 0;
        ASSERT_EQ(::read(added[0], &first, 1), 1) << "nothing was added";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended before it was killed, status " << status;
        ::close(added[0]);
        EXPECT_EQ(folder.entries(), names(Count)) << "after " << delayMicroseconds << " us";
        for (int i = 0; i < Count; ++i)
            EXPECT_TRUE(folder.read(name(i)) == oldBytes(i)) << name(i).toStdString();
    }
}

// What a commit does with its files, told by temporaries that keep no bytes
// and log each step in one shared log.
class CommitLog {
public:
    void Add(std::string line)
    {
        const std::lock_guard<std::mutex> lock(guard_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> Lines()
    {
        const std::lock_guard<std::mutex> lock(guard_);
        return lines_;
    }

private:
    std::mutex guard_;
    std::vector<std::string> lines_;
};

class LoggedTemporary : public file_system::Temporary {
public:
    LoggedTemporary(std::string name, std::string folder, bool takesName, CommitLog& log, int writeOutFails = 0)
        : name_(std::move(name)), folder_(std::move(folder)), takesName_(takesName), log_(log),
          writeOutFails_(writeOutFails)
    {
    }
    std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) override { return std::ptrdiff_t(bytes.size()); }
    bool Close() override { return true; }
    void StartWriteback(std::uint64_t, std::uint64_t) override { log_.Add("started " + name_); }
    bool WriteOut() override
    {
        log_.Add("wrote out " + name_);
        errno = writeOutFails_;
        return writeOutFails_ == 0;
    }
    bool Flush() override
    {
        log_.Add("flushed file " + name_);
        return true;
    }
    std::uint64_t Volume() const override { return 0; }
    Replaced Replace(bool) override
    {
        if (!takesName_)
            return Replaced::Refused;
        log_.Add("named " + name_);
        return Replaced::Done;
    }
    std::string FolderToFlush() const override { return folder_; }
    void FlushFolder() override { log_.Add("flushed " + folder_ + " by " + name_); }

private:
    std::string name_, folder_;
    bool takesName_;
    CommitLog& log_;
    int writeOutFails_; // errno of a failed WriteOut; 0 when it succeeds
};

// Each folder that took a file is flushed once, by the last of its files,
// after all of them have their names and before the commit returns; a
// folder none took is not, nor one the system needs no flush for ("").
TEST(SaveBatch, CommitFlushesEachFolderOnceAfterItsLastFileIsNamed)
{
    struct File {
        const char* name;
        const char* folder;
        bool takesName;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<std::string> flushed; // in any order
    };
    const std::vector<Case> cases = {
        {"one folder", {{"a1", "a/", true}, {"a2", "a/", true}, {"a3", "a/", true}}, {"flushed a/ by a3"}},
        {"folders taken in turn, the last file of one refused",
         {{"a1", "a/", true}, {"b1", "b/", true}, {"a2", "a/", true}, {"b2", "b/", false}, {"c1", "c/", false}},
         {"flushed a/ by a2", "flushed b/ by b2"}},
        {"a folder a file", {{"p1", "p/", true}, {"q1", "q/", true}, {"r1", "r/", true}},
         {"flushed p/ by p1", "flushed q/ by q1", "flushed r/ by r1"}},
        {"moves that need no folder flush", {{"w1", "", true}, {"w2", "", true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommitLog log;
        SaveBatch batch;
        for (const File& file : c.files)
            batch.Add(std::make_unique<SaveBatch::Written>(
                file.name, std::make_unique<LoggedTemporary>(file.name, file.folder, file.takesName, log)));
        batch.CommitEach([](std::size_t, const Error&) {});
        const std::vector<std::string> lines = log.Lines();

        std::vector<std::string> flushed;
        for (std::size_t at = 0; at < lines.size(); ++at) {
            if (lines[at].rfind("flushed ", 0) != 0 || lines[at].rfind("flushed file ", 0) == 0)
                continue;
            flushed.push_back(lines[at]);
            // Every file of that folder was named before its flush.
            const std::string folder = lines[at].substr(8, lines[at].find(" by ") - 8);
            for (const File& file : c.files) {
                if (file.folder != folder || !file.takesName)
                    continue;
                const auto named = std::find(lines.begin(), lines.end(), std::string("named ") + file.name);
                EXPECT_TRUE(named != lines.end() && named < lines.begin() + std::ptrdiff_t(at))
                    << file.name << " was not named before " << lines[at];
            }
        }
        std::vector<std::string> expected = c.flushed;
        std::sort(flushed.begin(), flushed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(flushed, expected);
    }
}

// Every file's writeback is begun, then waited for, before the first flush:
// the flushes then put only the files' sizes and the disk's cache, all at
// once. A file whose bytes could not be written out is told with that
// reason, neither flushed nor named (a flush after it would not report the
// failure again), and the files around it go on.
TEST(SaveBatch, CommitWritesEveryFileOutBeforeAnyFlushAndTellsAFailedWriteOut)
{
    struct Case {
        const char* what;
        std::vector<int> writeOutFails; // errno per file, 0: written out
    };
    const std::vector<Case> cases = {
        {"all written out", {0, 0, 0, 0}},
        {"the second fails", {0, EIO, 0, 0}},
        {"the first and the last fail", {ENOSPC, 0, 0, EIO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommitLog log;
        SaveBatch batch;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.writeOutFails.size(); ++i) {
            names.push_back(std::string("f").append(std::to_string(i)));
            batch.Add(std::make_unique<SaveBatch::Written>(
                names[i], std::make_unique<LoggedTemporary>(names[i], "", true, log, c.writeOutFails[i])));
        }
        std::vector<std::pair<std::size_t, std::string>> told;
        batch.CommitEach([&](std::size_t index, const Error& error) {
            told.emplace_back(index, error.Message() + ": " + error.Reason());
        });
        const std::vector<std::string> lines = log.Lines();
        const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };

        const auto firstFlush = std::find_if(lines.begin(), lines.end(),
                                             [](const std::string& line) { return line.rfind("flushed file ", 0) == 0; });
        std::vector<std::pair<std::size_t, std::string>> expected;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto started = at("started " + names[i]);
            const auto wroteOut = at("wrote out " + names[i]);
            ASSERT_TRUE(started != lines.end() && wroteOut != lines.end()) << names[i];
            // Every writeback under way before the first wait for one.
            EXPECT_LT(started, std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                          return line.rfind("wrote out ", 0) == 0;
                      })) << names[i];
            EXPECT_LT(wroteOut, firstFlush) << names[i];
            const bool fails = c.writeOutFails[i] != 0;
            EXPECT_EQ(at("flushed file " + names[i]) != lines.end(), !fails) << names[i];
            EXPECT_EQ(at("named " + names[i]) != lines.end(), !fails) << names[i];
            if (fails)
                expected.emplace_back(i, "Stream write error in file " + names[i] + ": " +
                                             std::strerror(c.writeOutFails[i]));
        }
        EXPECT_EQ(told, expected);
    }
}

} // namespace
