/*
 * Routes std::cout through stdout and remembers the errno of the first failure. No put area is
 * set, so characters reach Put through overflow or xsputn without being held here. The first error
 * sticks and blocks later writes, and FinishStandardOutput turns it into a message and an exit
 * status.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/cli_commands.h"
#include "framework/exceptions.h"

namespace quorvel::cli {

CheckedStandardOutput::CheckedStandardOutput() : m_previous(std::cout.rdbuf(this)) {}

CheckedStandardOutput::~CheckedStandardOutput() { std::cout.rdbuf(m_previous); }

bool CheckedStandardOutput::Put(const char* s, std::size_t n) {
    if (m_error != 0) return false;
    // errno is cleared first so that an older value is not taken for this failure. When the
    // library sets none, EIO stands in, so m_error is nonzero after a failure.
    errno = 0;
    if (std::fwrite(s, 1, n, stdout) == n) return true;
    m_error = errno != 0 ? errno : EIO;
    return false;
}

CheckedStandardOutput::int_type CheckedStandardOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return Put(&ch, 1) ? c : traits_type::eof();
}

std::streamsize CheckedStandardOutput::xsputn(const char* s, std::streamsize n) {
    // A failed write reports 0 characters, even if fwrite got some of them out.
    return n <= 0 || Put(s, static_cast<std::size_t>(n)) ? n : 0;
}

int CheckedStandardOutput::sync() {
    if (m_error != 0) return -1;
    errno = 0;
    // ferror also catches a failure on stdout that came from code writing past this buffer.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    m_error = errno != 0 ? errno : EIO;
    return -1;
}

int CheckedStandardOutput::Finish() {
    sync();
    return m_error;
}

int FinishStandardOutput(int status, CheckedStandardOutput& out, std::ostream& err) {
    const int error = out.Finish();
    if (error == 0) return status;
    err << "quorvel-cli: standard output: "
        << CFileException::Reason(CFileException::CauseFromErrno(error)) << '\n';
    // A status that already tells of a failure is kept.
    return status == kExitSuccess ? kExitBadInput : status;
}

}  // namespace quorvel::cli
