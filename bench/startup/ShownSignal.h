#pragma once

// For the start-up benchmark's probes: when the first top-level window is
// exposed, writes one byte to the descriptor named by TARNWICK_PROBE_FD and
// quits the application.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <unistd.h>

class ShownSignal : public QObject {
public:
    ShownSignal()
    {
        const char* fd = std::getenv("TARNWICK_PROBE_FD");
        fd_ = fd != nullptr ? std::atoi(fd) : -1;
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!sent_ && event->type() == QEvent::Expose && watched->isWindowType()) {
            sent_ = true;
            if (fd_ >= 0) {
                const char shown = 'S';
                (void)::write(fd_, &shown, 1);
            }
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int fd_ = -1;
    bool sent_ = false;
};
