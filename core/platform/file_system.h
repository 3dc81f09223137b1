#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvando {

// Small file-system queries the engine needs. None of them throws.

// Bytes available to this user on the file system that holds `path` (a file that need not
// exist yet, or a folder); nullopt when it cannot be asked.
std::optional<uint64_t> DiskFreeBytes(const std::string& path);

// Modification time in whole seconds since 1970-01-01 UTC; nullopt for a missing file.
std::optional<int64_t> FileModTime(const std::string& path);
std::optional<uint64_t> FileSize(const std::string& path);
bool FileExists(const std::string& path);

// Creates a folder and its parents; errors are ignored (the result says whether it exists).
bool CreateFolder(const std::string& path);
// Deletes a file; a missing file is not an error. Returns whether the file is gone.
bool RemoveFile(const std::string& path);
// Replaces `to` by `from` in one step (same file system). False with errno kept on failure.
bool RenameFile(const std::string& from, const std::string& to);

// Regular files directly inside `folder` (full paths), in no particular order.
std::vector<std::string> ListFiles(const std::string& folder);

// "take" for "/any/where/take.wav": the name without folder and extension.
std::string FileTitle(const std::string& path);
// "/any/where/" for "/any/where/take.wav".
std::string FolderOf(const std::string& path);
// "take.wav" for "/any/where/take.wav".
std::string FileNameOf(const std::string& path);

}  // namespace orvando
