#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A file dialog component: filter, filter index, the remembered file name and
// Execute. The filter is "description|pattern" pairs joined by "|".
class TFileDialog {
public:
    virtual ~TFileDialog() = default;

    QString Filter;
    int FilterIndex = 1;  // 1-based entry of Filter shown first
    QString FileName;     // the last confirmed name, offered again

    // Shows the modal dialog; true when the user confirmed a name, which
    // FileName then holds as a full path; false when cancelled.
    bool Execute(QWidget* owner = nullptr);

protected:
    enum class Mode { Open, Save };
    explicit TFileDialog(Mode mode) : mode_(mode) {}

private:
    Mode mode_;
};

// Accepts any existing or typed name.
class TOpenDialog : public TFileDialog {
public:
    TOpenDialog() : TFileDialog(Mode::Open) {}
};

// Neither asks before replacing a file nor adds an extension.
class TSaveDialog : public TFileDialog {
public:
    TSaveDialog() : TFileDialog(Mode::Save) {}
};

// "lua files|*.lub" -> {"lua files (*.lub)"}.
[[nodiscard]] QStringList NameFiltersFrom(const QString& filter);
