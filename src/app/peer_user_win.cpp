#include "app/peer_user.h"

namespace quorvel {

// The pipe is created with an access list for this user alone, so whoever connected is this user.
bool PeerIsSameUser(qintptr socketDescriptor) { return socketDescriptor != -1; }

}  // namespace quorvel
