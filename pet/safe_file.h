#pragma once
// Writing the files the game keeps (the pet, its backup, a first copy of an old pet) so that a
// crash, a full disk or a power cut at any moment leaves either the old file or the new one,
// never a mixture, and so that replacing a file keeps what the player set up around it: its
// permissions and a symbolic link that puts the file elsewhere.
#include <cstddef>
#include <string>

#include "base/translate.h"

namespace pumo {

// The folder part of path with its trailing '/': "./" for a bare file name.
std::string FolderOf(const std::string& path);

struct LinkTarget {
  std::string path;  // the name that is no symbolic link (it need not exist)
  int error = 0;     // errno when the chain could not be followed (ELOOP for a loop)
};

// Follows path through any chain of symbolic links to the name that is no link: a relative
// link counts from the folder of the link that holds it. A dangling link gives the missing name
// it points to. Links inside the folder part are left to the kernel.
LinkTarget FollowLinks(const std::string& path);

struct WriteResult {
  int error = 0;  // errno of the step that failed; 0 when the file was written
  bool ok() const { return error == 0; }
};

// Replaces the file path names (through its links, which stay links) with exactly size bytes:
// written to a temporary file in the target's own folder, flushed to disk, renamed over the
// target, then the folder flushed. The new file gets the permission bits, and where allowed the
// owner and group, of the file it replaces; a file that did not exist is created as open() does
// with 0666, so the umask and the folder's default ACL apply. On failure the old file is
// untouched and no temporary file is left.
WriteResult ReplaceFile(const std::string& path, const void* bytes, std::size_t size);

enum class CopyOutcome {
  Copied,            // `to` now holds the bytes of `from`
  TargetExists,      // something named `to` exists already (even a dangling link): left alone
  SourceUnreadable,  // `from` is missing, unreadable or no regular file: nothing was written
  Failed,            // reading or writing failed midway: `to` was not made
};

struct CopyResult {
  CopyOutcome outcome = CopyOutcome::Failed;
  int error = 0;  // errno behind SourceUnreadable or Failed
};

// Copies the regular file `from` to the new name `to` without ever replacing anything there:
// through a temporary file in `to`'s folder, flushed, then moved to `to` only if that name is
// still free. The copy starts with the mode open() gives 0666 under the umask; group and other
// bits the original lacks are then taken away, while its owner keeps read and write even when
// the original was read-only (the copy is the player's own to save). `from` is only read.
CopyResult CopyFileNoClobber(const std::string& from, const std::string& to);

// Removes the temporary files that ReplaceFile or CopyFileNoClobber towards `path` (through its
// links, as they write) left behind when their process died between making one and renaming it:
// killed, crashed, or the power cut. Only names of the form those functions give, and only those
// of a process that no longer runs, so a write in progress elsewhere is never disturbed. Returns
// how many were removed.
int RemoveLeftoverTemps(const std::string& path);

// The same for every file of `folder` whose name ends in `extension` (".jpg"): for a folder of
// files named as they are made, where the name a dead writer was writing is not known.
int RemoveLeftoverTempsIn(const std::string& folder, const std::string& extension);

// Why a file could not be written into its folder, in the player's words, for an errno: the
// common causes in words of the game's own (looked up through `translate` under the context
// "WriteFailure"), any other in the system's, which the player can look up.
std::string WriteFailureReason(int error, const Translate& translate = Untranslated);

}  // namespace pumo
