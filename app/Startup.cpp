/*
 * Turns exceptions that escape program start or the message loop into a message and EXIT_FAILURE,
 * in two stages split at the point where the application object exists.
 */
#include "Startup.h"

#include "TApplication.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

void toStandardError(const char* message) noexcept
{
    std::fprintf(stderr, "%s\n", message);
}

} // namespace

int RunApplication(const std::function<void()>& createForms)
{
    try {
        Application->Initialize();
        createForms();
        return Application->Run();
    } catch (const std::exception& error) {
        // A throw from inside this handler would skip the sibling catch (...) below and leave the
        // function, hence the nested try.
        try {
            Application->ShowException(error);
        } catch (...) {
            toStandardError(error.what()); // the box itself failed
        }
    } catch (...) {
        toStandardError("Unknown error");
    }
    return EXIT_FAILURE;
}

int RunProgram(const char* programName, const std::function<void()>& createForms)
{
    // Declared outside the try so that the object outlives RunApplication, whose handlers still
    // use it.
    std::unique_ptr<TApplication> application;
    try {
        application = std::make_unique<TApplication>(programName);
    } catch (const std::exception& error) {
        toStandardError(error.what());
        return EXIT_FAILURE;
    } catch (...) {
        toStandardError("Unknown error");
        return EXIT_FAILURE;
    }
    return RunApplication(createForms);
}
