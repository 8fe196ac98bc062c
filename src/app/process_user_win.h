#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

// The user a Windows process runs as: the user SID of its token, as bytes. Empty when the process
// is gone or its token cannot be read.
QByteArray ProcessUser(unsigned long processId);
QByteArray CurrentProcessUser();

// Whether two users read as above are one; false when either is unknown.
bool IsSameUser(const QByteArray& a, const QByteArray& b);

// The user's SID as text ("S-1-5-21-..."); empty when unknown.
QString UserSidText(const QByteArray& user);

}  // namespace quorvel
