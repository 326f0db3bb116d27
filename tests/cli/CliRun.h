/*
 * Ties a temporary folder to the life of an object: tests put files in, run shell commands there,
 * look at the results, and the destructor deletes the lot. A run passes the standard streams
 * through three dot files in that folder and removes them before it returns, so they do not mix
 * with the test's own files. The exit status is decoded with the POSIX wait macros.
 */
#pragma once

// Runs the real tarnwick-cli in a fresh folder of its own and collects what
// it printed and its exit status.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

struct CliResult {
    int status = -1;
    std::string out, err;
};

class CliFolder {
public:
    CliFolder()
    {
        std::random_device seed;
        // create_directories accepts a folder that already exists, so the two random numbers are
        // what keep test runs apart.
        path_ = std::filesystem::temp_directory_path() /
                ("tarnwick-cli-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~CliFolder() { std::filesystem::remove_all(path_); }
    // A copy's destructor would delete the folder while the other object still uses it.
    CliFolder(const CliFolder&) = delete;
    CliFolder& operator=(const CliFolder&) = delete;

    [[nodiscard]] std::string Path(const std::string& name) const { return (path_ / name).string(); }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    [[nodiscard]] std::vector<std::uint8_t> Read(const std::string& name) const
    {
        std::ifstream file(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    [[nodiscard]] bool Exists(const std::string& name) const
    {
        return std::filesystem::exists(path_ / name);
    }

    // Runs the program with `arguments` (a shell word list) inside the folder.
    CliResult Run(const std::string& arguments, const std::string& input = "") const
    {
        const std::string in = (path_ / ".stdin").string(), out = (path_ / ".stdout").string(),
                          err = (path_ / ".stderr").string();
        // The temporary stream closes at the end of the statement, so the input is on disk before
        // the command starts.
        std::ofstream(in) << input;
        // The arguments go in unquoted for the shell to split, which lets a test pass an empty
        // word as ''.
        const std::string command = "cd '" + path_.string() + "' && '" TARNWICK_CLI "' " +
                                    arguments + " <'" + in + "' >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        CliResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = text(out);
        result.err = text(err);
        std::filesystem::remove(in);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return result;
    }

private:
    static std::string text(const std::string& file)
    {
        std::ifstream stream(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path path_;
};
