#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include "app/peer_user.h"
#include "app/shell_open_server.h"
#include "support/temp_dir.h"

using namespace quorvel;
using quorvel::testing::TempDir;

class ShellOpenServerTest : public QObject {
    Q_OBJECT

private slots:
    void parsesOnlyOpenRequests();
    void answersRequestsEndedEitherWay();
    void ignoresMalformedAndOversizedRequests();
    void oneCopyAnswersAndALeftoverNameIsTakenOver();
    void peerOfOwnSocketIsThisUser();

private:
    QString Name(const char* leaf) const { return QString::fromStdString((m_dir / leaf).string()); }
    static void Send(const QString& server, const QByteArray& bytes, bool close = true) {
        QLocalSocket client;
        client.connectToServer(server);
        QVERIFY(client.waitForConnected(1000));
        client.write(bytes);
        QVERIFY(client.waitForBytesWritten(1000));
        if (close) client.disconnectFromServer();
    }

    TempDir m_dir;
};

void ShellOpenServerTest::parsesOnlyOpenRequests() {
    struct Case {
        QByteArray request;
        const char* path;  // null when refused
    };
    const Case cases[] = {
        {R"([open("/home/u/a.d88")])", "/home/u/a.d88"},
        {R"([OPEN("/home/u/a b.d88")])", "/home/u/a b.d88"},
        {R"([open("/写真/夏.d88")])", "/写真/夏.d88"},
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
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> path = ParseShellOpenRequest(c.request);
        QCOMPARE(path.has_value(), c.path != nullptr);
        if (c.path != nullptr) QCOMPARE(*path, QString::fromUtf8(c.path));
    }
}

void ShellOpenServerTest::answersRequestsEndedEitherWay() {
    CShellOpenServer server;
    QVERIFY(server.Listen(Name("answers")));
    QSignalSpy spy(&server, &CShellOpenServer::openRequested);

    Send(server.FullServerName(), R"([open("/d/closed.d88")])");
    Send(server.FullServerName(), "[open(\"/d/line.d88\")]\r\nignored after the line", false);
    Send(server.FullServerName(), QByteArray("[open(\"/d/nul.d88\")]\0", 21), false);
    QTRY_COMPARE(spy.count(), 3);
    QStringList paths;
    for (const QList<QVariant>& signal : spy) paths << signal.at(0).toString();
    paths.sort();
    QCOMPARE(paths, (QStringList{"/d/closed.d88", "/d/line.d88", "/d/nul.d88"}));
}

void ShellOpenServerTest::ignoresMalformedAndOversizedRequests() {
    CShellOpenServer server;
    QVERIFY(server.Listen(Name("ignores")));
    QSignalSpy spy(&server, &CShellOpenServer::openRequested);

    Send(server.FullServerName(), R"([open("/d/a.d88"))");
    Send(server.FullServerName(), "garbage\n");
    QByteArray huge = "[open(\"/" + QByteArray(CShellOpenServer::kMaxRequestBytes, 'x') + "\")]";
    Send(server.FullServerName(), huge);
    // A good request after them still gets through, so the bad ones were seen and dropped.
    Send(server.FullServerName(), R"([open("/d/good.d88")])");
    QTRY_COMPARE(spy.count(), 1);
    QTest::qWait(100);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/d/good.d88"));
}

void ShellOpenServerTest::oneCopyAnswersAndALeftoverNameIsTakenOver() {
    const QString name = Name("copies");
    {
        CShellOpenServer first;
        QVERIFY(first.Listen(name));
        CShellOpenServer second;
        QVERIFY(!second.Listen(name));
    }
    // A socket file whose server is gone, as a copy that crashed leaves it.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = name.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    CShellOpenServer third;
    QVERIFY(third.Listen(name));
    QSignalSpy spy(&third, &CShellOpenServer::openRequested);
    Send(third.FullServerName(), R"([open("/d/after.d88")])");
    QTRY_COMPARE(spy.count(), 1);
}

void ShellOpenServerTest::peerOfOwnSocketIsThisUser() {
    int fds[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    QVERIFY(PeerIsSameUser(fds[0]));
    ::close(fds[0]);
    ::close(fds[1]);
    QVERIFY(!PeerIsSameUser(fds[0]));
    QVERIFY(!PeerIsSameUser(-1));
}

QTEST_GUILESS_MAIN(ShellOpenServerTest)
#include "shell_open_server_test.moc"
