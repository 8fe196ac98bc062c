/*
 * Tests a local server that takes an open command over a socket and emits openRequested with the
 * path, along with the command's parser, its sender and the check that a peer is the same user.
 * Most server tests listen under a name of their own, connect through Send and then wait with
 * QTRY_COMPARE, which runs the event loop that both ends need, as they share the test's thread.
 * SendShellOpenRequest waits for the request to finish, so the test of a successful send runs it
 * on a second thread.
 */
#ifdef _WIN32
#include "platform/windows_api.h"
// After <windows.h>, which it needs.
#include <aclapi.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include "app/local_server_name.h"
#include "app/peer_user.h"
#include "app/shell_open_server.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include "app/process_user_win.h"
#endif

using namespace quorvel;
using quorvel::testing::TempDir;

namespace {

// The text's bytes as they lie in memory, without the terminator, to stand for a client that
// writes the wrong encoding.
QByteArray Utf16Bytes(const char16_t* text) {
    return QByteArray(reinterpret_cast<const char*>(text),
                      static_cast<qsizetype>(std::char_traits<char16_t>::length(text) * 2));
}

}  // namespace

class ShellOpenServerTest : public QObject {
    Q_OBJECT

private slots:
    void parsesOnlyOpenRequests();
    void answersRequestsEndedEitherWay();
    void ignoresMalformedAndOversizedRequests();
    void dropsARequestThatNeverEnds();
    void oneCopyAnswersAndALeftoverNameIsTakenOver();
    void admitsThisUserAlone();
    void sendsToTheCopyThatListens();
    void sendsNothingThatCannotTravel();
    void peerOfOwnSocketIsThisUser();

private:
    // Where sockets are files, one in a folder of the test's own; on Windows a pipe name of this
    // user's and session's, with the test's process in it since test programs run side by side.
    QString Name(const char* leaf) const {
#ifdef _WIN32
        return *LocalServerName(QStringLiteral("shell-open-test-%1-%2")
                                    .arg(GetCurrentProcessId())
                                    .arg(QLatin1String(leaf)));
#else
        return QString::fromStdString((m_dir / leaf).string());
#endif
    }
    // Connects and writes, without waiting for the server: it answers on this thread's event loop,
    // and a Windows pipe takes nothing in before its reader reads.
    QLocalSocket* Send(const QString& server, const QByteArray& bytes, bool close = true) {
        // The vector owns the socket before it connects, so a failed attempt is cleaned up as
        // well. The pointer returned stays valid when the vector grows, because the socket itself
        // is on the heap.
        auto& client = m_clients.emplace_back(std::make_unique<QLocalSocket>());
        client->connectToServer(server);
        if (!client->waitForConnected(1000)) return nullptr;
        client->write(bytes);
        // This does not cut off the write: QLocalSocket stays in its closing state until the
        // queued bytes are out.
        if (close) client->disconnectFromServer();
        return client.get();
    }

    TempDir m_dir;
    // Kept for the life of the test object, since a socket may still have bytes to write when Send
    // returns and destroying it could lose them.
    std::vector<std::unique_ptr<QLocalSocket>> m_clients;
};

void ShellOpenServerTest::parsesOnlyOpenRequests() {
    struct Case {
        QByteArray request;
        const char* path;  // null when refused
    };
    // The keyword's case does not matter and backslashes are taken literally, not as escapes.
    // Refused are an empty path, a quote or control character inside it, missing quotes, other
    // commands, and anything before or after the one bracketed command, even a space. The byte FF
    // never occurs in UTF-8, and E9 would need continuation bytes after it.
    const Case cases[] = {
        {R"([open("/home/u/a.d88")])", "/home/u/a.d88"},
        {R"([OPEN("/home/u/a b.d88")])", "/home/u/a b.d88"},
        {R"([open("/写真/夏.d88")])", "/写真/夏.d88"},
        {R"([open("C:\Users\u\写真.d88")])", "C:\\Users\\u\\写真.d88"},
        {R"([open("")])", nullptr},
        {R"([open("/a"b.d88")])", nullptr},
        {R"([open("/a.d88")] )", nullptr},
        {R"( [open("/a.d88")])", nullptr},
        {R"([open("/a.d88")][open("/b.d88")])", nullptr},
        {R"([open(/a.d88)])", nullptr},
        {R"([print("/a.d88")])", nullptr},
        {R"([printto("/a.d88","p","d","port")])", nullptr},
        {"[open(\"/a\tb.d88\")]", nullptr},
        {"[open(\"/a\xff.d88\")]", nullptr},
        // Latin-1 and UTF-16 are not the request's encoding.
        {"[open(\"/caf\xe9.d88\")]", nullptr},
        {Utf16Bytes(u"[open(\"/a.d88\")]"), nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> path = ParseShellOpenRequest(c.request);
        // A failed QCOMPARE returns from the test, so the dereference below is reached only when
        // there is a path.
        QCOMPARE(path.has_value(), c.path != nullptr);
        if (c.path != nullptr) QCOMPARE(*path, QString::fromUtf8(c.path));
    }
}

void ShellOpenServerTest::answersRequestsEndedEitherWay() {
    ShellOpenServer server;
    QVERIFY(server.Listen(Name("answers")));
    QSignalSpy spy(&server, &ShellOpenServer::openRequested);

    QVERIFY(Send(server.FullServerName(), R"([open("/d/closed.d88")])"));
    // The connection stays open here and in the next request, so it must be the line end or the
    // NUL that completes them, not the close.
    QVERIFY(
        Send(server.FullServerName(), "[open(\"/d/line.d88\")]\r\nignored after the line", false));
    // The size is given because a plain literal would stop at the NUL: 20 characters of command
    // and the NUL make 21.
    QVERIFY(Send(server.FullServerName(), QByteArray("[open(\"/d/nul.d88\")]\0", 21), false));
    QTRY_COMPARE(spy.count(), 3);
    QStringList paths;
    for (const QList<QVariant>& signal : spy) paths << signal.at(0).toString();
    paths.sort();
    QCOMPARE(paths, (QStringList{"/d/closed.d88", "/d/line.d88", "/d/nul.d88"}));
}

void ShellOpenServerTest::ignoresMalformedAndOversizedRequests() {
    ShellOpenServer server;
    QVERIFY(server.Listen(Name("ignores")));
    QSignalSpy spy(&server, &ShellOpenServer::openRequested);

    const QByteArray huge =
        "[open(\"/" + QByteArray(ShellOpenServer::kMaxRequestBytes, 'x') + "\")]";
    // The first lacks its closing bracket and has no line end, so only the close ends it.
    const QByteArray requests[] = {
        R"([open("/d/a.d88"))",
        "garbage\n",
        huge,
        // Cut at the first NUL, a UTF-16 request is "[".
        Utf16Bytes(u"[open(\"/d/wide.d88\")]\n"),
        "[open(\"/d/caf\xe9.d88\")]\n",
    };
    for (const QByteArray& request : requests) QVERIFY(Send(server.FullServerName(), request));
    // A good request after them still gets through, so the bad ones were seen and dropped.
    QVERIFY(Send(server.FullServerName(), R"([open("/d/good.d88")])"));
    QTRY_COMPARE(spy.count(), 1);
    // The wait above stops at the first signal; this one leaves time for a late signal from a bad
    // request to show.
    QTest::qWait(100);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/d/good.d88"));
}

void ShellOpenServerTest::dropsARequestThatNeverEnds() {
    ShellOpenServer server;
    QVERIFY(server.Listen(Name("never-ends")));
    QSignalSpy spy(&server, &ShellOpenServer::openRequested);

    QLocalSocket* client = Send(server.FullServerName(), R"([open("/d/slow.d88")])", false);
    QVERIFY(client);
    // The client never closes, so reaching this state means the server hung up. Twice the server's
    // limit leaves room for a slow run.
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QLocalSocket::UnconnectedState,
                              ShellOpenServer::kRequestTimeoutMs * 2);
    // The command was complete in itself, but without an end it must not be acted on.
    QCOMPARE(spy.count(), 0);
    QVERIFY(Send(server.FullServerName(), R"([open("/d/next.d88")])"));
    QTRY_COMPARE(spy.count(), 1);
}

void ShellOpenServerTest::oneCopyAnswersAndALeftoverNameIsTakenOver() {
    const QString name = Name("copies");
    {
        ShellOpenServer first;
        QVERIFY(first.Listen(name));
        ShellOpenServer second;
        QVERIFY(!second.Listen(name));
    }
#ifndef _WIN32
    // A socket file whose server is gone, as a copy that crashed leaves it. (A pipe ends with the
    // last handle to it, so Windows leaves nothing behind.)
    {
        // Bound but never listening, then closed: closing a Unix socket does not remove its file,
        // so the name stays taken with nobody to answer.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = name.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        // Binding fails if the file exists, so this also shows that the first server removed its
        // own when it was destroyed.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
#endif
    ShellOpenServer third;
    QVERIFY(third.Listen(name));
    QSignalSpy spy(&third, &ShellOpenServer::openRequested);
    QVERIFY(Send(third.FullServerName(), R"([open("/d/after.d88")])"));
    QTRY_COMPARE(spy.count(), 1);
}

void ShellOpenServerTest::admitsThisUserAlone() {
    ShellOpenServer server;
    QVERIFY(server.Listen(Name("access")));
#ifdef _WIN32
    // The pipe's access list, read through a client's handle: one entry, for this user.
    QLocalSocket* client = Send(server.FullServerName(), {}, false);
    QVERIFY(client);
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    QCOMPARE(
        GetSecurityInfo(reinterpret_cast<HANDLE>(client->socketDescriptor()), SE_KERNEL_OBJECT,
                        DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr, &descriptor),
        DWORD{ERROR_SUCCESS});
    // The access list points into this descriptor, so it is valid only while the descriptor lives
    // and is not freed by itself.
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    QVERIFY(acl != nullptr);
    QCOMPARE(acl->AceCount, WORD{1});
    void* ace = nullptr;
    QVERIFY(GetAce(acl, 0, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    QCOMPARE(allowed->Header.AceType, BYTE{ACCESS_ALLOWED_ACE_TYPE});
    // SidStart is only the first part of the SID, which runs on past the struct; its true length
    // has to come from GetLengthSid.
    const auto* sid = reinterpret_cast<const char*>(&allowed->SidStart);
    const QByteArray user(sid, static_cast<qsizetype>(GetLengthSid(const_cast<char*>(sid))));
    QVERIFY(IsSameUser(user, CurrentProcessUser()));
#else
    struct stat st {};
    QCOMPARE(lstat(server.FullServerName().toLocal8Bit().constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_uid, geteuid());
    // No permission bit for group or others may be set: 0700 gives 0 here, while 0755 would give
    // 055.
    QCOMPARE(st.st_mode & 077, mode_t{0});
#endif
}

void ShellOpenServerTest::sendsToTheCopyThatListens() {
    ShellOpenServer server;
    QVERIFY(server.Listen(Name("sent")));
    QSignalSpy spy(&server, &ShellOpenServer::openRequested);
    const QString path = QStringLiteral("/写真/夏 休み.d88");
    // The sender waits until the request is over; the server answers on this thread meanwhile.
    std::future<bool> sent = std::async(
        std::launch::async, [&] { return SendShellOpenRequest(server.FullServerName(), path); });
    // This has to come before get(), which blocks without running the event loop: the server could
    // not answer, and the sender would wait in vain.
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(sent.get());
    QCOMPARE(spy.at(0).at(0).toString(), path);

    // With no server under the name, the sender reports failure.
    QVERIFY(!SendShellOpenRequest(Name("nobody"), path));
}

void ShellOpenServerTest::sendsNothingThatCannotTravel() {
    // A plain QLocalServer, so that a connection is counted even if no request follows it.
    QLocalServer server;
    QVERIFY(server.listen(Name("unsent")));
    QSignalSpy connections(&server, &QLocalServer::newConnection);
    // A quote would end the path early and a line break would end the request. An empty path is
    // refused by the parser too, and the long one exceeds the request limit even before the
    // command is put round it.
    const QString refused[] = {
        QStringLiteral("/d/a\"b.d88"),
        QStringLiteral("/d/a\nb.d88"),
        QString(),
        QStringLiteral("/d/") + QString(ShellOpenServer::kMaxRequestBytes, QLatin1Char('x')),
        // An unpaired surrogate, which a Windows file name may hold, has no UTF-8.
        QStringLiteral("/d/a") + QChar(0xD800) + QStringLiteral(".d88"),
    };
    for (const QString& path : refused)
        QVERIFY(!SendShellOpenRequest(server.fullServerName(), path));
    // New connections are reported from the event loop, so it has to run before a count of 0 means
    // anything.
    QTest::qWait(100);
    QCOMPARE(connections.count(), 0);
}

void ShellOpenServerTest::peerOfOwnSocketIsThisUser() {
#ifdef _WIN32
    const std::wstring name =
        L"\\\\.\\pipe\\quorvel-peer-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE server =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    QVERIFY(server != INVALID_HANDLE_VALUE);
    const HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    QVERIFY(client != INVALID_HANDLE_VALUE);
    // Both ends belong to this process, so the check must hold whether it is asked from the
    // server's side or the client's.
    QVERIFY(PeerIsSameUser(reinterpret_cast<qintptr>(server)));
    QVERIFY(PeerIsSameUser(reinterpret_cast<qintptr>(client)));
    CloseHandle(client);
    CloseHandle(server);
    // A handle that is no pipe has no peer.
    const std::wstring file = (m_dir / "file").wstring();
    const HANDLE plain =
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    QVERIFY(plain != INVALID_HANDLE_VALUE);
    QVERIFY(!PeerIsSameUser(reinterpret_cast<qintptr>(plain)));
    CloseHandle(plain);
#else
    int fds[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    QVERIFY(PeerIsSameUser(fds[0]));
    ::close(fds[0]);
    ::close(fds[1]);
    // The descriptor is closed by now, so its peer cannot be found out, and that must count as not
    // the same user.
    QVERIFY(!PeerIsSameUser(fds[0]));
#endif
    QVERIFY(!PeerIsSameUser(-1));
}

// Local sockets and timers need an event loop, so this main creates a QCoreApplication, though no
// GUI.
QTEST_GUILESS_MAIN(ShellOpenServerTest)
#include "shell_open_server_test.moc"
