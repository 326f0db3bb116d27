#include "KeySettlingFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

KeySettling::KeyEvent kindOf(const QKeyEvent& key)
{
    if (key.isAutoRepeat())
        return KeySettling::KeyEvent::Repeat;
    return key.type() == QEvent::KeyRelease ? KeySettling::KeyEvent::Release : KeySettling::KeyEvent::Press;
}

} // namespace

void KeySettlingFilter::Begin() noexcept
{
    settling_.Begin(KeySettling::Clock::now());
    if (!installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }
}

void KeySettlingFilter::End() noexcept
{
    settling_.End();
    stopIfDone();
}

void KeySettlingFilter::stopIfDone() noexcept
{
    if (installed_ && !settling_.Active() && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
        installed_ = false;
    }
}

// Qt asks the focused widget whether it takes a key itself (ShortcutOverride)
// before it tries the shortcuts and mnemonics; a key to be dropped is taken
// there, so that no shortcut fires, and then dropped as it comes.
bool KeySettlingFilter::eventFilter(QObject* watched, QEvent* event)
{
    const auto now = KeySettling::Clock::now();
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (!settling_.WouldDrop(kindOf(*static_cast<QKeyEvent*>(event)), now))
            break;
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const bool dropped = settling_.Drops(kindOf(*static_cast<QKeyEvent*>(event)), now);
        stopIfDone();
        if (dropped)
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        settling_.End();
        stopIfDone();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
