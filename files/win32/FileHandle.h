#pragma once

#include <windows.h>

// Owns a Win32 file handle: closed whichever way the code that opened it ends.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    [[nodiscard]] bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE Get() const { return handle_; }

    // False when closing reports an error (data may not have reached the disk).
    bool Close()
    {
        if (!IsOpen())
            return true;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

    // Gives up the handle without closing it.
    [[nodiscard]] HANDLE Release()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

    // Takes over `handle`, closing the one held before.
    void Reset(HANDLE handle)
    {
        Close();
        handle_ = handle;
    }

private:
    HANDLE handle_;
};
