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

// The file a symbolic link names, followed through every link on the way; `path` itself when
// it is no link. A link to a file that does not exist yet gives that file's path.
std::string ResolveLinks(const std::string& path);

// Why `path` cannot be opened as a file to read, in words for the user ("The file "x.wav"
// does not exist."); empty when it can. Opens nothing that is not a regular file, so a FIFO
// or a device is never waited on.
std::string UnopenableFileText(const std::string& path);

// Removes from `folder` the part files that saves killed halfway left (".take.wav.part"):
// regular files of exactly that pattern which no live save holds locked.
void RemoveLeftoverParts(const std::string& folder);
// The part files RemoveLeftoverParts would remove now.
std::vector<std::string> LeftoverParts(const std::string& folder);

// Regular files directly inside `folder` (full paths), in no particular order.
std::vector<std::string> ListFiles(const std::string& folder);

// "take" for "/any/where/take.wav": the name without folder and extension.
std::string FileTitle(const std::string& path);
// "/any/where/" for "/any/where/take.wav".
std::string FolderOf(const std::string& path);
// "take.wav" for "/any/where/take.wav".
std::string FileNameOf(const std::string& path);

}  // namespace orvando
