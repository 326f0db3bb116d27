#pragma once

#include <QStringList>

#include <string>

// "lua files|*.lub" -> {"lua files (*.lub)"}: a filter as QFileDialog takes it.
[[nodiscard]] QStringList NameFiltersFrom(const std::string& filter);
