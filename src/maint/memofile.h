#pragma once
// Text files as the notice and memo viewers show them.
#include <QString>
#include <optional>

namespace orvan {

// The file's text: code page 949 as the VAN and the banks write it, or
// UTF-8 when the bytes are valid UTF-8 and not valid code page 949.
// nullopt when the file cannot be read.
std::optional<QString> ReadMemoFile(const QString& path);

}  // namespace orvan
