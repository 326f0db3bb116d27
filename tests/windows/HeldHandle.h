#pragma once

// What a row holds open while the command runs: another program's handle on
// the file, the server end of a pipe.
#include "win32/FileHandle.h"

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

using HeldHandles = std::vector<std::shared_ptr<FileHandle>>;

[[nodiscard]] inline std::shared_ptr<FileHandle> OpenAsAnotherProgram(const std::wstring& path,
                                                                      DWORD access, DWORD sharing)
{
    auto handle = std::make_shared<FileHandle>(::CreateFileW(
        path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return handle->IsOpen() ? handle : nullptr;
}

// The server end of a new named pipe; its client reads and writes (DUPLEX)
// or only writes (PIPE_ACCESS_INBOUND).
[[nodiscard]] inline std::shared_ptr<FileHandle> MakePipeServer(const std::wstring& name,
                                                                DWORD direction)
{
    auto handle = std::make_shared<FileHandle>(::CreateNamedPipeW(
        name.c_str(), direction, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
        64 * 1024, 64 * 1024, 0, nullptr));
    return handle->IsOpen() ? handle : nullptr;
}

// A pipe name no other test run uses.
[[nodiscard]] inline std::wstring UniquePipeName()
{
    return L"\\\\.\\pipe\\tarnwick-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
        + std::to_wstring(::GetTickCount64());
}
