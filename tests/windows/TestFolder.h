#pragma once

#include "Bytes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A fresh folder for one test, made and read with the Win32 API itself (not
// with the code under test), removed with everything in it afterwards.
class TestFolder {
public:
    // A new folder in the user's temporary folder, or in `base` when given.
    explicit TestFolder(const std::wstring& base = std::wstring());
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder();

    [[nodiscard]] bool IsMade() const { return !folder_.empty(); }

    // Full path of `name` in the folder, in UTF-16 and in UTF-8.
    [[nodiscard]] std::wstring WidePath(const std::wstring& name) const;
    [[nodiscard]] std::string Path(const std::wstring& name) const;

    // Writes `bytes` to a new file `name` and returns its UTF-8 path.
    std::string Write(const std::wstring& name, const Bytes& bytes) const;
    std::string MakeFolder(const std::wstring& name) const;

    // The bytes of `name`, nullopt when it cannot be read (missing, a folder).
    [[nodiscard]] std::optional<Bytes> Read(const std::wstring& name) const;

    // Every entry by its name, with a file's bytes (nullopt when unreadable).
    // Shows stray temporary files and changed bytes alike.
    struct Entry {
        bool isFolder = false;
        std::optional<Bytes> bytes;
        bool operator==(const Entry&) const = default;
    };
    using Snapshot = std::map<std::wstring, Entry>;
    // Of the folder itself, or of a folder `inside` it.
    [[nodiscard]] Snapshot Contents(const std::wstring& inside = std::wstring()) const;

private:
    std::wstring folder_;
};

[[nodiscard]] std::string Utf8(const std::wstring& text);
[[nodiscard]] std::string Describe(const TestFolder::Snapshot& snapshot);
