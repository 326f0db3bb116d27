#include "KeySettling.h"

void KeySettling::Begin(Clock::time_point now) noexcept
{
    settling_ = holding_ = true;
    last_ = now;
}

bool KeySettling::withinSettlingTime(Clock::time_point now) const noexcept
{
    return settling_ && now - last_ < SettlingTime;
}

bool KeySettling::WouldDrop(KeyEvent event, Clock::time_point now) const noexcept
{
    return withinSettlingTime(now) || (holding_ && event != KeyEvent::Press);
}

bool KeySettling::Drops(KeyEvent event, Clock::time_point now) noexcept
{
    if (withinSettlingTime(now)) {
        last_ = now;
        return true;
    }
    settling_ = false; // the typing has paused
    if (!holding_)
        return false;
    if (event != KeyEvent::Press)
        return true; // a key of the burst still held, or let go
    holding_ = false; // a new key, typed after the pause
    return false;
}
