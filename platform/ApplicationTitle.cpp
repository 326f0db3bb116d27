/*
 * Derives a display title from an executable's path and, where needed, closes an error message
 * with a full stop.
 */
#include "ApplicationTitle.h"

QString ApplicationTitleFromPath(const QString& executablePath)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path.
    QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorDisplayText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
