// The file dialogs on Win32: the system's common Open and Save dialogs over
// the owner form, with the filter and the last chosen name offered again.
#include "TFileDialog.h"

#include "Exception.h"
#include "FileDialogSetup.h"
#include "TApplication.h"
#include "win32/WidePath.h"
#include "Win32Form.h"

#include <cderr.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string hexCode(DWORD code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(code));
    return text;
}

} // namespace

bool TFileDialog::Execute()
{
    const std::wstring filter = DialogFilterFrom(Filter);
    std::vector<wchar_t> name = FileNameBufferWith(FileName);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_ != nullptr ? Win32WindowOf(*owner_) : nullptr;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = FilterIndex > 0 ? DWORD(FilterIndex) : 0;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    dialog.Flags = FileDialogFlags;

    if (Application != nullptr)
        Application->ClosePromptBox(); // a dialog opens on its own, not over a question
    for (;;) {
        const BOOL chosen = mode_ == Mode::Open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
        if (chosen) {
            FileName = Utf8FromWide(name.data());
            return true;
        }
        const DWORD error = CommDlgExtendedError();
        if (error == 0)
            return false; // cancelled
        if (error == FNERR_INVALIDFILENAME && name[0] != L'\0') {
            name[0] = L'\0'; // the name offered again is refused here: offer none
            continue;
        }
        throw Exception("Cannot show the file dialog (error " + hexCode(error) + ")");
    }
}
