#pragma once

#include "Error.h"

#include <gtest/gtest.h>

// Runs `read` and returns the error it must throw; a failure of the test
// when it throws none.
template <class Read>
Error ErrorOf(Read read)
{
    try {
        read();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return Error(ErrorKind::Chunk, "none");
}
