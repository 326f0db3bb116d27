#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>

// The offscreen platform warns about every message box it shows; a real
// window system does not, so the benchmarks' output leaves that warning out.
inline void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}
