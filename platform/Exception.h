#pragma once

#include <QString>

#include <stdexcept>

// The one error type of the platform layer: a message for the user. Commands
// let it propagate; the application object shows it in its error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    [[nodiscard]] const QString& Message() const noexcept { return message_; }

private:
    QString message_;
};
