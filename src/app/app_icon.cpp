#include "app/app_icon.h"

// Resources linked from a static library are registered by hand.
static void InitResources() { Q_INIT_RESOURCE(quorvel); }

namespace quorvel {

void LoadAppResources() {
    static const bool loaded = (InitResources(), true);
    (void)loaded;
}

QIcon AppIcon() {
    LoadAppResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/quorvel32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/res/quorvel16.xpm"), QSize(16, 16));
    return icon;
}

}  // namespace quorvel
