#pragma once

#include <chrono>

// Keys typed past the last question of a prompt series: a typist answering
// ahead of the boxes often types a key or two too many, and those must not
// press the window's buttons (an Enter there would open the next file over
// the finished series). From the moment the series' box closes, every key is
// dropped until the typing pauses for SettlingTime: each dropped key starts
// the time again. A key held down keeps dropping: its repeats, however late
// the first comes, and its release are dropped until a new key is pressed.
// A deliberate act ends the settling at once: a mouse button pressed, or a
// box or dialog that the program opens of its own (keys typed ahead go to
// it, as to the questions). The backends feed it their events (platform/qt,
// platform/win32).
class KeySettling {
public:
    using Clock = std::chrono::steady_clock;
    // Three times the gap of keys typed 150 ms apart, and shorter than the
    // time a user takes to see the box gone and decide on a key.
    static constexpr Clock::duration SettlingTime = std::chrono::milliseconds(450);

    enum class KeyEvent { Press, Repeat, Release };

    // The series' box has closed at `now`.
    void Begin(Clock::time_point now) noexcept;
    // Whether a key event that arrives at `now` is dropped (the settling
    // time starts again if so).
    [[nodiscard]] bool Drops(KeyEvent event, Clock::time_point now) noexcept;
    // The same, without taking note of the key: for a look at a key that
    // comes again to be taken (Qt's shortcut check, a message peeked at).
    [[nodiscard]] bool WouldDrop(KeyEvent event, Clock::time_point now) const noexcept;
    void End() noexcept { settling_ = holding_ = false; }

    // Whether any key can still be dropped (a backend's filter can go once not).
    [[nodiscard]] bool Active() const noexcept { return settling_ || holding_; }

private:
    [[nodiscard]] bool withinSettlingTime(Clock::time_point now) const noexcept;

    bool settling_ = false; // no pause in the typing yet
    bool holding_ = false;  // no new key pressed since: repeats and releases belong to the burst
    Clock::time_point last_{};
};
