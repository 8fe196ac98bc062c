#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

// The operating-system calls behind the safe save. Those that return int return 0 on success and
// the errno value of the failure otherwise.
namespace quorvel::os {

// What the system tells of a path.
struct PathStatus {
    bool exists = false;
    bool link = false;  // only when the final link is not followed
    bool regular = false;
    bool directory = false;
    std::uint32_t mode = 0;   // permission bits, set-id and sticky bits included
    std::int64_t owner = -1;  // user and group ids, where the system has them
    std::int64_t group = -1;
};

// A path that does not exist is a success with exists false.
int StatPath(const std::filesystem::path& path, bool followLink, PathStatus& status);

// Whether this process may write the file (or, for a folder, create and rename files in it): the
// system's check for this process, and some write permission in the mode, so that a file or
// folder that nobody may write counts as read-only for the superuser too.
bool MayWrite(const std::filesystem::path& path, const PathStatus& status, bool folder);

// A temporary file that an ending signal or console event removes (see
// RemoveTemporariesOnSignals).
struct HeldTemporary;

// Creates and opens for writing a new file beside file, in the same folder, whose name no other
// file has and fits the folder's file-system limit on names. With ownerOnly only its owner may
// read and write it; otherwise it has the permissions that the umask allows an ordinary file.
// From the moment it exists until ReleaseTemporary(held) the file is removed when an ending
// signal arrives, however many saves are under way. On failure returns null and leaves errno set.
std::FILE* CreateTemporaryBeside(const std::filesystem::path& file, bool ownerOnly,
                                 std::filesystem::path& created, HeldTemporary*& held);
// The file is no longer removed on a signal: it was renamed or removed. Null does nothing.
void ReleaseTemporary(HeldTemporary* held);

// Gives the open file the permissions, owner and group of status, as far as this process may;
// set-id bits only when both owner and group could be kept.
void TakePermissions(std::FILE* file, const PathStatus& status);

// Renames temporary over file in one step; SyncFolder makes the rename durable.
int ReplaceFile(const std::filesystem::path& temporary, const std::filesystem::path& file);
// Moves temporary to file in one step only if nothing is at file; EEXIST when something is
// there, which is then left alone. SyncFolder makes the move durable.
int PlaceNewFile(const std::filesystem::path& temporary, const std::filesystem::path& file);
// Makes the renames done in folder durable, where the file system can.
void SyncFolder(const std::filesystem::path& folder);

// Removes file; returns 0 or the errno value of the failure.
int RemoveFile(const std::filesystem::path& file);

// SIGINT, SIGTERM and SIGHUP remove the held temporary files and then end the program by the
// default action; a signal that is ignored stays ignored. SIGXFSZ is ignored. On Windows the
// console's events that end a program (Ctrl+C, Ctrl+Break, closing the console, logoff and
// shutdown) do the same.
void RemoveTemporariesOnSignals();

}  // namespace quorvel::os
