#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder();

    // Full path of `name` inside the folder.
    [[nodiscard]] QString path(const QString& name) const;

    // Writes `bytes` to `name`, returning its full path.
    QString write(const QString& name, const std::vector<std::uint8_t>& bytes) const;

    // The bytes of `name`, or an empty vector with `exists` false when missing.
    [[nodiscard]] std::vector<std::uint8_t> read(const QString& name, bool* exists = nullptr) const;

    // Names of the entries in the folder, sorted (to spot stray temporary files).
    [[nodiscard]] QStringList entries() const;

private:
    QTemporaryDir dir_;
};
