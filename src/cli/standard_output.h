#pragma once

#include <iosfwd>
#include <streambuf>

namespace quorvel::cli {

// std::cout's buffer while it lives: it hands everything to the C library's stdout, whose own
// buffering stays (by line on a terminal), and keeps the system's reason for the first write that
// failed. stdout itself keeps only a flag, and errno is gone by the time the program ends.
class CheckedStandardOutput final : public std::streambuf {
public:
    CheckedStandardOutput();
    ~CheckedStandardOutput() override;
    CheckedStandardOutput(const CheckedStandardOutput&) = delete;
    CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

    // Flushes stdout; the errno of the first failure, or 0 when everything was written.
    int Finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool Put(const char* s, std::size_t n);

    std::streambuf* m_previous;
    int m_error = 0;
};

// Writes out what the program printed; when that failed, reports why on err and returns
// kExitBadInput instead of a successful status.
int FinishStandardOutput(int status, CheckedStandardOutput& out, std::ostream& err);

}  // namespace quorvel::cli
