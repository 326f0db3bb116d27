#pragma once

#include "TComponent.h"

#include <string>

class TForm;

// A file dialog component: filter, filter index, the remembered file name and
// Execute. The filter is "description|pattern" pairs joined by "|". Names are
// UTF-8. Each backend provides Execute with its system's dialog.
class TFileDialog : public TComponent {
public:
    std::string Filter;
    int FilterIndex = 1;  // 1-based entry of Filter shown first
    std::string FileName; // the last confirmed name, offered again

    // Shows the modal dialog over its owner; true when the user confirmed a
    // name, which FileName then holds as a full path; false when cancelled.
    bool Execute();

    void SetOwner(TForm* owner) { owner_ = owner; }
    [[nodiscard]] TForm* Owner() const { return owner_; }

protected:
    enum class Mode { Open, Save };
    explicit TFileDialog(Mode mode) : mode_(mode) {}

private:
    Mode mode_;
    TForm* owner_ = nullptr;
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
