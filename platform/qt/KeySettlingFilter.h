#pragma once

#include "KeySettling.h"

#include <QObject>

// KeySettling on Qt: an event filter on the application, installed as a
// prompt series' box closes and removed once no key can be dropped any more,
// that drops the keys of the burst before any window, shortcut or mnemonic
// sees them.
class KeySettlingFilter final : public QObject {
public:
    void Begin() noexcept;
    void End() noexcept;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopIfDone() noexcept;

    KeySettling settling_;
    bool installed_ = false;
};
