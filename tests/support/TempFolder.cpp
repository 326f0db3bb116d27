/*
 * Gives a test files in a folder of its own, through Qt's file classes. A folder that cannot be
 * made or a file that cannot be written is a test failure, but the test goes on; a failed read is
 * told only through the caller's flag.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TempFolder::TempFolder()
{
    if (!dir_.isValid())
        ADD_FAILURE() << "cannot make a temporary folder";
}

QString TempFolder::path(const QString& name) const
{
    return dir_.filePath(name);
}

QString TempFolder::write(const QString& name, const std::vector<std::uint8_t>& bytes) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()))
               != qint64(bytes.size()))
        ADD_FAILURE() << "cannot write " << path(name).toStdString();
    return path(name);
}

std::vector<std::uint8_t> TempFolder::read(const QString& name, bool* exists) const
{
    QFile file(path(name));
    const bool opened = file.open(QIODevice::ReadOnly);
    if (exists != nullptr)
        *exists = opened;
    if (!opened)
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

QStringList TempFolder::entries() const
{
    // Hidden and System bring in dot files and, on Unix, broken links and sockets.
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System
                                           | QDir::Hidden,
                                       QDir::Name);
}
