#pragma once

#include <cstdio>
#include <filesystem>

// Between the safe save's shared part (os_save.cpp) and each system's own (os_save_posix.cpp,
// os_save_win.cpp).
namespace quorvel::os::detail {

using NativeString = std::filesystem::path::string_type;

// Each system's own.
std::size_t NameLimit(const std::filesystem::path& folder);
// Creates candidate, failing with EEXIST when the name is taken.
std::FILE* CreateExclusive(const std::filesystem::path& candidate, bool ownerOnly);
void SyncFolder(const std::filesystem::path& folder);
int MoveToFreeName(const std::filesystem::path& temporary, const std::filesystem::path& file);
int ReplaceInOneStep(const std::filesystem::path& temporary, const std::filesystem::path& file);
// The name that removes a held temporary file, whatever the current folder is by then.
NativeString HeldName(const std::filesystem::path& file);
// Removes a held temporary file, where an ending signal or event is being handled.
void RemoveHeldName(const NativeString& name);
void Pause();
// Around the creation of a temporary file: keep off this thread, and let in again, the ending
// signals whose handler could interrupt it there.
void HoldEndingSignals();
void LetEndingSignalsIn();

// The shared part's: removes every held temporary file once no creation is under way, and keeps
// any creation from beginning. A second call, in whichever thread, waits here forever for the
// first to end the program, rather than ending it halfway.
void RemoveHeldForEnding();

}  // namespace quorvel::os::detail
