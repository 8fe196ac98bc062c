#pragma once

#include <optional>

#include <QByteArrayView>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace quorvel {

// The path of a shell open request, `[open("PATH")]` in UTF-8 and nothing else; empty for any
// other request or a malformed one.
std::optional<QString> ParseShellOpenRequest(QByteArrayView request);

// Hands path to the copy of this user's that listens under name, as a shell open request. True
// once the request is with it; false, with nothing sent, when no copy of this user's answers there
// or when path cannot travel in a request (a quote, a control character, too long).
bool SendShellOpenRequest(const QString& name, const QString& path);

// Answers shell open requests on a local socket that only this user can reach: one request a
// connection, ended by a line feed, a NUL or the end of the connection. Requests from another
// user, oversized ones and malformed ones are dropped unread or unanswered.
class ShellOpenServer : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;
    static constexpr int kRequestTimeoutMs = 5000;

    explicit ShellOpenServer(QObject* parent = nullptr);
    ~ShellOpenServer() override;

    // The name a program listens under: its executable's name and the topic "system", in the
    // user's own runtime folder. Nullopt when the user has no private folder for it.
    static std::optional<QString> DefaultName();

    // Starts listening. False when another running copy answers under the name already or the
    // socket cannot be made; a name left behind by a copy that ended is taken over.
    bool Listen(const QString& name);
    QString FullServerName() const { return m_server.fullServerName(); }

signals:
    void openRequested(const QString& path);

private:
    void OnNewConnection();
    void Accept(QLocalSocket* socket);

    QLocalServer m_server;
};

}  // namespace quorvel
