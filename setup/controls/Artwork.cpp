#include "Artwork.h"

// The resources of a static library register only when asked to.
static void registerControlsArtwork()
{
    Q_INIT_RESOURCE(controls);
}

namespace zrv {

QPixmap artwork(const char* name)
{
    static const bool registered = (registerControlsArtwork(), true);
    Q_UNUSED(registered);
    return QPixmap(QStringLiteral(":/controls/%1.png").arg(QLatin1String(name)));
}

} // namespace zrv
