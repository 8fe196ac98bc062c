#include "app/shell_open_server.h"

#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

#include "app/local_server_name.h"
#include "app/peer_user.h"

namespace quorvel {

namespace {

constexpr int kProbeTimeoutMs = 500;
// How long a request may take to go over; a copy that answers but takes no more is taken as hung.
constexpr int kSendTimeoutMs = 5000;
const QString kTopic = QStringLiteral("system");
const QString kOpenPrefix = QStringLiteral("[open(\"");
const QString kOpenSuffix = QStringLiteral("\")]");

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// Where a request ends: the first line feed or NUL, with a carriage return before it dropped.
QByteArrayView RequestLine(QByteArrayView bytes) {
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\0') ++end;
    QByteArrayView line = bytes.first(end);
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

}  // namespace

std::optional<QString> ParseShellOpenRequest(QByteArrayView request) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(request);
    if (decoder.hasError()) return std::nullopt;
    if (!text.startsWith(kOpenPrefix, Qt::CaseInsensitive) || !text.endsWith(kOpenSuffix))
        return std::nullopt;
    const qsizetype length = text.size() - kOpenPrefix.size() - kOpenSuffix.size();
    if (length <= 0) return std::nullopt;
    QString path = text.mid(kOpenPrefix.size(), length);
    for (const QChar c : path)
        if (c == QLatin1Char('"') || IsControl(c)) return std::nullopt;
    return path;
}

bool SendShellOpenRequest(const QString& name, const QString& path) {
    const QByteArray request = (kOpenPrefix + path + kOpenSuffix).toUtf8() + '\n';
    // What does not read back as the same path, unpaired surrogates among it, is not sent.
    if (request.size() > ShellOpenServer::kMaxRequestBytes ||
        ParseShellOpenRequest(RequestLine(request)) != path)
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kProbeTimeoutMs) || !PeerIsSameUser(socket.socketDescriptor()))
        return false;
    LetPeerComeForward(socket.socketDescriptor());
    socket.write(request);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kSendTimeoutMs)) return false;
    socket.disconnectFromServer();
    return true;
}

ShellOpenServer::ShellOpenServer(QObject* parent) : QObject(parent) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ShellOpenServer::OnNewConnection);
}

ShellOpenServer::~ShellOpenServer() = default;

std::optional<QString> ShellOpenServer::DefaultName() {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return LocalServerName(program + QLatin1Char('-') + kTopic);
}

bool ShellOpenServer::Listen(const QString& name) {
    // A user-only server is made aside and moved onto the name, so listening would take the
    // name from a running copy; ask first whether one answers there.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kProbeTimeoutMs)) return false;
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

void ShellOpenServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (PeerIsSameUser(socket->socketDescriptor())) {
            Accept(socket);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
}

void ShellOpenServer::Accept(QLocalSocket* socket) {
    struct Request {
        QByteArray bytes;
        bool done = false;
    };
    auto request = std::make_shared<Request>();

    // Reads what has come; a request is answered once it is complete, and dropped unanswered
    // once it is too long or has taken too long.
    auto take = [this, socket, request](bool ended) {
        if (request->done) return;
        request->bytes.append(socket->read(kMaxRequestBytes + 1 - request->bytes.size()));
        const bool complete = request->bytes.contains('\n') || request->bytes.contains('\0');
        const bool tooLong = request->bytes.size() > kMaxRequestBytes;
        if (!complete && !ended && !tooLong) return;
        request->done = true;
        const QByteArray bytes = std::move(request->bytes);
        socket->abort();
        socket->deleteLater();
        if (complete || !tooLong)
            if (auto path = ParseShellOpenRequest(RequestLine(bytes))) emit openRequested(*path);
    };
    auto expire = [socket, request] {
        if (request->done) return;
        request->done = true;
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::readyRead, this, [take] { take(false); });
    connect(socket, &QLocalSocket::disconnected, this, [take] { take(true); });
    QTimer::singleShot(kRequestTimeoutMs, socket, expire);
    if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
        take(socket->state() != QLocalSocket::ConnectedState);
}

}  // namespace quorvel
